// Shows one of the plug-in's modal dialogs in the host's language: the
// Norwegian twin (English id + 20) when the host speaks Norwegian, asked
// anew before each dialog.
#pragma once

#include "host/dialogs.hpp"

#include <cstdint>

struct dialog_user_data;

// Answers the id that was shown.
std::int16_t show_localized_dialog(std::int16_t english_id, QKCallback callback, std::intptr_t user_data);
// With the command's user data, whose dialog id is set to the id shown.
void show_localized_dialog(std::int16_t english_id, QKCallback callback, dialog_user_data& data);
