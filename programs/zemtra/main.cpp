// zemtra, the I/O server: runs the site's panel networks.
//
//   zemtra [--headless] [site folder]
//
// The site folder defaults to $ORVESSA_SITE_ROOT, else ~/.local/share/orvessa/site; its
// PRAXON32.INI is the settings file unless $ORVESSA_INI names another. With --headless, and
// always when there is no display, the server runs without an operator: its window is drawn
// offscreen and every box is logged on standard error with its default answer. SIGTERM and
// SIGINT close it as the commander station's close does. Exit code 0 after a close, 1 when
// it could not start (another I/O server runs for the same runtime folder), 2 for a command
// line it does not understand.
#include "common/names.h"
#include "common/pxmanager.h"
#include "custlib/general_options.h"
#include "dbshell/door_cards/door_card_plan.h"
#include "ioserver/app/server_app.h"
#include "ioserver/windows/server_window.h"
#include "platform/ini/ini.h"
#include "platform/ipc/instance_lock.h"
#include "platform/paths/paths.h"
#include "platform/ui/message_box.h"
#include "platform/ui/operator_presence.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <unistd.h>

namespace {

struct Options {
    bool headless = false;
    std::optional<std::string> siteFolder;
};

std::optional<Options> ParseOptions(int argc, char **argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--headless")
            options.headless = true;
        else if (argument.empty() || argument[0] == '-' || options.siteFolder)
            return std::nullopt;
        else
            options.siteFolder = argument;
    }
    return options;
}

bool HasDisplay() {
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY"})
        if (const char *value = std::getenv(name); value && *value)
            return true;
    return false;
}

// Without an operator the window is drawn offscreen and boxes take their default answers.
void ChooseHeadless(const Options &options) {
    const bool platformChosen = std::getenv("QT_QPA_PLATFORM") && *std::getenv("QT_QPA_PLATFORM");
    if (!options.headless && (platformChosen || HasDisplay()))
        return;
    if (!platformChosen || options.headless)
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    orvessa::ui::setUnattended(true);
}

void UseSiteFolder(const Options &options) {
    if (options.siteFolder) {
        const std::filesystem::path folder = std::filesystem::absolute(*options.siteFolder);
        setenv("ORVESSA_SITE_ROOT", folder.c_str(), 1);
        setenv("ORVESSA_INI", (folder / "PRAXON32.INI").c_str(), 1);
    }
    std::error_code error;
    std::filesystem::current_path(orvessa::paths::siteRoot(), error);
}

// [Network] "Networked" and then "TCPIP": a value starting "1", "Y" or "y" is yes.
bool NetworkSettingOn(const char *key) {
    const std::string value = orvessa::ini::profileString("Network", key, "", 32);
    return !value.empty() && (value[0] == '1' || value[0] == 'Y' || value[0] == 'y');
}

int RefuseSecondServer(int &argc, char **argv) {
    const std::string text = "Another I/O server runs for this site's runtime folder already; two would fight over "
                             "the ports, the command mailslot and the DDE name \"IOServer\". This one does not start.";
    orvessa::ui::Application boxes(argc, argv, orvessa::IOServerWindow::kTitle);
    orvessa::ui::messageBox(nullptr, text, orvessa::IOServerWindow::kTitle,
                            orvessa::ui::BoxOk | orvessa::ui::BoxIconStop);
    return 1;
}

} // namespace

int main(int argc, char **argv) {
    const std::optional<Options> options = ParseOptions(argc, argv);
    if (!options) {
        std::fprintf(stderr, "usage: %s [--headless] [site folder]\n", argv[0]);
        return 2;
    }
    ChooseHeadless(*options);
    UseSiteFolder(*options);

    UsingSql = orvessa::ini::profileInt("SQL", "UsingSql", 0) != 0;
    orvessa::ServerModes().tcpIp = NetworkSettingOn("Networked") && NetworkSettingOn("TCPIP");

    orvessa::ipc::InstanceLock instance;
    if (instance.acquire(orvessa::ProgramTable[orvessa::PT_SemIOServer]) != orvessa::ipc::InstanceLock::Result::Acquired)
        return RefuseSecondServer(argc, argv);

    std::fprintf(stderr, "IOServer: starting, site %s, pid %d\n", orvessa::paths::siteRoot().c_str(), getpid());
    orvessa::TGeneralOptions generalOptions(orvessa::IOServerWindow::kTitle);
    orvessa::SetProgramOptions(&generalOptions);
    // An access group's save a killed card program committed is finished by the server too.
    orvessa::RegisterDoorCardFinisher();
    int code = 0;
    {
        orvessa::IOServerApp app(argc, argv, orvessa::IOServerWindow::kTitle);
        app.CloseOnTerminationSignals();
        code = app.run();
    }
    orvessa::SetProgramOptions(nullptr);
    std::fprintf(stderr, "IOServer: stopped (exit code %d)\n", code);
    return code;
}
