#pragma once
// The module monitor's side that the interpreter calls: while a monitor is open, every line a
// traced module passes (comments aside) is handed to it. The monitor dialog itself comes with
// the server's dialogs; until then none is ever open and the trace goes nowhere.
#include <string>

namespace orvessa {

class Script;

class ScriptMonitoring {
public:
    virtual ~ScriptMonitoring() = default;

    // The open monitor, or nullptr.
    static ScriptMonitoring *Current();

    // A line of the module as a pass meets it; nullptr when a step only refreshes the module's
    // display.
    virtual void TraceLine(Script &module, const std::string *line);
    // A module was added to or taken out of the module list.
    virtual void RefreshModules();
};

} // namespace orvessa
