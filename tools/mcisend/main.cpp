// mcisend: runs MCI command strings and prints their answers and notifications.
//
//   mcisend [--answer-size N] [--configure DEVICE] [--stay] [COMMAND ...]
//
// Each argument is one command string ("open overlay alias v", "window v state show"); without
// commands, lines of standard input are read as commands until its end, with the windows live
// in between. --configure opens the device's configuration dialog first; --stay keeps running
// after the last command while a window is open. Devices still open at the end are closed.
// Exit status: 0, 1 when a command failed, 2 for a wrong command line.
#include "platform/mci/mci.h"

#include <QApplication>
#include <QSocketNotifier>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

struct Options {
    std::size_t answerSize = 256;
    std::string configure;
    bool stay = false;
    std::vector<std::string> commands;
};

bool ReadOptions(int argc, char **argv, Options &options) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--answer-size" && i + 1 < argc) {
            char *end = nullptr;
            const long size = std::strtol(argv[++i], &end, 10);
            if (*end != '\0' || size < 1 || size > 65536)
                return false;
            options.answerSize = static_cast<std::size_t>(size);
        } else if (arg == "--configure" && i + 1 < argc) {
            options.configure = argv[++i];
        } else if (arg == "--stay") {
            options.stay = true;
        } else if (!arg.empty() && arg[0] == '-') {
            return false;
        } else {
            options.commands.push_back(arg);
        }
    }
    return true;
}

bool Run(const std::string &command, const Options &options, orvessa::mci::Field callback) {
    std::string answer;
    const int error = orvessa::mci::sendString(command, &answer, options.answerSize, callback);
    if (error != 0) {
        std::printf("%s: error %d: %s\n", command.c_str(), error, orvessa::mci::errorText(error).c_str());
        std::fflush(stdout);
        return false;
    }
    std::printf("%s%s%s\n", command.c_str(), answer.empty() ? "" : ": ", answer.c_str());
    std::fflush(stdout);
    return true;
}

bool AnyWindowShown() {
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible())
            return true;
    return false;
}

// Standard input, line by line, while the event loop keeps the windows live.
int ReadInput(QApplication &app, const Options &options, orvessa::mci::Field callback, bool &allDone) {
    std::string pending;
    QSocketNotifier notifier(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&notifier, &QSocketNotifier::activated, &app, [&] {
        char buffer[4096];
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (n <= 0) {
            notifier.setEnabled(false);
            app.quit();
            return;
        }
        pending.append(buffer, static_cast<std::size_t>(n));
        for (auto end = pending.find('\n'); end != std::string::npos; end = pending.find('\n')) {
            const std::string line = pending.substr(0, end);
            pending.erase(0, end + 1);
            if (line.find_first_not_of(" \t\r") != std::string::npos)
                allDone = Run(line, options, callback) && allDone;
        }
    });
    app.setQuitOnLastWindowClosed(false);
    return app.exec();
}

} // namespace

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    Options options;
    if (!ReadOptions(argc, argv, options)) {
        std::fprintf(stderr, "usage: %s [--answer-size N] [--configure DEVICE] [--stay] [COMMAND ...]\n", argv[0]);
        return 2;
    }
    orvessa::mci::NotifyTarget target([](unsigned device, orvessa::mci::NotifyStatus status) {
        std::printf("notify %u %s\n", device, status == orvessa::mci::NotifyStatus::Successful ? "successful" : "failure");
        std::fflush(stdout);
    });
    bool allDone = true;
    if (!options.configure.empty()) {
        orvessa::mci::Field answer = 0;
        const int error = orvessa::mci::configureDevice(options.configure, 0, &answer);
        if (error != 0) {
            std::printf("configure %s: error %d: %s\n", options.configure.c_str(), error,
                        orvessa::mci::errorText(error).c_str());
            allDone = false;
        } else {
            std::printf("configure %s: %lld\n", options.configure.c_str(), static_cast<long long>(answer));
        }
    }
    if (options.commands.empty() && options.configure.empty()) {
        ReadInput(app, options, target.handle(), allDone);
    } else {
        for (const std::string &command : options.commands)
            allDone = Run(command, options, target.handle()) && allDone;
        if (options.stay && AnyWindowShown())
            app.exec();
    }
    orvessa::mci::closeAllDevices();
    return allDone ? 0 : 1;
}
