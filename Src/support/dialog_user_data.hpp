// User data of the plug-in's dialogs, and the callback shared by the dialogs
// that only close on OK.
#pragma once

#include <cstdint>

struct dialog_user_data {
    void* owner;            // the object the dialog works on
    std::int16_t* dialog_id;
    std::uint32_t* answer;  // 32-bit: the delete error dialog shows a count there
    void* extra;            // depends on the dialog
};

// Answers 1 (close) for a click on item 1, else 0.
std::int16_t close_on_ok_dialog_callback(std::int16_t message, std::int16_t dialog_id, std::int16_t item,
                                         std::intptr_t user_data, std::intptr_t msg_data) noexcept;
