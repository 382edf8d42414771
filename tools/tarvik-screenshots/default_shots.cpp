// The default-settings dialogs as the installer first sees them: each run as its menu command
// runs it, shown, photographed page by page and cancelled.
#include "tools/tarvik-screenshots/default_shots.h"

#include "custlib/tab_sheet.h"
#include "dbshell/shell/data_window.h"
#include "hardware/defaults/door_default.h"
#include "hardware/doors/door_edit.h"
#include "hardware/inputs/input_edit.h"
#include "hardware/outputs/output_edit.h"
#include "hardware/defaults/input_default.h"
#include "hardware/defaults/network_default.h"
#include "hardware/defaults/output_default.h"
#include "hardware/defaults/response_default.h"
#include "platform/ini/ini.h"
#include "tools/screenshot-kit/shot_kit.h"

#include <QDir>
#include <functional>
#include <vector>

namespace orvessa {

namespace {

using namespace shots;

// The dialog the command runs, one picture per name: page i of its tab control for name i.
bool shoot(const std::function<void()> &command, const QDir &dir, std::vector<const char *> files, int tabsId = 0) {
    // Starts false and turns true only once the dialog has appeared, so a command that opens no
    // dialog counts as a failure.
    bool ok = false;
    // Queued before command() because the dialog opens inside that call. The driver holds
    // references to ok, dir and files, so it has to run before shoot returns.
    ui::queueDialogDriver([&](ui::Dialog &dialog) {
        ok = true;
        // A tabsId of 0 means a dialog without pages, as for the network and response defaults;
        // tabs is then null and no page is switched.
        auto *tabs = tabsId ? dialog.control<TTabSheet>(tabsId) : nullptr;
        // The position of a name in files is its page number: the three door names are saved from
        // pages 0, 1 and 2, so their order must follow that of the tabs.
        for (std::size_t page = 0; page < files.size(); ++page) {
            if (tabs)
                tabs->setCurrentIndex(static_cast<int>(page));
            ok = saveFramed(dialog, dir, files[page]) && ok;
        }
        // Ends the dialog so that command() can return; Cancel is used rather than OK because the
        // pictures need no settings stored.
        dialog.closeWindow(ui::IdCancel);
    });
    command();
    return ok;
}

} // namespace

bool SaveDefaultShots(DataWindow &window, const QDir &dir) {
    // The sections are removed before the first dialog opens, so that no values stored earlier
    // show up in the pictures. This changes the main settings file itself, so the function belongs
    // on a site made for the purpose.
    ini::IniFile settings(ini::mainIniPath());
    for (const char *section : {"Network - Direct Connect", "Network - Dialup", "Door", "Input Point",
                                "Output Point", "Event Response"})
        settings.deleteSection(section);
    bool ok = shoot([&] { RunNetworkDefaults(&window, NetworkDefault::Direct); }, dir,
                    {"tarvik-defaults-network-direct.png"});
    ok = shoot([&] { RunNetworkDefaults(&window, NetworkDefault::Dialup); }, dir,
               {"tarvik-defaults-network-dialup.png"}) && ok;
    // The page control is looked up in the defaults dialog by the id the door editor class
    // declares; the input and output defaults below do the same with their own editors' ids.
    ok = shoot([&] { RunDoorDefaults(&window); }, dir,
               {"tarvik-defaults-door.png", "tarvik-defaults-door-responses.png", "tarvik-defaults-door-scripts.png"},
               AccessPointEdit::TabsId) && ok;
    ok = shoot([&] { RunInputPointDefaults(&window); }, dir,
               {"tarvik-defaults-input.png", "tarvik-defaults-input-responses.png"}, InputPointEdit::TabsId) && ok;
    ok = shoot([&] { RunOutputPointDefaults(&window); }, dir,
               {"tarvik-defaults-output.png", "tarvik-defaults-output-responses.png"}, OutputPointEdit::TabsId) && ok;
    ok = shoot([&] { RunResponseDefaults(&window); }, dir, {"tarvik-defaults-response.png"}) && ok;
    return ok;
}

} // namespace orvessa
