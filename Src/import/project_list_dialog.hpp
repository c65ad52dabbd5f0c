// The project list (32501, Norwegian 32521): one row per project with an
// icon per category and a delete mark, and its two small dialogs, the
// delete confirmation (32505 / 32525) and the delete error count (32506 /
// 32526). The list works directly on the scan's project nodes.
#pragma once

#include <cstdint>

constexpr std::int16_t project_list_dialog_id = 32501;
constexpr std::int16_t delete_confirm_dialog_id = 32505;
constexpr std::int16_t delete_error_dialog_id = 32506;

namespace project_list_item {
constexpr std::int16_t ok = 1;
constexpr std::int16_t cancel = 2;
constexpr std::int16_t list = 14;
constexpr std::int16_t import_archive = 15;
constexpr std::int16_t delete_marked = 16;
} // namespace project_list_item

// What the project list answers.
namespace project_list_answer {
constexpr std::uint32_t cancel = 0;
constexpr std::uint32_t ok = 1;
constexpr std::uint32_t import_archive = 2;
constexpr std::uint32_t delete_marked = 3;
} // namespace project_list_answer

// Cell icons: included (or marked), present but not included (or not
// marked), absent.
constexpr std::int32_t icon_cell_on = 32728;
constexpr std::int32_t icon_cell_off = 32729;
constexpr std::int32_t icon_cell_absent = 32730;

// User data: the command's dialog_user_data; owner the import_folder_scan,
// answer as above, extra the selected row (std::int16_t, 0 none).
std::int16_t project_list_dialog_callback(std::int16_t message, std::int16_t dialog_id, std::int16_t item,
                                          std::intptr_t user_data, std::intptr_t msg_data) noexcept;
// Yes writes answer 1, No answer 0; either closes.
std::int16_t delete_confirm_dialog_callback(std::int16_t message, std::int16_t dialog_id, std::int16_t item,
                                            std::intptr_t user_data, std::intptr_t msg_data) noexcept;
// Shows the failure count held in the answer; OK closes.
std::int16_t delete_error_dialog_callback(std::int16_t message, std::int16_t dialog_id, std::int16_t item,
                                          std::intptr_t user_data, std::intptr_t msg_data) noexcept;
