// The master script: the part's size from the box, user-interface constants
// and the text-orientation labels of the plug-in's resources.
#include "generation/libpart_creator.hpp"

#include "generation/libpart_strings.hpp"
#include "generation/script_section.hpp"

#include <iterator>

namespace {

constexpr std::string_view S = script_rule_line;

// Written after A, B and ZZYZX. The row count follows from the three values above it: int((260 -
// 115) / 26) gives 5.
constexpr std::string_view lines_after_size[] = {
    "",
    S, "! Definitions", S,
    "BUTTON_UI_START\t= 1500",
    "BUTTON_UI_UP\t= 1501",
    "BUTTON_UI_DOWN\t= 1502",
    "BUTTON_UI_END\t= 1503",
    "",
    "uiStartY\t\t= 115",
    "uiEndY\t\t\t= 260",
    "uiLineHeight\t= 26",
    "nUiRows\t\t\t= int((uiEndY-uiStartY)/uiLineHeight)",
    "nDefaultList\t= 2",
    "",
    "if not(nElem2D) then bShowText = 0",
    "",
    S, "! Localization", S,
    "dim\tstTextRot[3]",
};
static_assert(std::size(lines_after_size) == 21);

// Must equal the size in "dim stTextRot[3]" above. The parameter script also counts on three
// labels when it turns a label's index i into 3 - i.
constexpr std::int32_t text_orientation_labels = 3;

} // namespace

std::int32_t libpart_creator::write_master_script(libpart_box box)
{
    open_script_section(host_section_code::MasterScript);
    write_script_line("EPS = 0.0001");
    // The first three box values are subtracted from the last three, axis by axis: -1 and 2 give A
    // = 3.000000.
    write_script_format("A = %f", {box[3] - box[0]});
    write_script_format("B = %f", {box[4] - box[1]});
    write_script_format("ZZYZX = %f", {box[5] - box[2]});
    write_script_lines(lines_after_size);
    for (std::int32_t item = 1; item <= text_orientation_labels; ++item) {
        // A label that cannot be read is the empty text.
        const QZ::HostString label = libpart_string(libpart_strings::TextOrientationLabels, item);
        // One byte of the buffer is held back, so the terminator below fits even when a long label
        // is cut.
        const std::size_t length = format_script_text({line_buffer, sizeof line_buffer - 1},
                                                      "\tstTextRot[%d]\t= `%s`", {item, std::string_view(label)});
        line_buffer[length] = '\0';
        write_script_line({line_buffer, length});
    }
    close_script_section();
    return 0;
}
