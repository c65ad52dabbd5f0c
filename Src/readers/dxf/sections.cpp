// The top-level section loop and the readers of the HEADER, TABLES, BLOCKS
// and ENTITIES sections.
#include "readers/dxf/reader.hpp"

namespace SimpleDxf {

namespace {

bool codeIs0(const Group& g) noexcept { return g.number == 0; }
bool codeIs2(const Group& g) noexcept { return g.number == 2; }
bool codeIs1Or9(const Group& g) noexcept { return g.number == 1 || g.number == 9; }
bool codeIs9Or0(const Group& g) noexcept { return g.number == 9 || g.number == 0; }
bool valueIsEndsec(const Group& g) noexcept { return g.value == "ENDSEC"; }
bool valueIsEndtab(const Group& g) noexcept { return g.value == "ENDTAB"; }

// skipToEndsec runs through a section without acting on its groups until the value ENDSEC comes;
// passOver leaves the section loop to read on group by group, so a 0/SECTION or 0/EOF inside is
// still acted on.
enum class SectionHandling { header, tables, blocks, entities, skipToEndsec, passOver };

constexpr NamedHandling<SectionHandling> sectionHandlings[] = {
    {"HEADER", SectionHandling::header},
    {"TABLES", SectionHandling::tables},
    {"BLOCKS", SectionHandling::blocks},
    {"ENTITIES", SectionHandling::entities},
    {"CLASSES", SectionHandling::skipToEndsec},
    {"OBJECTS", SectionHandling::skipToEndsec},
    {"THUMBNAILIMAGE", SectionHandling::skipToEndsec},
};

enum class TableHandling { lineTypes, layers, styles, appIds, skipToEndtab, passOver };

constexpr NamedHandling<TableHandling> tableHandlings[] = {
    {"LTYPE", TableHandling::lineTypes},
    {"LAYER", TableHandling::layers},
    {"STYLE", TableHandling::styles},
    {"APPID", TableHandling::appIds},
    {"BLOCK_RECORD", TableHandling::skipToEndtab},
    {"DIMSTYLE", TableHandling::skipToEndtab},
    {"UCS", TableHandling::skipToEndtab},
    {"VIEW", TableHandling::skipToEndtab},
    {"VPORT", TableHandling::skipToEndtab},
};

// The header variables that hold a point.
constexpr NamedHandling<Xyz Header::*> headerPoints[] = {
    {"$INSBASE", &Header::insertionBase},
    {"$EXTMIN", &Header::extentsMin},
    {"$EXTMAX", &Header::extentsMax},
};

} // namespace

// At the top of the loop the current group has not been examined yet. Each branch stops either at
// such a group or at one that matches neither test, such as 0/ENDSEC after a skip or the code 2
// name of a section passed over, which the readGroup at the bottom then steps past.
bool Reader::parse()
{
    if (!readGroup()) return false;
    for (;;) {
        if (isGroup(0, "EOF")) return true;   // bytes after it are ignored
        if (isGroup(0, "SECTION")) {
            // The name is the next group of code 2, wherever it stands.
            if (!readGroupsUntil(codeIs2)) return false;
            bool ok = true;
            switch (findByName(sectionHandlings, group.value, SectionHandling::passOver)) {
            // The section readers return true with 0/ENDSEC still current, so one more readGroup
            // steps past it; the && keeps that read from running after a failure.
            case SectionHandling::header: ok = readHeader() && readGroup(); break;
            case SectionHandling::tables: ok = readTables() && readGroup(); break;
            case SectionHandling::blocks: ok = readBlocks() && readGroup(); break;
            case SectionHandling::entities: ok = readEntities() && readGroup(); break;
            case SectionHandling::skipToEndsec: ok = readGroupsUntil(valueIsEndsec); break;
            case SectionHandling::passOver: break;   // its groups pass one by one
            }
            if (!ok) return false;
            continue;
        }
        if (!readGroup()) return false;
    }
}

bool Reader::readHeader()
{
    if (!readGroup()) return false;
    // Emplaced only once a first group was read, so input that ends right after the section name
    // leaves an earlier header untouched.
    Header& h = header.emplace();   // an earlier header is replaced
    for (;;) {
        if (isGroup(0, "ENDSEC")) return true;
        if (isGroup(9, "$ACADVER")) {
            // Without a group 1 the version takes the next variable's name;
            // that variable is still read in its turn.
            if (!readGroupsUntil(codeIs1Or9)) return false;
            setText(h.version, group.value);
            // A group 1 gave the version, so the rest of this variable is skipped. When the search
            // stopped at a 9 instead, that group already opens the next variable and skipping on
            // would lose it.
            if (group.number != 9 && !readGroupsUntil(codeIs9Or0)) return false;
            continue;
        }
        // The cast gives the fallback the same type as the table's handlings; a bare nullptr would
        // make the deduction of Handling conflict.
        Xyz Header::* const point =
            group.number == 9 ? findByName(headerPoints, group.value, static_cast<Xyz Header::*>(nullptr)) : nullptr;
        if (point != nullptr) {
            Xyz& target = h.*point;
            // For 9/$EXTMIN, 10/1.5, 20/2, 9/$EXTMAX this sets x to 1.5 and y to 2, leaves z as it
            // was, and stops with $EXTMAX current, so the outer loop handles it without another
            // read.
            for (;;) {
                if (!readGroup()) return false;
                if (codeIs9Or0(group)) break;
                switch (group.number) {
                case 10: target.x = toReal(group.value); break;
                case 20: target.y = toReal(group.value); break;
                case 30: target.z = toReal(group.value); break;
                default: break;
                }
            }
            continue;
        }
        if (!readGroup()) return false;
    }
}

bool Reader::readTables()
{
    if (!readGroup()) return false;
    tables = Tables{};   // the records of an earlier TABLES section go
    for (;;) {
        if (isGroup(0, "ENDSEC")) return true;
        if (isGroup(0, "TABLE")) {
            if (!readGroupsUntil(codeIs2)) return false;
            bool ok = true;
            switch (findByName(tableHandlings, group.value, TableHandling::passOver)) {
            case TableHandling::lineTypes: ok = readLineTypeTable() && readGroup(); break;
            case TableHandling::layers: ok = readLayerTable() && readGroup(); break;
            case TableHandling::styles: ok = readStyleTable() && readGroup(); break;
            case TableHandling::appIds: ok = readAppIdTable() && readGroup(); break;
            case TableHandling::skipToEndtab: ok = readGroupsUntil(valueIsEndtab); break;
            case TableHandling::passOver: break;   // its groups pass one by one
            }
            if (!ok) return false;
            continue;
        }
        if (!readGroup()) return false;
    }
}

bool Reader::readBlocks()
{
    if (!readGroup()) return false;
    blocks.clear();   // the blocks of an earlier BLOCKS section go
    for (;;) {
        if (isGroup(0, "ENDSEC")) return true;
        if (isGroup(0, "BLOCK")) {
            // Local until complete: when readBlock fails, the partly read block and its entities
            // are freed here and never reach the map. Once ENDBLK was seen the block is entered
            // before the next read, so it is kept even if the input ends there.
            Block block;
            if (!readBlock(block)) return false;
            enterByName(blocks, block);   // a duplicate or nameless block is dropped
            if (!readGroup()) return false;
            continue;
        }
        if (!readGroup()) return false;
    }
}

// A code 0 group either ends the block or opens an entity; groups of other codes met by this loop
// are taken as the block's own fields, where a repeated code overwrites the earlier value.
bool Reader::readBlock(Block& block)
{
    if (!readGroup()) return false;
    for (;;) {
        if (group.number == 0) {
            if (group.value == "ENDBLK") return true;
            const EntityKind kind = entityKind(group.value);
            // readEntity and the skip both stop at a group not yet handled, so neither is followed
            // by a read. The skip matters: in 0/HATCH, 2/SOLID, 0/LINE the code 2 group would
            // otherwise replace the block's name with SOLID.
            if (kind != EntityKind::none) {
                if (!readEntity(kind, block.entities)) return false;
            } else if (!readGroupsUntil(codeIs0)) {
                return false;   // a kind not stored: its groups leave the block alone
            }
            continue;
        }
        switch (group.number) {
        case 8: setText(block.layerName, group.value); break;
        case 2: setText(block.name, group.value); break;
        case 70: block.flags = toInt(group.value); break;
        case 10: block.baseX = toReal(group.value); break;
        case 20: block.baseY = toReal(group.value); break;
        case 30: block.baseZ = toReal(group.value); break;
        default: break;
        }
        if (!readGroup()) return false;
    }
}

// Kinds not stored need no skip here, unlike in readBlock: this loop sets no fields, so their
// groups simply pass until the next code 0.
bool Reader::readEntities()
{
    if (!readGroup()) return false;
    entities.clear();   // the entities of an earlier ENTITIES section go
    for (;;) {
        if (group.number == 0) {
            if (group.value == "ENDSEC") return true;
            const EntityKind kind = entityKind(group.value);
            if (kind != EntityKind::none) {
                if (!readEntity(kind, entities)) return false;
                continue;
            }
        }
        if (!readGroup()) return false;
    }
}

} // namespace SimpleDxf
