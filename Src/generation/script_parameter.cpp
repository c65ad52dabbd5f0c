// The parameter script: locks, value lists, the couplings between the pen
// parameters and their integer companions, and the hiding of parameters that
// do not apply. The material lines appear only for a model with materials.
#include "generation/libpart_creator.hpp"

#include "generation/script_section.hpp"

#include <iterator>

namespace {

// A section heading in the tables below is three entries, this rule, the title and the rule again,
// written on one source line.
constexpr std::string_view S = script_rule_line;

// Up to and including "! if GLOB_CONTEXT ..." of the 3D representation.
constexpr std::string_view lines_before_materials[] = {
    "lock \"A\", \"B\", \"ZZYZX\"",
    "parameters ql_bottomlevel = 0, ql_toplevel = ZZYZX",
    "",
    S, "! Text Style", S,
    "dim fontNames[]",
    "n = request(\"FONTNAMES_LIST\", \"\", fontNames)",
    "values \"fontStyle\" fontNames, custom",
    "",
    "Dot_in_mm = 25.4 / 72",
    "",
    "if GLOB_MODPAR_NAME = \"fontSizePoint\" then",
    "\tif fontSizePoint < EPS then",
    "\t\tfontSizePoint = 1",
    "\t\tparameters fontSizePoint = fontSizePoint",
    "\tendif",
    "\tfontSizeMM = fontSizePoint * Dot_in_mm",
    "\tparameters fontSizeMM = fontSizeMM",
    "else",
    "\tif fontSizeMM < EPS then",
    "\t\tfontSizeMM = 1",
    "\t\tparameters fontSizeMM = fontSizeMM",
    "\tendif",
    "\tfontSizePoint = fontSizeMM / Dot_in_mm",
    "\tparameters fontSizePoint = fontSizePoint",
    "endif",
    "",
    "values \"typeTextRotation\" stTextRot",
    "values \"typeTextRotation_m\" 2, 1, 0",
    "if GLOB_MODPAR_NAME = \"typeTextRotation\" then",
    "\ttypeTextRotation_m = 0",
    "\tfor i = 1 to vardim1(stTextRot)",
    "\t\tif typeTextRotation = stTextRot[i] then",
    "\t\t\ttypeTextRotation_m = 3 - i",
    "\t\t\ti = vardim1(stTextRot)",
    "\t\tendif",
    "\tnext i",
    "\tparameters typeTextRotation_m = typeTextRotation_m",
    "else",
    "\ttypeTextRotation_m = max(min(typeTextRotation_m,2),0)",
    "\tparameters typeTextRotation = stTextRot[3-typeTextRotation_m]",
    "endif",
    "",
    "!if GLOB_CONTEXT = 1 | GLOB_CONTEXT = 5 then",
    "\tif not(nElem2D) then",
    "\t\thideparameter\t\"bShowText\"",
    "\t\tlock\t\t\t\"bShowText\"",
    "\tendif",
    "",
    "\tif not(bShowText) then",
    "\t\thideparameter\t\"textPen\",",
    "\t\t\t\t\t\t\"iTextPen\",",
    "\t\t\t\t\t\t\"fontStyle\",",
    "\t\t\t\t\t\t\"fontSizeMM\",",
    "\t\t\t\t\t\t\"fontSizePoint\",",
    "\t\t\t\t\t\t\"typeTextRotation\",",
    "\t\t\t\t\t\t\"typeTextRotation_m\",",
    "\t\t\t\t\t\t\"qz_text_style_bold\",",
    "\t\t\t\t\t\t\"qz_text_style_italic\",",
    "\t\t\t\t\t\t\"qz_text_style_underline\",",
    "\t\t\t\t\t\t\"qz_text_style_strike\",",
    "\t\t\t\t\t\t\"qz_readable_angle\"",
    "",
    "\t\tlock\t\t\t\"textPen\",",
    "\t\t\t\t\t\t\"iTextPen\",",
    "\t\t\t\t\t\t\"fontStyle\",",
    "\t\t\t\t\t\t\"fontSizeMM\",",
    "\t\t\t\t\t\t\"fontSizePoint\",",
    "\t\t\t\t\t\t\"typeTextRotation\",",
    "\t\t\t\t\t\t\"typeTextRotation_m\",",
    "\t\t\t\t\t\t\"qz_text_style_bold\",",
    "\t\t\t\t\t\t\"qz_text_style_italic\",",
    "\t\t\t\t\t\t\"qz_text_style_underline\",",
    "\t\t\t\t\t\t\"qz_text_style_strike\",",
    "\t\t\t\t\t\t\"qz_readable_angle\"",
    "",
    "\telse",
    "",
    "\t\tif GLOB_MODPAR_NAME = \"iTextPen\" then",
    "\t\t\tiTextPen \t= min(max(iTextPen, 1), 255)",
    "\t\t\ttextPen\t\t= iTextPen",
    "\t\t\tparameters iTextPen = iTextPen, textPen = textPen",
    "\t\telse",
    "\t\t\ttextPen\t\t= max(textPen, 1)",
    "\t\t\tiTextPen\t= textPen",
    "\t\t\tparameters iTextPen = iTextPen, textPen = textPen",
    "\t\tendif",
    "",
    "\tendif",
    "!endif",
    "",
    "",
    S, "! 2D Representation", S,
    "!if GLOB_CONTEXT = 1 | GLOB_CONTEXT = 5 then",
    "\t! -------Contour--------------------",
    "\tif GLOB_MODPAR_NAME = \"iContPen\" then",
    "\t\tiContPen\t= min(max(iContPen, 1), 255)",
    "\t\tqz_cont_pen\t= iContPen",
    "\t\tparameters iContPen = iContPen, qz_cont_pen = qz_cont_pen",
    "\telse",
    "\t\tqz_cont_pen\t= max(qz_cont_pen, 1)",
    "\t\tiContPen\t= qz_cont_pen",
    "\t\tparameters iContPen = iContPen, qz_cont_pen = qz_cont_pen",
    "\tendif",
    "",
    "\t! -------Fill Pen--------------------",
    "\tif GLOB_MODPAR_NAME = \"iFillPen\" then",
    "\t\tiFillPen\t= min(max(iFillPen, 1), 255)",
    "\t\tqz_fill_pen\t= iFillPen",
    "\t\tparameters iFillPen = iFillPen, qz_fill_pen = qz_fill_pen",
    "\telse",
    "\t\tqz_fill_pen\t= max(qz_fill_pen, 1)",
    "\t\tiFillPen\t= qz_fill_pen",
    "\t\tparameters iFillPen = iFillPen, qz_fill_pen = qz_fill_pen",
    "\tendif",
    "",
    "\t! -------Fill Back Pen--------------------",
    "\tif GLOB_MODPAR_NAME = \"iBackPen\" then",
    "\t\tiBackPen\t= min(max(iBackPen, -1), 255)",
    "\t\tqz_back_pen\t= iBackPen",
    "\t\tparameters iBackPen = iBackPen, qz_back_pen = qz_back_pen",
    "\telse",
    "\t\tqz_back_pen\t= max(qz_back_pen, -1)",
    "\t\tiBackPen\t= qz_back_pen",
    "\t\tparameters iBackPen = iBackPen, qz_back_pen = qz_back_pen",
    "\tendif",
    "!endif",
    "",
    "",
    S, "! 3D Representation", S,
    "! if GLOB_CONTEXT = 1 | GLOB_CONTEXT = 5 then",
};
// The table has 130 source lines. Its three headings hold three entries on one line each, which
// adds 6. A line added or removed needs the same change here.
static_assert(std::size(lines_before_materials) == 130 + 6);

// Sets bLockMat, which the material lock lines read later, so these lines must come before them.
// It starts at 0 and becomes 1 only when bShow3D is off. The second block keeps pen3D and iPen3D
// equal: if the user changed iPen3D, it is held to 1 to 255 and copied to pen3D, so 300 gives 255
// for both. After any other change pen3D leads, raised to at least 1.
constexpr std::string_view lines_3d_pen[] = {
    "",
    "\tbLockMat = 0",
    "\tif not(bShow3D) then",
    "\t\thideparameter\t\"pen3D\", \"iPen3D\", \"qz_shadow\", \"bUseInternalMaterial\", \"mat\", \"nMat\"",
    "\t\tlock\t\t\t\"pen3D\", \"iPen3D\", \"qz_shadow\", \"bUseInternalMaterial\", \"mat\", \"nMat\"",
    "\t\tbLockMat = 1",
    "\tendif",
    "",
    "\tif GLOB_MODPAR_NAME = \"iPen3D\" then",
    "\t\tiPen3D \t= min(max(iPen3D, 1), 255)",
    "\t\tpen3D\t= iPen3D",
    "\t\tparameters iPen3D = iPen3D, pen3D = pen3D",
    "\telse",
    "\t\tpen3D\t= max(pen3D, 1)",
    "\t\tiPen3D\t= pen3D",
    "\t\tparameters iPen3D = iPen3D, pen3D = pen3D",
    "\tendif",
};
static_assert(std::size(lines_3d_pen) == 17);

// Only for a model with materials.
constexpr std::string_view lines_material_lock[] = {
    "",
    "\tif bLockMat | bUseInternalMaterial then",
    "\t\tfor i = 1 to vardim1(matNames)",
    "\t\t\thideparameter\tmatNames[i]",
    "\t\t\tlock\t\t\tmatNames[i]",
    "\t\tnext i",
    "\tendif",
};
// The lock applies when 3D is off or the model's own materials are in use, since the mat_
// parameters have no effect on the drawing then.
static_assert(std::size(lines_material_lock) == 7);

// The lines with text here begin with an exclamation mark, which makes them comments in the
// script. The first one pairs with the "! if GLOB_CONTEXT" line that ends the first table, also a
// comment, so the pen and material lines between them run in every context.
constexpr std::string_view lines_after_materials[] = {
    "!endif",
    "",
    "",
    S, "! UI", S,
    "!values \"qz_ui_current_page\" 1, 2, 3",
    "",
    "!if not(bUseInternalMaterial) then",
    "!\tif GLOB_UI_BUTTON_ID = BUTTON_UI_START\tthen uiScrollIdx = 1",
    "!\tif GLOB_UI_BUTTON_ID = BUTTON_UI_UP\t\tthen uiScrollIdx = max (uiScrollIdx-1, 1)",
    "!\tif GLOB_UI_BUTTON_ID = BUTTON_UI_DOWN\tthen uiScrollIdx = min (uiScrollIdx+1, nMat-(nUiRows-1))",
    "!\tif GLOB_UI_BUTTON_ID = BUTTON_UI_END\tthen uiScrollIdx = nMat-(nUiRows-1)",
    "!endif",
    "",
    "!uiScrollIdx = max(1, uiScrollIdx)",
    "!parameters uiScrollIdx = uiScrollIdx",
    "",
    "!for i = 1 to vardim1(nOfmlListData)",
    "!\tput i",
    "!next i",
    "!if nsp > 0 then values \"item\" get (nsp)",
};
// 20 source lines, plus 2 for the one heading that holds three entries on a single line.
static_assert(std::size(lines_after_materials) == 20 + 2);

} // namespace

