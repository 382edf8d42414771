/*
 * Shows the running modules in a window and lets the user trace, suspend and end them. Open builds
 * the window, setupWindow fills it and publishes it through openMonitor, and from then on Current
 * hands it to the module list and to running passes. Selecting a module switches its trace flag
 * on, which makes its pass call TraceLine; TraceLine switches the flag off again once another name
 * is selected. Close clears the flags and openMonitor first, then stores the settings and closes
 * the window. Modules are looked up by name at each use, as one can end while the window is open.
 */
#include "ioserver/ecl/ecl_monitor.h"

#include "ioserver/ecl/ecl_modules.h"
#include "ioserver/ecl/ecl_script.h"
#include "platform/ini/ini.h"
#include "platform/ui/list_controls.h"
#include "platform/ui/message_box.h"
#include "platform/ui/up_down.h"

#include <QCheckBox>
#include <QLabel>

#include <chrono>
#include <cstdlib>
#include <thread>

namespace orvessa {

namespace {

using ui::ControlKind;
using ui::IdNone;

constexpr const char *kSection = "IOServer";

// monitorOpen is set from construction until Close has finished, openMonitor from setupWindow
// until Close starts shutting down. In the gaps between them a monitor exists but must not be
// called.
ScriptMonitoring *openMonitor = nullptr;
bool monitorOpen = false;

// A name shorter than two characters counts as no selection for the commands that change a
// module.
bool selectable(const std::string &name) { return name.size() >= 2; }

// The number before the two blanks of a timer or counter line.
int slotOf(const QString &line) { return std::atoi(line.toLocal8Bit().constData()); }

// Replaces the line of slot n, or adds one at the end.
void showSlot(ui::ListBox &list, int n, const QString &text) {
    // Lines are found by slot number, not by index, because slots enter the list in the order they
    // first show a value: a counter 7 set some passes before counter 2 stands above it.
    for (int i = 0; i < list.GetCount(); ++i)
        if (slotOf(list.GetString(i)) == n) {
            if (list.GetString(i) != text) {
                list.InsertString(text, i);
                list.DeleteString(i + 1);
            }
            return;
        }
    list.AddString(text);
}

} // namespace

const ui::DialogResource &ScriptMonitoring::Resource() {
    static const ui::DialogResource resource{
        kResourceId,
        "Event Control Language",
        {
            {IdNone, ControlKind::Label, "Currently Executing Modules:"},
            {ID_MODULES, ControlKind::ListBox, "", ui::StyleNone, 0, 240, 90},
            {IdNone, ControlKind::Label, "CurrentState:"},
            {ID_STATE, ControlKind::Text, "", ui::StyleBeside, 31, 120},
            {ID_FILE, ControlKind::Text, "File Name:", ui::StyleNone, 129, 360},
            {IdNone, ControlKind::Label, "Timers:"},
            {ID_TIMERS, ControlKind::ListBox, "", ui::StyleNone, 0, 120, 80},
            {IdNone, ControlKind::Label, "Counters:"},
            {ID_COUNTERS, ControlKind::ListBox, "", ui::StyleNone, 0, 120, 80},
            {ID_TRACE, ControlKind::ListBox, "", ui::StyleNone, 0, 420, 160},
            {ID_TRACE_ON, ControlKind::CheckBox, "T&race On"},
            {IdNone, ControlKind::Label, "Trace Speed (ms):"},
            {ID_DELAY, ControlKind::UpDown},
            {ID_TERMINATE, ControlKind::PushButton, "&Terminate Module"},
            {ID_SUSPEND, ControlKind::PushButton, "&Suspend/Resume Module"},
            {ID_CLOSE, ControlKind::DefaultButton, "&Close"},
        }};
    return resource;
}

ScriptMonitoring::ScriptMonitoring(QWidget *parent, ScriptList &modules)
    : ui::Dialog(parent, Resource()), modules_(modules) {
    delay_ = ini::profileInt(kSection, "Script Delay", kDefaultDelay);
    monitorOpen = true;
    respond(ID_MODULES, ui::Notify::SelectionChanged, &ScriptMonitoring::SelectModule);
    respond(ID_TRACE_ON, ui::Notify::Clicked, &ScriptMonitoring::ToggleTrace);
    respond(ID_DELAY, ui::Notify::Changed, [this] { delay_ = control<ui::UpDown>(ID_DELAY)->GetPosition(); });
    respond(ID_TERMINATE, ui::Notify::Clicked, &ScriptMonitoring::TerminateModule);
    respond(ID_SUSPEND, ui::Notify::Clicked, &ScriptMonitoring::SuspendResumeModule);
    respond(CM_REFRESH, ui::Notify::Clicked, &ScriptMonitoring::RefreshModules);
}

ScriptMonitoring::~ScriptMonitoring() {
    // A monitor destroyed with its parent never ran Close: the modules must not call it.
    if (openMonitor == this) {
        openMonitor = nullptr;
        monitorOpen = false;
    }
}

ScriptMonitoring *ScriptMonitoring::Current() { return openMonitor; }

ScriptMonitoring *ScriptMonitoring::Open(QWidget *parent, ScriptList &modules) {
    // Answers nullptr while a monitor is being built or closed, for then the flag is set but
    // openMonitor is not.
    if (monitorOpen)
        return openMonitor;
    auto *monitor = new ScriptMonitoring(parent, modules);
    monitor->setAttribute(Qt::WA_DeleteOnClose);
    monitor->create();
    return monitor;
}

ui::ListBox &ScriptMonitoring::Modules() const { return *control<ui::ListBox>(ID_MODULES); }
ui::ListBox &ScriptMonitoring::TraceList() const { return *control<ui::ListBox>(ID_TRACE); }
ui::ListBox &ScriptMonitoring::Timers() const { return *control<ui::ListBox>(ID_TIMERS); }
ui::ListBox &ScriptMonitoring::Counters() const { return *control<ui::ListBox>(ID_COUNTERS); }

void ScriptMonitoring::setupWindow() {
    ui::Dialog::setupWindow();
    openMonitor = this;
    auto *upDown = control<ui::UpDown>(ID_DELAY);
    upDown->SetRange(0, kMaxDelay);
    upDown->SetIncrement(kDelayStep);
    if (ini::profileInt(kSection, "Script Trace On", 0) != 0) {
        traceOn_ = true;
        // ToggleTrace reads the box, so it has to be checked first. No module is listed yet, so
        // that call finds no selection and fills in no lines.
        control<QCheckBox>(ID_TRACE_ON)->setChecked(true);
        ToggleTrace();
    }
    for (std::size_t i = 0; i < modules_.Count(); ++i)
        Modules().AddString(QString::fromStdString(modules_.At(i).ModuleName()));
    upDown->SetPosition(delay_);
    traceListClean_ = true;
}

std::string ScriptMonitoring::selectedName() const {
    return Modules().GetSelString().toStdString().substr(0, kNameLength);
}

// ScriptList::FindModule would not do here, as it passes over modules that are not resident.
Script *ScriptMonitoring::findModule(const std::string &name) const {
    for (std::size_t i = 0; i < modules_.Count(); ++i)
        if (modules_.At(i).ModuleName() == name)
            return &modules_.At(i);
    return nullptr;
}

// One empty entry per line of the file and one more, for the lines to take their places.
void ScriptMonitoring::fillTraceList(Script &module) {
    // The flag is set even with tracing off, since TraceLine also keeps the state, file, timers
    // and counters of the selected module up to date.
    module.SetTrace(true);
    TraceList().ClearList();
    // A LineCount() of 3 gives 4 entries, indexes 0 to 3, so a last line without a line end has
    // its place too.
    for (int i = 0; i <= module.LineCount(); ++i)
        TraceList().AddString(QString());
}

void ScriptMonitoring::SelectModule() {
    TraceList().ClearList();
    traceListClean_ = true;
    const std::string name = selectedName();
    if (name.empty())
        return;
    if (Script *module = findModule(name))
        fillTraceList(*module);
}

void ScriptMonitoring::ToggleTrace() {
    TraceList().ClearList();
    traceOn_ = control<QCheckBox>(ID_TRACE_ON)->isChecked();
    if (traceOn_) {
        const std::string name = selectedName();
        if (Script *module = name.empty() ? nullptr : findModule(name))
            fillTraceList(*module);
    }
    traceListClean_ = true;
}

void ScriptMonitoring::TraceLine(Script &module, const std::string *line) {
    // The flag of a module selected earlier is dropped here, on its next call, and not in
    // SelectModule.
    if (module.ModuleName() != selectedName()) {
        module.SetTrace(false);
        return;
    }
    const int number = module.LineNumber();
    if (module.Trace() && traceOn_ && number > 0) {
        ui::ListBox &trace = TraceList();
        const int at = number - 1;
        bool stop = false;
        if (line) {
            const QString text = QString::fromStdString(*line);
            if (at <= trace.GetCount() && (at == trace.GetCount() || trace.GetString(at) != text)) {
                // The line takes the place of the entry there, so the list keeps one entry
                // per line of the file.
                trace.InsertString(text, at);
                if (at + 1 < trace.GetCount())
                    trace.DeleteString(at + 1);
                traceListClean_ = false;
            }
            stop = line->empty();
        }
        // An empty line is shown but neither selected nor waited for. Lines passed over by a false
        // condition or after "return" are selected without the pause, so skipped parts do not slow
        // the server.
        if (!stop && module.SectionActive()) {
            trace.SetSelIndex(at);
            if (!module.Skipping() && !module.Returned() && delay_ != 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(delay_));
        }
    }
    showSlots(module);
    setStaticText(ID_FILE, module.File());
    setStaticText(ID_STATE, module.Suspended() ? "Suspended" : ScriptStateWord(module.State()));
}

// Running timers with their whole seconds left and counters that are not 0; the lines of
// timers that expired and counters back at 0 stay as they were.
void ScriptMonitoring::showSlots(Script &module) {
    ui::ListBox &timers = Timers();
    ui::ListBox &counters = Counters();
    // showSlot may insert and delete lines, so the selection is put back by index afterwards.
    const int timerSelection = timers.GetSelIndex();
    const int counterSelection = counters.GetSelIndex();
    // Seconds come from integer division: 2500 ms shows 2, and below 1000 ms the timer's line is
    // no longer touched.
    for (int n = 1; n <= Script::kSlots; ++n) {
        if (const IOTimer *timer = module.Timer(n))
            if (const std::uint32_t seconds = timer->Remaining() / 1000; seconds != 0)
                showSlot(timers, n, QStringLiteral("%1  %2").arg(n).arg(seconds));
        if (const int value = module.Counter(n); value != 0)
            showSlot(counters, n, QStringLiteral("%1  %2").arg(n).arg(value));
    }
    timers.SetSelIndex(timerSelection);
    counters.SetSelIndex(counterSelection);
}

void ScriptMonitoring::setStaticText(int id, const std::string &text) {
    auto *label = control<QLabel>(id);
    const QString shown = QString::fromStdString(text);
    if (label->text() != shown)
        label->setText(shown);
}

void ScriptMonitoring::RefreshModules() {
    // Read before the list is cleared, since the name comes from the list's own selection.
    const std::string name = selectedName();
    Modules().ClearList();
    for (std::size_t i = 0; i < modules_.Count(); ++i)
        Modules().AddString(QString::fromStdString(modules_.At(i).ModuleName()));
    if (!selectable(name) || Modules().FindExactString(QString::fromStdString(name)) < 0) {
        if (!traceListClean_)
            TraceList().ClearList();
        traceListClean_ = true;
        Timers().ClearList();
        Counters().ClearList();
    }
    if (Modules().GetCount() == 0) {
        setStaticText(ID_FILE, {});
        setStaticText(ID_STATE, {});
    }
}

void ScriptMonitoring::TerminateModule() {
    const std::string name = selectedName();
    if (!selectable(name))
        return;
    if (ui::messageBox(this, "Are you sure you want to terminate this Module?", "Warning", ui::BoxYesNo) !=
        ui::AnswerYes)
        return;
    // The name, not a pointer, is carried across the question, so a module that ended while it was
    // open would simply not be found.
    modules_.Kill(name);
    RefreshModules();
}

void ScriptMonitoring::SuspendResumeModule() {
    const std::string name = selectedName();
    if (!selectable(name))
        return;
    if (Script *module = findModule(name))
        module->SetSuspended(!module->Suspended());
}

void ScriptMonitoring::Close() {
    for (std::size_t i = 0; i < modules_.Count(); ++i)
        modules_.At(i).SetTrace(false);
    // Cleared before the window closes, so that no module's call reaches a monitor that is going
    // away.
    openMonitor = nullptr;
    ini::writeProfileString(kSection, "Script Delay", std::to_string(delay_));
    ini::writeProfileString(kSection, "Script Trace On",
                            control<QCheckBox>(ID_TRACE_ON)->isChecked() ? "1" : "0");
    closeWindow(ui::IdOk);
    // Reset last, so that an Open during closeWindow does not build a second window.
    monitorOpen = false;
}

} // namespace orvessa
