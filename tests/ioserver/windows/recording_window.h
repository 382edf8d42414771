#pragma once
// The server's main window with what the dispatch hands on recorded: every command it
// dispatches, and what it would hand to the queue of deferred commands (recorded in its place)
// and to the Event Control Language, which a test cannot see otherwise.
#include "ioserver/windows/server_window.h"
#include "tests/ioserver/app/server_fixture.h"

#include <string>
#include <vector>

namespace orvessa::test {

struct CommandCall {
    std::string target;
    NMessage message;
};

class RecordingServerWindow : public IOServerWindow {
public:
    bool QueueCommand(const std::string &target, const NMessage &message) override {
        queued.push_back({target, message});
        return true;
    }
    bool DispatchCommand(const std::string &target, const NMessage &message) override {
        dispatched.push_back({target, message});
        return IOServerWindow::DispatchCommand(target, message);
    }
    void StartModule(const std::string &name, const std::string &secondText, const std::string &target) override {
        modules.push_back("start " + name + " " + secondText + " " + target);
    }
    void KillModule(const NMessage &message) override { modules.push_back("kill " + message.text); }

    std::vector<std::string> queuedTargets() const {
        std::vector<std::string> out;
        for (const CommandCall &call : queued)
            out.push_back(call.target);
        return out;
    }
    void forget() {
        queued.clear();
        dispatched.clear();
        modules.clear();
    }

    std::vector<CommandCall> queued;
    std::vector<CommandCall> dispatched;
    std::vector<std::string> modules;
};

// A rig whose window records.
inline RecordingServerWindow &startRecording(ServerRig &rig) {
    rig.makeWindow = [] { return new RecordingServerWindow; };
    return static_cast<RecordingServerWindow &>(rig.start());
}

} // namespace orvessa::test
