#include "support/command_report.hpp"
#include "commands/settings_dialog.hpp"

#include "commands/commands.hpp"
#include "support/host_language.hpp"
#include "config/fixed_text.hpp"
#include "config/terrain_import_ini.hpp"
#include "support/dialog_user_data.hpp"
#include "support/edge_guard.hpp"
#include "support/host_calls.hpp"

#include "host/dialogs.hpp"
#include "host/memory.hpp"

#include <new>

namespace {
constexpr std::int16_t settings_dialog_id = 32502;
}

void MenuTerrainSettingsOpen()
{
    const QZ::HostPtr<terrain_import_ini> t_config = QZ::make_host<terrain_import_ini>();
    if (!t_config) throw std::bad_alloc();
    if (t_config->init() == 0) {
        report_error_point("Error point: QUORVIK / MenuTerrainSettingsOpen() / t_config->init() / ",
                           fixed_text_view(t_config->message));
        return;
    }
    // The user's copy is kept as it is until the user confirms a save.
    if (t_config->user_copy_unreadable) {
        report_error_point("Error point: QUORVIK / MenuTerrainSettingsOpen() / t_config->init() / ",
                           fixed_text_view(t_config->message));
    }

    std::int16_t dialog_id = localized_id(settings_dialog_id, host_language_is_norwegian());
    std::uint32_t answer = 0;
    std::uint8_t lock = 1;
    dialog_user_data data{t_config.get(), &dialog_id, &answer, &lock};
    const QH::Module module = host_resource_module_get();
    QKModalDialog(module, dialog_id, module, terrain_settings_dialog_callback, reinterpret_cast<std::intptr_t>(&data));

    // The object took the dialog's values on closing either way; only OK
    // saves. A save that fails, thrown or answered, is reported as the save's.
    if (answer != 1) return;
    guarded("MenuTerrainSettingsOpen() / t_config->save()", [&] {
        if (t_config->save() == 0) {
            report_error_point("Error point: QUORVIK / MenuTerrainSettingsOpen() / t_config->save() / ",
                               fixed_text_view(t_config->message));
        }
    });
}
