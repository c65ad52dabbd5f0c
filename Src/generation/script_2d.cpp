// The 2D script: hotspots, the optional 2D text and the projection of the
// 3D model, moved so that the box's minimum corner lies at the origin.
#include "generation/libpart_creator.hpp"

#include "generation/script_section.hpp"

#include <iterator>

namespace {

// A short name for the rule line, so that the tables below read like the script. Every use is an
// array element of its own and counts towards the asserted sizes.
constexpr std::string_view S = script_rule_line;

// The lines before the ADD2 line.
constexpr std::string_view lines_before_move[] = {
    "",
    S, "! General Settings", S,
    "unID = 1",
    "",
    S, "! Hotspots", S,
    "hotspot2 0,\t\t0,\tunID \t: unID = unID + 1",
    "hotspot2 A,\t\t0,\tunID \t: unID = unID + 1",
    "hotspot2 A,\t\tB,\tunID \t: unID = unID + 1",
    "hotspot2 0,\t\tB,\tunID \t: unID = unID + 1",
    "hotspot2 A/2,\tB/2,unID \t: unID = unID + 1",
    "",
    S, "! Text", S,
    "if bShowText then",
    "\tpen textPen",
    "\tangleViewRot = 0",
    "\tqq = REQUEST (\"View_Rotangle\", \"\", angleViewRot)",
    "\tdefine style textstyle\tfontStyle, 10/GLOB_SCALE*fontSizeMM, 5, qz_text_style_bold + 2 * "
    "qz_text_style_italic + 4 * qz_text_style_underline + 128 * qz_text_style_strike",
    "\tstyle textstyle",
    "",
    "\tfor i = 1 to nElem2D",
    "\t\tadd2 stringCenterPos[i][1], stringCenterPos[i][2]",
    "\t\tnTrans = 1",
    "\t\ttotalRotate = (SYMB_ROTANGLE + angleViewRot + stringAngle[i]) MOD 360",
    "\t\tif typeTextRotation_m = 2 then\t\t\t\t! Readable",
    "\t\t\trot2 180 * (totalRotate > (qz_readable_angle + eps) & totalRotate < (qz_readable_angle + 180 + eps)) "
    "+ stringAngle[i] \t! 1/0",
    "\t\t\tnTrans = nTrans + 1",
    "\t\telse",
    "\t\t\tif typeTextRotation_m = 1 then\t\t\t\t\t\t\t! Horizontal",
    "\t\t\t\ttotalRotate = (SYMB_ROTANGLE + angleViewRot) MOD 360",
    "\t\t\t\trot2 totalRotate * (SYMB_MIRRORED - not(SYMB_MIRRORED))\t! 1/-1",
    "\t\t\t\tnTrans = nTrans + 1",
    "\t\t\telse",
    "\t\t\t\trot2 totalRotate",
    "\t\t\t\tnTrans = nTrans + 1",
    "\t\t\tendif",
    "\t\tendif",
    "\t\ttext2 0, 0, string_2d[i]",
    "\t\tdel nTrans",
    "\tnext i",
    "endif",
    "",
    "",
    S, "! 2D Datas", S,
    "pen qz_cont_pen",
    "fill qz_fill_type",
    "",
};
// Guards against a lost comma, which would silently join two neighbouring literals into one script
// line. The text style definition is split over two literals on purpose and counts once.
static_assert(std::size(lines_before_move) == 54);

// A pen or fill statement applies to what follows it, so each PROJECT2 line depends on the
// settings above it and the order matters. DEL 1 needs a transformation to delete, which is why
// this table must follow the ADD2 line.
constexpr std::string_view lines_after_move[] = {
    "DEL 1",
    "pen qz_cont_pen",
    "PROJECT2{3} 3, 270, 2 + 16 + 32 + 256 + 1024 + 2048, 8, 0",
    "pen qz_fill_pen",
    "fill qz_fill_type",
    "PROJECT2{3} 3, 270, 3 + 16 + 32 + 256, 4, qz_back_pen",
};
static_assert(std::size(lines_after_move) == 6);

} // namespace

// Writes the whole section in one pass, and the order of the calls is the order of the lines in
// the script. The result is 0 on every path.
std::int32_t libpart_creator::write_2d_script(libpart_box box)
{
    open_script_section(host_section_code::Script2D);
    write_script_lines(lines_before_move);
    // The only line that depends on the box; the hotspots use the script's own A and B. A corner
    // at (-2, 3) is negated to a move by 2 and -3.
    write_script_format("ADD2 %f, %f", {-box[0], -box[1]});
    write_script_lines(lines_after_move);
    close_script_section();
    return 0;
}
