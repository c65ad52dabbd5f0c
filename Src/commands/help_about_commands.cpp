/*
 * Runs the help and about dialogs of the plug-in's menu. Both commands go through run_dialog,
 * which picks the dialog for the host's language and hands over a callback with one value of user
 * data. For help that value is the address of a url_ini, loaded before the dialog opens, from
 * which the callback serves the link buttons. The about dialog needs no data and reacts to its OK
 * button alone.
 */
#include "support/command_report.hpp"
#include "commands/link_commands.hpp"

#include "commands/commands.hpp"
#include "support/host_language.hpp"
#include "config/fixed_text.hpp"
#include "config/url_ini.hpp"
#include "support/dialog_user_data.hpp"
#include "support/edge_guard.hpp"
#include "support/host_calls.hpp"

#include "host/dialogs.hpp"
#include "host/memory.hpp"

#include <new>

namespace {

// Dialog numbers, separate from the menu ids: 32503 is also the menu id of the terrain settings.
// run_dialog turns them into the Norwegian numbers when needed.
constexpr std::int16_t help_dialog_id = 32503;
constexpr std::int16_t about_dialog_id = 32504;

// Items of the help dialog.
constexpr std::int16_t help_ok = 1;
constexpr std::int16_t help_user_guide = 3;
constexpr std::int16_t help_videos = 5;
constexpr std::int16_t help_terrain_data = 7;

void run_dialog(std::int16_t english_id, QKCallback callback, std::intptr_t user_data)
{
    const QH::Module module = host_resource_module_get();
    QKModalDialog(module, localized_id(english_id, host_language_is_norwegian()), module, callback, user_data);
}

} // namespace

// User data: the command's url_ini. The link buttons leave the dialog open so
// that more links can be opened; the links always come from "url.txt", never
// from the button captions.
std::int16_t help_dialog_callback(std::int16_t message, std::int16_t, std::int16_t item, std::intptr_t user_data,
                                  std::intptr_t) noexcept
{
    // Messages other than clicks are answered with 0 before the guard is entered.
    if (message != QK_Click) return 0;
    return guarded_callback("help_dialog_callback()", [&]() -> std::int16_t {
        // Borrowed from MenuHelpOpen, which owns the object while the dialog is open; the callback
        // must not keep or free it.
        const auto* t_url = reinterpret_cast<const url_ini*>(user_data);
        switch (item) {
        // 1 closes the dialog; the other items answer 0 and leave it open.
        case help_ok: return 1;
        case help_user_guide:
            if (t_url != nullptr) MenuHelpOpen_UserGuide(*t_url);
            return 0;
        case help_videos:
            if (t_url != nullptr) MenuHelpOpen_Videos(*t_url);
            return 0;
        case help_terrain_data:
            if (t_url != nullptr) MenuHelpOpen_TerrainData(*t_url);
            return 0;
        default: return 0;
        }
    });
}

std::int16_t close_on_ok_dialog_callback(std::int16_t message, std::int16_t, std::int16_t item, std::intptr_t,
                                         std::intptr_t) noexcept
{
    return message == QK_Click && item == 1 ? 1 : 0;
}

void MenuHelpOpen()
{
    const QZ::HostPtr<url_ini> t_url = QZ::make_host<url_ini>();
    // Passes through to the guarded call in the menu dispatch, which handles it for the commands.
    if (!t_url) throw std::bad_alloc();
    // Without loaded links no dialog is shown; the reason is taken from the message that init()
    // left in the object.
    if (!t_url->init()) {
        report_error_point("Error point: QUORVIK / MenuHelpOpen() / t_url->init() / ", fixed_text_view(t_url->message));
        return;
    }
    // The dialog is modal, so t_url outlives its use by the callback and is released when this
    // function returns.
    run_dialog(help_dialog_id, help_dialog_callback, reinterpret_cast<std::intptr_t>(t_url.get()));
}

void MenuAboutOpen()
{
    run_dialog(about_dialog_id, close_on_ok_dialog_callback, 0);
}
