// Elements: their type, the host's defaults, creation and the memo's release.
// Creation is checked as a real host checks it: only inside an undoable
// command, on an existing layer, with well-formed memo data; a mesh outline
// that is not a simple closed polygon answers APIERR_IRREGULARPOLY.
#include "versioned_slots.hpp"

#include "code_page_text.hpp"
#include "polygon_split.hpp"
#include "record_access.hpp"

#include <cmath>
#include <string>
#include <string_view>
#include <unordered_map>

namespace QUORVIK_SIM_VERSION_NS {
namespace {

struct element_kind {
    std::int32_t type_id;
    const char* name;
};

// The types that the slots below accept. A type added here also needs a case in describe, or its
// elements would be stored with just the kind, the layer and the command.
constexpr element_kind element_kinds[] = {
    {host_element_type::Object, "object"}, {host_element_type::Mesh, "mesh"},
    {host_element_type::Text, "text"},     {host_element_type::Line, "line"},
    {host_element_type::Polyline, "polyline"}, {host_element_type::Arc, "arc"},
    {host_element_type::Circle, "circle"},
};

// Also serves as the test for a known type: null means the type is not in the table, which the
// callers answer with APIERR_BADELEMENTTYPE.
const char* kind_name(std::int32_t type_id)
{
    for (const element_kind& kind : element_kinds)
        if (kind.type_id == type_id) return kind.name;
    return nullptr;
}

host_element_record* own(::host_element_record* element) { return reinterpret_cast<host_element_record*>(element); }
const host_element_memo* own(const ::host_element_memo* memo)
{
    return reinterpret_cast<const host_element_memo*>(memo);
}
host_element_memo* own(::host_element_memo* memo) { return reinterpret_cast<host_element_memo*>(memo); }

// Rejects NaN and infinities, which JSON numbers cannot express.
bool finite(const API_Coord& point) { return std::isfinite(point.x) && std::isfinite(point.y); }
nlohmann::json point_json(const API_Coord& point) { return {point.x, point.y}; }

// Why an element is refused: the code the create answers.
struct refusal {
    host_error code;
};

// Lets the describing functions leave from any depth with one line per rule. The exception must be
// caught in element_create, because serve would turn it into APIERR_GENERAL and the specific code
// would be lost.
void require(bool condition, host_error code)
{
    if (!condition) throw refusal{code};
}

// Entries 1..count of a handle that must hold at least count + 1 entries.
template <class T>
std::span<const T> numbered_entries(QWHandle handle, std::int32_t count)
{
    // Must come before the cast below, which would turn a negative count into a huge size.
    require(count >= 0, APIERR_BADPARS);
    const handle_view<const T> view = view_handle<const T>(handle);
    // Entry 0 is skipped, so a count of 3 needs four entries and gives entries 1 to 3. The result
    // is a view and not a copy, so the handle must stay alive and unmoved while it is used.
    require(view.state == handle_state::ok && view.entries.size() > static_cast<std::size_t>(count), APIERR_BADPARS);
    return view.entries.subspan(1, static_cast<std::size_t>(count));
}

// Contour ends of a memo: entry 0 is 0, then `count` rising ends, the last
// one `points`.
std::vector<std::int32_t> contour_ends(QWHandle handle, std::int32_t count, std::int32_t points)
{
    // For two contours over eight points, the entries 0, 4, 8 give the ends 4 and 8. A missing or
    // short handle answers APIERR_BADPARS, wrong contents APIERR_BADPOLY. The number of points is
    // cast to an unsigned size further down, so it must not be negative; both callers have already
    // passed it through numbered_entries, which refuses that.
    require(count >= 1, APIERR_BADPOLY);
    const handle_view<const std::int32_t> view = view_handle<const std::int32_t>(handle);
    require(view.state == handle_state::ok && view.entries.size() > static_cast<std::size_t>(count), APIERR_BADPARS);
    require(view.entries[0] == 0, APIERR_BADPOLY);
    std::vector<std::int32_t> ends(view.entries.begin() + 1, view.entries.begin() + 1 + count);
    require(contour_ends_valid(static_cast<std::size_t>(points), ends), APIERR_BADPOLY);
    return ends;
}

// Converts and checks in one pass: a single coordinate that is not finite refuses the whole
// element.
std::vector<plan_point> plan_points(std::span<const API_Coord> coords)
{
    std::vector<plan_point> points;
    points.reserve(coords.size());
    for (const API_Coord& c : coords) {
        require(finite(c), APIERR_BADPARS);
        points.push_back({c.x, c.y});
    }
    return points;
}

nlohmann::json points_json(std::span<const API_Coord> coords)
{
    nlohmann::json list = nlohmann::json::array();
    for (const API_Coord& c : coords) list.push_back(point_json(c));
    return list;
}

void describe_object(const HostSession& session, const host_object_record& object, const host_element_memo& memo,
                     nlohmann::json& fields)
{
    const part_entry* part = session.model().libraries().part_at(object.libpart_index);
    // The index must lead to a part, and that part must be of the object kind; either failure
    // gives the same code.
    require(part != nullptr && part->kind == host_libpart_kind::Object, APIERR_BADINDEX);
    require(finite(object.position) && std::isfinite(object.level) && std::isfinite(object.angle), APIERR_BADPARS);
    // The parameters that differ from the part's own values (the last of a
    // name counts), looked up by name.
    nlohmann::json changed = nlohmann::json::object();
    const handle_view<const host_parameter_record> params = view_handle<const host_parameter_record>(memo.params);
    // An object need not bring parameters. Only a bad handle is refused, and with no entries the
    // list of changes stays empty.
    require(params.state != handle_state::bad, APIERR_BADPARS);
    // The keys are views of the names in the part and the values point at its parameters. Both
    // hold only while the part is left unchanged, as it is throughout this function.
    std::unordered_map<std::string_view, const stored_parameter*> saved_by_name;
    saved_by_name.reserve(part->content.parameters.size());
    for (const stored_parameter& p : part->content.parameters) saved_by_name.insert_or_assign(p.name, &p);
    for (const host_parameter_record& record : params.entries) {
        stored_parameter parameter;
        require(stored_from_record(record, parameter), APIERR_BADPARS);
        const auto saved = saved_by_name.find(parameter.name);
        // Skips a parameter only when it equals the saved one as a whole. A name that the part
        // does not have counts as a change and is stored too.
        if (saved != saved_by_name.end() && *saved->second == parameter) continue;
        const nlohmann::json json = parameter_json(parameter);
        changed[parameter.name] = json.contains("value") ? json["value"] : json["values"];
    }
    fields["library_part"] = part->name;
    fields["position"] = point_json(object.position);
    fields["level"] = object.level;
    fields["angle"] = object.angle;
    fields["settings"] = {object.settings[0], object.settings[1]};
    fields["parameters"] = std::move(changed);
}

// The level lines: the coordinates in groups up to each line's end.
nlohmann::json level_lines_json(const host_mesh_record& mesh, const host_element_memo& memo)
{
    nlohmann::json lines = nlohmann::json::array();
    const std::int32_t coordinates = mesh.level_coordinate_count;
    const std::int32_t count = mesh.level_line_count;
    require(coordinates >= 0 && count >= 0, APIERR_BADPARS);
    // With no lines, the two handles are not looked at and may be absent.
    if (count == 0) return lines;
    const handle_view<const host_mesh_level_coord> coords = view_handle<const host_mesh_level_coord>(memo.level_coords);
    const handle_view<const std::int32_t> ends = view_handle<const std::int32_t>(memo.level_ends);
    // These two handles are counted from entry 0, unlike the outline, so a size equal to the count
    // is enough.
    require(coords.state == handle_state::ok && coords.entries.size() >= static_cast<std::size_t>(coordinates),
            APIERR_BADPARS);
    require(ends.state == handle_state::ok && ends.entries.size() >= static_cast<std::size_t>(count), APIERR_BADPARS);
    std::int32_t previous = 0;
    for (std::int32_t j = 0; j < count; ++j) {
        const std::int32_t end = ends.entries[static_cast<std::size_t>(j)];
        // Each end must lie beyond the one before, so an empty line is refused. With 7
        // coordinates, the ends 3 and 7 give one line from entries 0 to 2 and another from entries
        // 3 to 6.
        require(end > previous && end <= coordinates, APIERR_BADPARS);
        nlohmann::json line = nlohmann::json::array();
        for (std::int32_t k = previous; k < end; ++k) {
            const host_mesh_level_coord& c = coords.entries[static_cast<std::size_t>(k)];
            require(std::isfinite(c.x) && std::isfinite(c.y) && std::isfinite(c.z), APIERR_BADPARS);
            line.push_back({c.x, c.y, c.z});
        }
        lines.push_back(std::move(line));
        previous = end;
    }
    // No coordinate may be left over: the ends 3 and 5 with 7 coordinates are refused here.
    require(previous == coordinates, APIERR_BADPARS);
    return lines;
}

void describe_mesh(const HostSession& session, const host_mesh_record& mesh, const host_element_memo& memo,
                   nlohmann::json& fields)
{
    // The outline and the heights share one count and one numbering from 1, so each height belongs
    // to the outline point at the same position.
    const std::span<const API_Coord> coords = numbered_entries<API_Coord>(memo.coords, mesh.coordinate_count);
    const std::span<const double> z = numbered_entries<double>(memo.mesh_z, mesh.coordinate_count);
    const std::vector<std::int32_t> ends = contour_ends(memo.contour_ends, mesh.contour_count, mesh.coordinate_count);
    const std::vector<plan_point> points = plan_points(coords);
    for (const double height : z) require(std::isfinite(height), APIERR_BADPARS);
    require(std::isfinite(mesh.level), APIERR_BADPARS);
    // Material 0 is accepted without an attribute behind it, while another number must exist in
    // the store.
    require(session.model().attributes().get(attribute_kind::material,
                                             static_cast<std::int32_t>(mesh.surface_material)) != nullptr ||
                mesh.surface_material == 0,
            APIERR_BADINDEX);
    nlohmann::json level_lines = level_lines_json(mesh, memo);
    // Relies on the checks above: the points are finite and the contour ends fit them. For the
    // same reason, a mesh with another fault is answered with that fault's code and not with
    // APIERR_IRREGULARPOLY.
    if (!is_simple_polygon(points, ends)) throw refusal{APIERR_IRREGULARPOLY};
    fields["outline"] = points_json(coords);
    fields["z"] = std::vector<double>(z.begin(), z.end());
    fields["contour_ends"] = ends;
    fields["level"] = mesh.level;
    fields["material"] = mesh.surface_material;
    fields["pens"] = {mesh.contour_pen, mesh.level_pen, mesh.side_pen, mesh.bottom_pen};
    fields["fill"] = mesh.fill;
    fields["fill_pen"] = mesh.fill_pen;
    fields["background_pen"] = mesh.background_pen;
    fields["skirt_depth"] = mesh.skirt_depth;
    fields["level_lines"] = std::move(level_lines);
}

void describe_polyline(const host_polyline_record& polyline, const host_element_memo& memo, nlohmann::json& fields)
{
    // A polyline needs two points at the least.
    require(polyline.point_count >= 2, APIERR_BADPOLY);
    const std::span<const API_Coord> coords = numbered_entries<API_Coord>(memo.coords, polyline.point_count);
    const std::vector<std::int32_t> ends = contour_ends(memo.contour_ends, polyline.part_count, polyline.point_count);
    // Called for its check alone; the converted points are not needed here.
    plan_points(coords);
    require(polyline.arc_count >= 0, APIERR_BADPARS);
    const handle_view<const host_polygon_arc> arcs = view_handle<const host_polygon_arc>(memo.arcs);
    // A polyline without arcs may leave the handle out, since a count of 0 asks for no entries. A
    // positive count needs at least that many.
    require(arcs.state != handle_state::bad && arcs.entries.size() >= static_cast<std::size_t>(polyline.arc_count),
            APIERR_BADPARS);
    fields["points"] = points_json(coords);
    fields["parts"] = ends;
}

void describe_text(const host_text_record& text, const host_element_memo& memo, nlohmann::json& fields)
{
    require(finite(text.position), APIERR_BADPARS);
    const handle_view<const char> content = view_handle<const char>(memo.text);
    require(content.state == handle_state::ok, APIERR_BADPARS);
    // The size of the handle is passed along as the limit for reading the text. Without a readable
    // text the element is refused.
    const std::optional<std::string> value = field_text(content.entries.data(), content.entries.size());
    require(value.has_value(), APIERR_BADPARS);
    fields["position"] = point_json(text.position);
    // The content is 8-bit text in the host's code page, as names are.
    fields["text"] = utf8_from_code_page(*value);
}

// The element as project.json holds it; throws the refusal of a malformed one.
nlohmann::json describe(const HostSession& session, const host_element_record& element, const host_element_memo& memo)
{
    // Checks the parts common to all types first and then branches by type. The result is complete
    // only on return, since a rule broken at any point leaves by way of refusal.
    const char* kind = kind_name(element.header.type_id);
    require(kind != nullptr, APIERR_BADELEMENTTYPE);
    const stored_attribute* layer =
        session.model().attributes().get(attribute_kind::layer, static_cast<std::int32_t>(element.header.layer));
    require(layer != nullptr, APIERR_BADINDEX);
    // The layer is stored by its name, not its index. Reading the current command requires that
    // one is open, which element_create has tested before it calls this.
    nlohmann::json fields = {{"kind", kind}, {"layer", utf8_from_code_page(layer->name)}, {"command", *session.current_command}};
    switch (element.header.type_id) {
    case host_element_type::Object:
        describe_object(session, element.object, memo, fields);
        break;
    case host_element_type::Mesh:
        describe_mesh(session, element.mesh, memo, fields);
        break;
    case host_element_type::Line:
        require(finite(element.line.begin) && finite(element.line.end), APIERR_BADPARS);
        // Gives a list of two points. nlohmann would make an object of such braces only if each
        // inner pair began with a text.
        fields["points"] = {point_json(element.line.begin), point_json(element.line.end)};
        break;
    case host_element_type::Polyline:
        describe_polyline(element.polyline, memo, fields);
        break;
    case host_element_type::Arc:
        require(finite(element.arc.centre) && std::isfinite(element.arc.begin_angle) &&
                    std::isfinite(element.arc.end_angle),
                APIERR_BADPARS);
        // The radius must be above zero, while the angles need only be finite: their order is not
        // checked.
        require(std::isfinite(element.arc.radius) && element.arc.radius > 0.0, APIERR_BADPARS);
        fields["centre"] = point_json(element.arc.centre);
        fields["radius"] = element.arc.radius;
        fields["angles"] = {element.arc.begin_angle, element.arc.end_angle};
        break;
    case host_element_type::Circle:
        require(finite(element.circle.centre), APIERR_BADPARS);
        require(std::isfinite(element.circle.radius) && element.circle.radius > 0.0, APIERR_BADPARS);
        fields["centre"] = point_json(element.circle.centre);
        fields["radius"] = element.circle.radius;
        break;
    case host_element_type::Text:
        describe_text(element.text, memo, fields);
        break;
    }
    return fields;
}

// Changes the type in the header and nothing else. It belongs before element_defaults_get, which
// reads the type from the header to choose the defaults.
host_error element_type_set(void* token, ::host_element_record* element, std::int32_t type_id)
{
    return host_slots::serve(host_slot::element_type_set, token, true, [&](HostSession&) {
        if (element == nullptr) return APIERR_BADPARS;
        if (kind_name(type_id) == nullptr) return APIERR_BADELEMENTTYPE;
        own(element)->header.type_id = type_id;
        return NoError;
    });
}

// The defaults of the element's type. They carry no variable data: the memo
// is left as it is, so that no handle of the host's lands in it unasked.
host_error element_defaults_get(void* token, ::host_element_record* plug_element, ::host_element_memo* memo)
{
    return host_slots::serve(host_slot::element_defaults_get, token, true, [&](HostSession& session) {
        if (plug_element == nullptr || memo == nullptr) return APIERR_BADPARS;
        host_element_record& element = *own(plug_element);
        const std::int32_t type_id = element.header.type_id;
        if (kind_name(type_id) == nullptr) return APIERR_BADELEMENTTYPE;
        const ProjectModel& model = session.model();
        // The header is kept aside because the next line clears the whole record, the type
        // included. Its other members thus survive, and only the layer and the storey are then
        // replaced.
        const host_element_header header = element.header;
        element = host_element_record{};
        element.header = header;
        // Layer 1 is the default when it exists. Otherwise the record gets 0, and the caller must
        // set a layer before creating the element.
        element.header.layer = model.attributes().get(attribute_kind::layer, 1) != nullptr ? 1 : 0;
        // The current storey is a position in the list, while the record wants the index that the
        // storey itself carries.
        element.header.storey = model.storeys()[model.current_storey()].index;
        switch (type_id) {
        case host_element_type::Object:
            element.object.pen = 1;
            break;
        case host_element_type::Mesh:
            // The attributes named here are all number 1 of their kind, which a project with the
            // store's default attributes has.
            element.mesh.contour_pen = element.mesh.level_pen = element.mesh.side_pen = element.mesh.bottom_pen = 1;
            element.mesh.fill_pen = 1;
            element.mesh.fill = 1;
            element.mesh.surface_material = 1;
            element.mesh.skirt_depth = 1.0;
            break;
        case host_element_type::Text:
            element.text.setting_word = 0;
            break;
        default:
            break;
        }
        return NoError;
    });
}

host_error element_create(void* token, ::host_element_record* element, const ::host_element_memo* memo)
{
    return host_slots::serve(host_slot::element_create, token, true, [&](HostSession& session) {
        // Comes first, so a call outside an undoable command gets this answer even with null
        // arguments. It also guarantees the command that describe reads.
        if (!session.current_command) return APIERR_NEEDSUNDOSCOPE;
        if (element == nullptr || memo == nullptr) return APIERR_BADPARS;
        try {
            // describe has to finish before add_element is called, so a refused element leaves the
            // project as it was.
            session.model().add_element(describe(session, *own(element), *own(memo)));
        } catch (const refusal& refused) {
            return refused.code;
        }
        return NoError;
    });
}

host_error element_memo_dispose(::host_element_memo* plug_memo)
{
    return host_slots::serve(host_slot::element_memo_dispose, nullptr, false, [&](HostSession&) {
        if (plug_memo == nullptr) return APIERR_BADPARS;
        host_element_memo& memo = *own(plug_memo);
        // Parameter records can hold handles of their own. These must be released before the
        // handle with the records, for afterwards nothing would lead to them.
        const handle_view<host_parameter_record> params = view_handle<host_parameter_record>(memo.params);
        if (params.state == handle_state::ok) kill_parameter_handles(params.entries);
        // The list holds the addresses of the memo's members, so the loop works on the memo itself
        // and not on copies. A handle added to the memo must be added here too, under the same
        // version condition as the member.
        for (QWHandle* handle : {&memo.coords, &memo.contour_ends, &memo.arcs, &memo.vertex_numbers, &memo.mesh_z,
                                 &memo.level_coords, &memo.level_ends,
#if QUORVIK_HOST_VERSION >= 25
                                 &memo.edge_settings,
#endif
                                 &memo.params, &memo.text})
            kill_handle(*handle);
        return NoError;
    });
}

} // namespace

// Links each slot to its function for this host version. The slot in each line must match the one
// that the function passes to serve.
void put_element_slots(std::vector<void*>& table)
{
    put<host_slot::element_type_set>(table, &element_type_set);
    put<host_slot::element_defaults_get>(table, &element_defaults_get);
    put<host_slot::element_create>(table, &element_create);
    put<host_slot::element_memo_dispose>(table, &element_memo_dispose);
}

} // namespace QUORVIK_SIM_VERSION_NS
