// The readers of the LTYPE, LAYER, STYLE and APPID tables.
#include "readers/dxf/reader.hpp"

namespace SimpleDxf {

namespace {

// The fields of each record by group code; other codes are passed over.
void setField(LineType& r, int code, std::string_view v)
{
    switch (code) {
    case 2: setText(r.name, v); break;
    case 70: r.flags = toInt(v); break;
    case 3: setText(r.description, v); break;
    case 72: r.alignment = toInt(v); break;
    case 73: r.dashCount = toInt(v); break;
    case 40: r.totalLength = toReal(v); break;
    // Appended rather than overwritten: 49/0.5 then 49/-0.25 gives {0.5, -0.25}. dashCount comes
    // from its own group 73 and does not set the length of this list.
    case 49: r.dashLengths.push_back(toReal(v)); break;
    default: break;
    }
}

void setField(Layer& r, int code, std::string_view v)
{
    switch (code) {
    case 2: setText(r.name, v); break;
    case 70: r.flags = toInt(v); break;
    case 62: r.colour = toInt(v); break;
    case 6: setText(r.lineTypeName, v); break;
    default: break;
    }
}

void setField(TextStyle& r, int code, std::string_view v)
{
    switch (code) {
    case 2: setText(r.name, v); break;
    case 70: r.flags = toInt(v); break;
    case 40: r.height = toReal(v); break;
    case 41: r.widthFactor = toReal(v); break;
    case 50: r.obliqueAngle = toReal(v); break;
    case 71: r.generationFlags = toInt(v); break;
    case 42: r.lastHeight = toReal(v); break;
    case 3: setText(r.fontFile, v); break;
    case 4: setText(r.bigFontFile, v); break;
    default: break;
    }
}

void setField(AppId& r, int code, std::string_view v)
{
    switch (code) {
    case 2: setText(r.name, v); break;
    case 70: r.flags = toInt(v); break;
    default: break;
    }
}

} // namespace

// Entered at the group with the table's name, this returns true at 0/ENDTAB. A record opens with a
// code 0 group holding the same name as its table, and its fields go to the setField overload
// chosen by Record. For 0/LAYER, 2/WALLS, 62/3, 0/ENDTAB the map gains WALLS with colour 3.
template <class Record>
bool Reader::readTable(std::string_view name, NameMap<Record>& map, std::int32_t& max)
{
    if (!readGroup()) return false;
    map.clear();   // the records of an earlier table of this name go
    for (;;) {
        if (isGroup(0, "ENDTAB")) return true;
        if (isGroup(0, name)) {
            Record record{};
            if (!readGroup()) return false;
            // Any code 0 group ends the record and stays current for the outer loop, which may
            // find the next record or ENDTAB there. If the input ends first, the record is
            // dropped, not entered.
            while (group.number != 0) {
                setField(record, group.number, group.value);
                if (!readGroup()) return false;
            }
            enterByName(map, record);   // a duplicate or nameless record is dropped
            continue;
        }
        // A record's own 70 never arrives here, since the inner loop hands it to setField as the
        // flags. Without a 70 outside the records, max keeps its former value.
        if (group.number == 70) max = toInt(group.value);
        if (!readGroup()) return false;
    }
}

bool Reader::readLineTypeTable() { return readTable("LTYPE", tables.lineTypes, tables.lineTypesMax); }
bool Reader::readLayerTable() { return readTable("LAYER", tables.layers, tables.layersMax); }
bool Reader::readStyleTable() { return readTable("STYLE", tables.textStyles, tables.textStylesMax); }
bool Reader::readAppIdTable() { return readTable("APPID", tables.appIds, tables.appIdsMax); }

} // namespace SimpleDxf
