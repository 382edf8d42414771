#pragma once
// The module monitor (dialog 3000): a modeless window, at most one, that lists the running
// Event Control Language modules and shows the selected one's state, file, running timers and
// counters and, with tracing on, its lines as they run. The interpreter calls it while it is
// open: every line a traced module passes (comments aside), and every step of a traced or
// suspended module. The trace delay is a plain pause of the server's one thread after each
// traced line: a debugging aid that stops ports, commands and other modules alike.
#include "platform/ui/dialog.h"

#include <string>

namespace orvessa {

class Script;
class ScriptList;

namespace ui {
class ListBox;
class UpDown;
} // namespace ui

class ScriptMonitoring : public ui::Dialog {
    Q_OBJECT
public:
    static constexpr int kResourceId = 3000;
    enum Control {
        ID_STATE = 3003,
        ID_MODULES = 3004,
        ID_TRACE = 3005,
        ID_TIMERS = 3006,
        ID_COUNTERS = 3007,
        ID_FILE = 3008,
        ID_TRACE_ON = 3002,
        ID_DELAY = 114,
        ID_TERMINATE = 110,
        ID_SUSPEND = 101,
        ID_CLOSE = 1,
    };
    // Posted by a module being destroyed.
    static constexpr int CM_REFRESH = 3024;
    static constexpr int kMaxDelay = 3000;
    static constexpr int kDelayStep = 5;
    static constexpr int kDefaultDelay = 10;
    static constexpr std::size_t kNameLength = 30;
    static const ui::DialogResource &Resource();

    ScriptMonitoring(QWidget *parent, ScriptList &modules);
    ~ScriptMonitoring() override;

    // The open monitor, or nullptr.
    static ScriptMonitoring *Current();
    // Opens the monitor unless one is open; answers the open one.
    static ScriptMonitoring *Open(QWidget *parent, ScriptList &modules);

    // A line of the module as a pass meets it; nullptr when a step only refreshes the module's
    // display.
    virtual void TraceLine(Script &module, const std::string *line);
    // A module was added to or taken out of the module list.
    virtual void RefreshModules();

    void SelectModule();
    void ToggleTrace();
    void TerminateModule();
    void SuspendResumeModule();
    void Close();

    int TraceDelay() const { return delay_; }
    bool TraceOn() const { return traceOn_; }
    ui::ListBox &Modules() const;
    ui::ListBox &TraceList() const;
    ui::ListBox &Timers() const;
    ui::ListBox &Counters() const;

protected:
    void setupWindow() override;
    void cmOk() override { Close(); }
    void cmCancel() override { Close(); }

private:
    // The selected entry of list 3004, at most 30 characters; empty when none.
    std::string selectedName() const;
    // The first module of that name in list order, resident or not; nullptr when none.
    Script *findModule(const std::string &name) const;
    void fillTraceList(Script &module);
    void showSlots(Script &module);
    void setStaticText(int id, const std::string &text);

    ScriptList &modules_;
    bool traceOn_ = false;
    bool traceListClean_ = true;
    int delay_ = kDefaultDelay;
};

} // namespace orvessa