// The count is the one write_3d_script hands back, at least 1 after a successful read, because a
// model without materials still draws with mat_1. The fixed tables are written in order around the
// lines that depend on the count.
std::int32_t libpart_creator::write_parameter_script(std::uint32_t materials)
{
    open_script_section(host_section_code::ParameterScript);
    // These lines use EPS and stTextRot, which the master script defines. Paired parameters follow
    // the one named by GLOB_MODPAR_NAME: a changed fontSizePoint of 12 gives 12 * 25.4 / 72, about
    // 4.23 mm, and otherwise the millimetres set the points. Label i of stTextRot corresponds to
    // typeTextRotation_m = 3 - i, so label 1 is 2 and label 3 is 0; a text that matches no label
    // gives 0. Text, contour and fill pens start at 1, but the back pen may go down to -1.
    write_script_lines(lines_before_materials);
    if (materials > 0) {
        // The declared size must be the number of names written below, because the lock lines loop
        // up to vardim1(matNames).
        write_script_format("dim matNames[%d]", {materials});
        // Counts from 1, like the uMat entries of the 3D script, so matNames[2] holds "mat_2", the
        // parameter that uMat[2] takes when the model's own materials are off.
        for (std::uint32_t i = 1; i <= materials; ++i) write_script_format("\tmatNames[%d]\t\t= \"mat_%d\"", {i, i});
    }
    write_script_lines(lines_3d_pen);
    // Needs the same condition as the block above, since these lines read matNames, which is
    // declared only there. They also follow the pen lines because bLockMat is set in those.
    if (materials > 0) write_script_lines(lines_material_lock);
    write_script_lines(lines_after_materials);
    close_script_section();
    return 0;
}
