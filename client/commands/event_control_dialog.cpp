/*
 * Lists the script modules and the running ones among them, and lets an operator run, terminate or
 * edit a module. Run and Terminate both go through Send, which checks the rights of the operator
 * now logged on before it passes the command to the I/O server. They leave the lists alone; a
 * state change event reaches OnStateChange, which reads the running list again and then sets the
 * buttons. A named lock, taken in the constructor and released on closing, is what
 * OpenEventControlDialog looks for to keep a second dialog from opening.
 */
#include "client/commands/event_control_dialog.h"

#include "client/shell/client_ids.h"
#include "client/shell/privileges.h"
#include "common/iodispatch.h"
#include "custlib/access_frame.h"
#include "custlib/command_guard.h"
#include "custlib/module_editor.h"
#include "platform/paths/paths.h"
#include "platform/ui/message_box.h"

#include <QPushButton>
#include <cstdio>
#include <mutex>

namespace orvessa::client {

namespace {

using ui::ControlKind;
using ui::IdNone;

constexpr int ModuleNameSize = 129;     // the name sent: at most 128 characters
// Also the buffer size for the selected name in EditModule, which leaves 30 characters and the
// closing zero.
constexpr int EditedNameSize = 31;      // the key of a "script" row
constexpr int ListWidth = 260, ListHeight = 150;
constexpr const char *HelpProperty = "BravocHelp";
// The I/O server's own notice that nothing of the modules changed.
constexpr const char *NoModuleChange = "eclmodule@@";

void registerResource() {
    static std::once_flag once;
    std::call_once(once, [] {
        ui::registerDialogResource({EventControlDialogId,
                                    "Event Control Modules",
                                    {
                                        {IdNone, ControlKind::Label, "Event Control Modules:"},
                                        {ModuleListId, ControlKind::ListBox, "", ui::StyleNone, 0, ListWidth, ListHeight},
                                        {RunModuleId, ControlKind::PushButton, "Run"},
                                        {EditModuleId, ControlKind::PushButton, "Edit"},
                                        {IdNone, ControlKind::Label, "Modules Currently Running:"},
                                        {RunningListId, ControlKind::ListBox, "", ui::StyleNone, 0, ListWidth, ListHeight},
                                        {TerminateModuleId, ControlKind::PushButton, "Terminate Module"},
                                        {ui::IdOk, ControlKind::DefaultButton, "OK"},
                                    }});
    });
}

} // namespace

EventControlDialog::EventControlDialog(QWidget *parent, CommandLink link)
    : ui::Dialog(parent, (registerResource(), EventControlDialogId)), link_(std::move(link)) {
    modules_ = new TpxBox<ui::ListBox>(this, ModuleListId, scripts_);
    running_ = new TpxBox<ui::ListBox>(this, RunningListId, scripts_);
    for (int list : {ModuleListId, RunningListId}) {
        respond(list, ui::Notify::SelectionChanged, [this] { UpdateButtons(); });
        respond(list, ui::Notify::DoubleClicked, [this] { EditModule(); });
    }
    respond(RunModuleId, ui::Notify::Clicked, [this] { RunModule(); });
    respond(EditModuleId, ui::Notify::Clicked, [this] { EditModule(); });
    respond(TerminateModuleId, ui::Notify::Clicked, [this] { TerminateModule(); });
    // Taken as early as construction, so the name is present before the window is created. A
    // failure is only reported on stderr, and the dialog opens all the same.
    if (lock_.acquire(EventControlLockName) == ipc::InstanceLock::Result::Failed)
        std::fprintf(stderr, "orvessa: cannot take the lock \"%s\": %s\n", EventControlLockName,
                     lock_.lastError().text.c_str());
}

void EventControlDialog::setupWindow() {
    ui::Dialog::setupWindow();
    modules_->ClearList();
    modules_->FillAll();
    modules_->SetSelIndex(ui::ListError); // nothing is chosen until the operator chooses
    FillRunning();
    running_->SetSelIndex(ui::ListError);
    stateLink_.Open(this); // the I/O server tells of every module that starts or ends by "eclmodule"
    // Comes after both selections are cleared, so Run, Edit and Terminate start out disabled.
    UpdateButtons();
}

// Clearing first keeps a second call, from RefreshRunning, from adding the running modules twice.
void EventControlDialog::FillRunning() {
    running_->ClearList();
    running_->FillFieldWhere(pxScriptRecord::Index("Name"), pxScriptRecord::Index("Resident"), "Y");
}

// The buffer size counts the closing zero: 129 leaves room for 128 characters. Shrinking to the
// answered length drops the zero padding, which would otherwise become part of the name sent or
// looked up.
std::string EventControlDialog::Selected(const ui::ListBox *list, int size) {
    std::string text(static_cast<std::size_t>(size), '\0');
    const int length = list->GetSelString(text.data(), size);
    text.resize(length > 0 ? static_cast<std::size_t>(length) : 0);
    return text;
}

// A selection counts from two characters on.
void EventControlDialog::UpdateButtons() {
    // A selected "A" leaves the buttons disabled, "AB" enables them.
    const auto chosen = [](const ui::ListBox *list) { return list->GetSelString().size() >= 2; };
    const bool module = chosen(modules_);
    for (int id : {RunModuleId, EditModuleId})
        if (QWidget *button = control(id))
            button->setEnabled(module);
    if (QWidget *button = control(TerminateModuleId))
        button->setEnabled(chosen(running_));
}

// The dialog outlives a logoff or a change of operator: the operator at the station now must
// hold the rights of the menu command.
bool EventControlDialog::MayAct() const {
    // A missing mask callback counts as no rights and a missing user callback as logged off. Both
    // the logon and the menu command's own rule must hold.
    CommandState state;
    state.mask = link_.privilegeMask ? link_.privilegeMask() : 0;
    state.loggedOn = link_.userId && !link_.userId().empty();
    return state.loggedOn && CommandEnabled(CmEventControlId, state);
}

void EventControlDialog::Send(std::uint16_t code, const std::string &module) {
    if (!link_.dispatch || module.empty())
        return;
    // This check also covers the call of link_.userId() below: MayAct answers true only if that
    // callback is set and names a user. Moving the send ahead of it would lose both protections.
    if (!MayAct()) {
        std::fprintf(stderr, "orvessa: module \"%s\" not sent: the operator now at the station may not\n",
                     module.c_str());
        return;
    }
    link_.dispatch->SendCommandText(code, link_.userId().c_str(), module.c_str(), 1, 0, 0);
}

void EventControlDialog::RunModule() { Send(CodeModule, Selected(modules_, ModuleNameSize)); }

// The lists stay as they are: they follow the server's state change.
void EventControlDialog::TerminateModule() {
    if (ui::messageBox(this, "Are you sure you want to terminate this Module?", "Warning", ui::BoxYesNo) !=
        ui::AnswerYes)
        return;
    // The name is read after the question is answered. If the selection has gone by then the name
    // is empty, and Send does nothing.
    Send(CodeKillModule, Selected(running_, ModuleNameSize));
}

// The editor gets the module's file under the module folder as one argument; no shell reads it.
void EventControlDialog::EditModule() {
    const std::string name = Selected(modules_, EditedNameSize);
    if (name.empty())
        return;
    pxScriptRecord row;
    row.SetText("Name", name);
    std::string path;
    // With no row, or a row without a file, the path stays empty and the editor is still started
    // with that empty path. The first character is tested so that the bare module folder is not
    // handed over as if it were a file.
    if (scripts_.Find(row) && row.Text("File")[0] != '\0')
        path = paths::hostPath(paths::joinPath(ModuleDir(), row.Text("File")));
    if (const int error = StartModuleEditor(path); error != 0)
        std::fprintf(stderr, "orvessa: the module editor \"%s\" did not start (error %d)\n",
                     ModuleEditorProgram().c_str(), error);
}

void EventControlDialog::RefreshRunning() {
    const std::string remembered = Selected(running_, ModuleNameSize);
    FillRunning();
    running_->SetSelIndex(ui::ListError);
    if (!remembered.empty())
        running_->SetSelString(QString::fromStdString(remembered));
}

// Any text but the one notice causes a refresh, whichever module it concerns. The list of
// available modules is not read again; setupWindow alone fills it.
void EventControlDialog::OnStateChange(const std::string &text) {
    if (text == NoModuleChange)
        return;
    RefreshRunning();
    // The selected module may have ended, so Terminate has to be judged again by the refilled
    // list.
    UpdateButtons();
}

bool EventControlDialog::event(QEvent *event) {
    if (StateChangeLink::Take(event, [this](const std::string &text) { OnStateChange(text); }))
        return true;
    return ui::Dialog::event(event);
}

bool EventControlDialog::canClose() {
    // Released when the close is granted and not at destruction, since the object still waits for
    // deleteLater. The dialog can thus be opened again straight away.
    lock_.release();
    SetDialogHelpProperty(this, HelpProperty, 0);
    stateLink_.Drop();
    return true;
}

// Closed another way than through canClose (the window that owns it going).
void EventControlDialog::cleanupWindow() {
    lock_.release();
    stateLink_.Drop();
}

EventControlDialog *OpenEventControlDialog(QWidget *parent, const CommandLink &link) {
    if (IsNamedSemaphorePresent(EventControlLockName))
        return nullptr;
    auto *dialog = new EventControlDialog(parent, link);
    // The signal comes from the dialog itself, so deletion is put off to the event loop instead of
    // happening inside its own call. A caller must not use the returned pointer once the dialog
    // has closed.
    QObject::connect(dialog, &ui::Dialog::closedWith, dialog, &QObject::deleteLater);
    dialog->create();
    return dialog;
}

} // namespace orvessa::client
