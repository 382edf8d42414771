// The other program of the IPC tests. It does one thing named by its first argument, says
// "ready" (with what the parent needs) on stdout, and then waits to be told to go or killed.
//   lock <name>                    take the instance lock; "ready held" or "ready busy"
//   probe <name>                   "ready", then tests whether the instance lock is held, without end
//   shared <name>                  hold the lock shared; "ready held" or "ready busy"
//   mailslot <name>                own the mailslot; "ready"
//   mapping <name> <text>          create the mapping holding text; "ready"
//   number <message name>          "ready <registered message number>"
//   window <class> <title>         register a window; prints "got <n> <w> <l>" for each message,
//                                  answers w + l; message 0x0010 ends the program; a message
//                                  0x0500 is answered by sending 0x0501 (w, l) to the window of
//                                  class "Parent" and adding one to its answer
#include "platform/ipc/instance_lock.h"
#include "platform/ipc/mailslot.h"
#include "platform/ipc/shared_mapping.h"
#include "platform/ipc/window_messages.h"

#include <QCoreApplication>
#include <cstdio>
#include <cstring>
#include <string>

using namespace orvessa::ipc;

namespace {

int say(const std::string &line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
    return 0;
}

int windowChild(QCoreApplication &app, const char *className, const char *title) {
    WindowEndpoint window;
    window.setHandler([&app](const WindowMessage &m) -> std::int64_t {
        say("got " + std::to_string(m.number) + " " + std::to_string(m.wParam) + " " + std::to_string(m.lParam));
        if (m.number == 0x0010)
            app.quit();
        if (m.number == 0x0500) {
            const auto parent = findWindow("Parent", "");
            const auto answer = parent ? sendWindowMessage(*parent, WindowMessage{0x0501, m.wParam, m.lParam}) : std::nullopt;
            return answer ? *answer + 1 : -1;
        }
        return static_cast<std::int64_t>(m.wParam) + m.lParam;
    });
    if (!window.registerWindow(className, title))
        return say("failed " + window.lastError().text), 1;
    say("ready " + window.handle().id);
    return app.exec();
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    if (argc < 3)
        return 2;
    const std::string what = argv[1];
    if (what == "lock") {
        InstanceLock lock;
        const auto result = lock.acquire(argv[2]);
        say(result == InstanceLock::Result::Acquired ? "ready held" : "ready busy");
        return result == InstanceLock::Result::Acquired ? app.exec() : 3;
    }
    if (what == "probe") {
        say("ready");
        for (;;)
            (void)isInstanceLockHeld(argv[2]);
    }
    if (what == "shared") {
        SharedLock lock;
        const bool held = lock.acquire(argv[2], SharedLock::Mode::Shared, 0);
        say(held ? "ready held" : "ready busy");
        return held ? app.exec() : 3;
    }
    if (what == "mailslot") {
        MailslotReader reader;
        if (!reader.open(argv[2]))
            return say("failed " + reader.lastError().text), 1;
        say("ready");
        return app.exec();
    }
    if (what == "mapping" && argc >= 4) {
        SharedMapping mapping;
        if (!mapping.create(argv[2], 64))
            return say("failed " + mapping.lastError().text), 1;
        std::strncpy(mapping.data(), argv[3], mapping.size() - 1);
        say("ready");
        return app.exec();
    }
    if (what == "number") {
        say("ready " + std::to_string(registerWindowMessage(argv[2])));
        return 0;
    }
    if (what == "window" && argc >= 4)
        return windowChild(app, argv[2], argv[3]);
    return 2;
}
