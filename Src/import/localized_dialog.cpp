/*
 * Picks the dialog id for the host's current language and runs that dialog modally, with the
 * plug-in's resource module and the caller's callback.
 */
#include "import/localized_dialog.hpp"

#include "support/host_language.hpp"
#include "support/dialog_user_data.hpp"
#include "support/host_calls.hpp"

std::int16_t show_localized_dialog(std::int16_t english_id, QKCallback callback, std::intptr_t user_data)
{
    const std::int16_t dialog_id = localized_id(english_id, host_language_is_norwegian());
    const QH::Module module = host_resource_module_get();
    QKModalDialog(module, dialog_id, module, callback, user_data);
    return dialog_id;
}

// The id is stored before the dialog opens, so the callback can already read it through `data`,
// whose address it receives as an integer.
void show_localized_dialog(std::int16_t english_id, QKCallback callback, dialog_user_data& data)
{
    *data.dialog_id = localized_id(english_id, host_language_is_norwegian());
    const QH::Module module = host_resource_module_get();
    QKModalDialog(module, *data.dialog_id, module, callback, reinterpret_cast<std::intptr_t>(&data));
}
