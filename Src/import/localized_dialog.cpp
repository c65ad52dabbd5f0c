#include "import/localized_dialog.hpp"

#include "support/host_language.hpp"
#include "support/dialog_user_data.hpp"
#include "support/host_calls.hpp"

std::int16_t show_localized_dialog(std::int16_t englishId, QKCallback callback, std::intptr_t userData)
{
    const std::int16_t dialogId = localized_id(englishId, host_language_is_norwegian());
    const QH::Module module = host_resource_module_get();
    QKModalDialog(module, dialogId, module, callback, userData);
    return dialogId;
}

void show_localized_dialog(std::int16_t englishId, QKCallback callback, dialog_user_data& data)
{
    *data.dialog_id = localized_id(englishId, host_language_is_norwegian());
    const QH::Module module = host_resource_module_get();
    QKModalDialog(module, *data.dialog_id, module, callback, reinterpret_cast<std::intptr_t>(&data));
}
