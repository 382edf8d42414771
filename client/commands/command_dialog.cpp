/*
 * Runs the shared part of a command dialog: network, APM and point are chosen from the top down,
 * each list filled from the choice above it, and the chosen names are kept in network_, apm_ and
 * point_. UpdateState reads the tables for those names and sets texts and buttons; selection
 * changes, the poll timer and the I/O server's state messages lead to it. A button that sends a
 * command passes TakeAction first, then SendOperatorCommand gets the code and the joined path.
 * setupWindow starts the timers and the state link, and cleanupWindow ends them.
 */
#include "client/commands/command_dialog.h"

#include "client/commands/command_resources.h"
#include "common/dde/dde_stations.h"
#include "common/iodispatch.h"
#include "common/objectpath.h"
#include "custlib/access_frame.h"
#include "platform/ini/ini.h"
#include "platform/ui/message_box.h"

#include <QLabel>
#include <QPushButton>
#include <QTimerEvent>

namespace orvessa::client {

namespace {

constexpr std::size_t RememberedNameBuffer = 60;

// The commander follows the I/O server's state changes alone; the monitoring client polls as well.
bool commanderBuild() { return CurrentStationBuild() == StationBuild::Commander; }

bool startsWithYes(const char *field) { return field && (field[0] == 'Y' || field[0] == 'y'); }

// Every part of a door's or point's path is there.
bool wholePath(const std::string &target) {
    // Scratch space: the fields are parsed only to learn whether each parser succeeds.
    char network[kAtFieldSize] = {}, apm[kAtFieldSize] = {}, point[kAtFieldSize] = {};
    return ParseAtField1(network, target.c_str()) && ParseAtField2(apm, target.c_str()) &&
           ParseAtField3(point, target.c_str());
}

} // namespace

void SendOperatorCommand(const CommandLink &link, std::uint16_t code, const std::string &target, std::int64_t time) {
    if (!link.dispatch || !wholePath(target))
        return;
    // Asked at the moment of sending, so a change of operator while the dialog is open counts;
    // without a callback the user text is empty.
    const std::string user = link.userId ? link.userId() : std::string();
    link.dispatch->SendCommandText(code, target.c_str(), user.c_str(), 1, time, 0);
}

// The comma expression registers the resources before the base constructor receives resourceId.
CommandDialog::CommandDialog(QWidget *parent, int resourceId, std::uint16_t capabilities, CommandLink link)
    : ui::Dialog(parent, (RegisterCommandResources(), resourceId)), link_(std::move(link)),
      capabilities_(capabilities) {
    Respond();
}

// The handlers are virtual and are called only when a notification arrives, so a derived dialog's
// overrides run although the wiring is done in this constructor.
void CommandDialog::Respond() {
    respond(NetworkListId, ui::Notify::SelectionChanged, [this] { OnNetworkChange(SelectionChangedCode); });
    respond(ApmListId, ui::Notify::SelectionChanged, [this] { OnApmChange(SelectionChangedCode); });
    respond(PointListId, ui::Notify::SelectionChanged, [this] { OnPointChange(SelectionChangedCode); });
    respond(PointListId, ui::Notify::DoubleClicked, [this] { OnPointChange(DoubleClickCode); });
    respond(PrimaryButtonId, ui::Notify::Clicked, [this] { CmPrimaryAction(); });
    respond(ToggleButtonId, ui::Notify::Clicked, [this] { CmToggleAction(); });
    respond(ReaderLockButtonId, ui::Notify::Clicked, [this] { CmReaderLock(); });
    respond(ShuntButtonId, ui::Notify::Clicked, [this] { CmShunt(); });
    respond(ScheduleButtonId, ui::Notify::Clicked, [this] { CmSchedule(); });
    respond(DoneButtonId, ui::Notify::Clicked, [this] { closeWindow(ui::IdOk); });
}

void CommandDialog::CreateControls() {
    networkList_ = new TpxBox<ui::ComboBox>(this, NetworkListId, networks_);
    apmList_ = new TpxBox<ui::ComboBox>(this, ApmListId, apms_);
    pointList_ = new TpxBox<ui::ListBox>(this, PointListId, points_);
}

void CommandDialog::setupWindow() {
    // Must come before Refresh, which uses networkList_ without a null check.
    CreateControls();
    ui::Dialog::setupWindow();
    if (!commanderBuild())
        timers_.set(StateTimerId, StateIntervalMs);
    debounce_ = std::make_unique<ActionDebounce>(timers_, ActionDebounce::TimerId, ActionDebounce::IntervalMs);
    Refresh();
    SetDialogHelpProperty(this, CommandHelpProperty, CommandHelpContext);
    stateLink_.Open(this); // the I/O server tells every change of state by the changed object's path
    if (!apmList_)
        return;
    // The order matters: FillApms lists only the chosen network's APMs, so the remembered APM can
    // be looked for only after it. That choice decides the points in turn, hence the second
    // FillPoints.
    SelectRemembered(*networkList_, NetworkKey);
    FillApms();
    FillPoints();
    SelectRemembered(*apmList_, ApmKey);
    FillPoints();
    UpdateState();
}

void CommandDialog::SelectRemembered(ui::ComboBox &box, const char *key) {
    const std::string name = ini::profileString(PrefsSection, key, "", RememberedNameBuffer);
    if (name.empty() || box.SetSelString(QString::fromStdString(name)) == ui::ListError)
        box.SetSelIndex(0);
}

void CommandDialog::Refresh() {
    FillNetworks();
    FillApms();
    FillPoints();
    EnableButtons();
    UpdateState();
}

std::string CommandDialog::SelectedText(const ui::ComboBox *box) const {
    return box ? box->GetSelString().toStdString() : std::string();
}

void CommandDialog::FillNetworks() {
    networkList_->ClearList();
    networkList_->FillAll();
}

// Leaves apm_ as it was; FillPoints reads the new selection, so callers run it next.
void CommandDialog::FillApms() {
    if (!apmList_)
        return;
    apmList_->ClearList();
    network_ = SelectedText(networkList_);
    if (!network_.empty())
        apmList_->FillWhere(pxAPMRecord::Index("Network"), network_.c_str());
}

void CommandDialog::FillPoints() {
    if (!pointList_)
        return;
    pointList_->ClearList();
    network_ = SelectedText(networkList_);
    apm_ = SelectedText(apmList_);
    if (!network_.empty() && !apm_.empty())
        pointList_->FillFieldWhere2(0, pxPointRecord::Index("Network"), network_.c_str(), pxPointRecord::Index("APM"),
                                    apm_.c_str());
    point_ = pointList_->GetSelString().toStdString();
}

// The row serves as key and result: the name goes in, and a successful Find lets the caller read
// the other fields from it.
bool CommandDialog::ReadNetwork(pxNetworkRecord &row) {
    row.SetText("Name", network_);
    return networks_.Find(row);
}

void CommandDialog::ReadPointState() {
    pxPointRecord row;
    row.SetText("Name", point_);
    row.SetText("Network", network_);
    row.SetText("APM", apm_);
    // All three names form the key, since the lookup must match the point within its network and
    // APM. A field of "11" gives state code 11; text that does not start with a number gives 0.
    const bool found = points_.Find(row);
    shunted_ = found && startsWithYes(row.Text("Shunted"));
    stateCode_ = found ? static_cast<std::uint16_t>(std::strtoul(row.Text("Current State"), nullptr, 10)) : 0;
    // Cleared first, so without the capability, or with no door row, the button offers to lock.
    readerLocked_ = false;
    if (capabilities_ & CanReaderLock) {
        pxAccessPointRecord door;
        door.SetText("Name", point_);
        door.SetText("Network", network_);
        door.SetText("APM", apm_);
        readerLocked_ = doors_.Find(door) && startsWithYes(door.Text("Locked"));
    }
    SetText(ReaderLockButtonId, readerLocked_ ? "&Unlock Reader" : "&Lock Reader");
    SetText(ShuntButtonId, shunted_ ? "Canc&el Shunt" : "Shu&nt");
}

// Answers true only when it got as far as reading the point. The names are taken from the controls
// again on each call, because the timer and state messages come here without a selection change.
bool CommandDialog::UpdateState() {
    network_ = SelectedText(networkList_);
    apm_ = SelectedText(apmList_);
    point_ = pointList_ ? pointList_->GetSelString().toStdString() : std::string();
    if (!pointList_ || pointList_->GetCount() == 0 || network_.empty() || apm_.empty() || point_.empty()) {
        SetText(NetworkStatusId, "");
        SetText(PointStatusId, "");
        EnableButtons();
        return false;
    }
    pxNetworkRecord network;
    if (!ReadNetwork(network))
        return false;
    if (std::string(network.Text("In Use")) != "Y") {
        SetText(NetworkStatusId, "Disconnected");
        SetText(PointStatusId, "Disconnected");
        // No state is read for a network that is not in use, so the code of an earlier point must
        // not linger.
        stateCode_ = 0;
        EnableButtons();
        return false;
    }
    SetText(NetworkStatusId, network.Text("Type"));
    ReadPointState();
    EnableButtons();
    return true;
}

// Without a privilege callback the mask is 0 and the answer is no. A mask of 0x0018 has the 0x0008
// bit and passes; 0x0010 does not.
bool CommandDialog::MayAct() const {
    const std::int32_t mask = link_.privilegeMask ? link_.privilegeMask() : 0;
    return (static_cast<std::uint32_t>(mask) & PrivActions) != 0;
}

bool CommandDialog::ApmExists() {
    pxAPMRecord row;
    row.SetText("Name", apm_);
    row.SetText("Network", network_);
    return apms_.Find(row);
}

// The privilege and all three names are needed for every button here, then the capability bit of
// its own. With capabilities_ 5 (1 + 4) the primary and reader lock buttons can go on while toggle
// and shunt stay off; schedule needs no bit.
void CommandDialog::EnableButtons() {
    const bool on = MayAct() && !network_.empty() && !apm_.empty() && !point_.empty();
    EnableControl(PrimaryButtonId, on && (capabilities_ & CanPrimary));
    EnableControl(ToggleButtonId, on && (capabilities_ & CanToggle));
    EnableControl(ShuntButtonId, on && (capabilities_ & CanShunt));
    EnableControl(ScheduleButtonId, on);
    EnableControl(ReaderLockButtonId, on && (capabilities_ & CanReaderLock) && ApmExists());
}

void CommandDialog::OnNetworkChange(int code) {
    if (code != SelectionChangedCode)
        return;
    FillApms();
    FillPoints();
    UpdateState();
}

void CommandDialog::OnApmChange(int code) {
    if (code != SelectionChangedCode)
        return;
    FillPoints();
    UpdateState();
}

// Another point may take an action at once, whatever the debounce says.
void CommandDialog::OnPointChange(int code) {
    if (code == SelectionChangedCode) {
        UpdateState();
        if (debounce_)
            debounce_->Reset();
    } else if (code == DoubleClickCode && MayAct()) {
        // A double click does not go through a button that EnableButtons could switch off, which
        // is why the privilege is asked above.
        CmSchedule();
    }
}

// Checks and locks in one step, so callers send only after a true. There is no debounce before
// setupWindow or after cleanupWindow, and the refusal is then silent. With the 1500 ms timer, an
// action taken 1400 ms after a tick blocks the next for about 100 ms.
bool CommandDialog::TakeAction() {
    if (!debounce_ || !debounce_->IsReady())
        return false;
    debounce_->Lock();
    return true;
}

void CommandDialog::CmPrimaryAction() {
    if (TakeAction())
        Send(third_.code);
}

// With the pairs of this class a true flag sends 2 and a false one 1; a derived UpdateState that
// changes the button's caption has to set the flag with it.
void CommandDialog::CmToggleAction() {
    if (TakeAction())
        Send(toggleSendsFirst_ ? first_.code : second_.code);
}

// Locked before the question: after a No the next press waits for the debounce as well.
void CommandDialog::CmReaderLock() {
    if (!TakeAction())
        return;
    // Copied because a state refresh while the question is open could change readerLocked_; the
    // code sent must match the question that was answered.
    const bool unlock = readerLocked_;
    const char *question = unlock ? "Are you sure you want to let all valid cards in?"
                                  : "Are you sure you want to Lock the reader and only have Master Cards valid?";
    const char *caption = unlock ? "Unlocking Reader" : "Locking Reader";
    if (ui::messageBox(this, question, caption, ui::BoxYesNo | ui::BoxIconQuestion) == ui::AnswerYes)
        Send(unlock ? CodeUnlock : CodeLock);
}

// Follows the caption ReadPointState set from the same flag: a shunted point is sent 8 to cancel
// the shunt, another one 9.
void CommandDialog::CmShunt() {
    if (TakeAction())
        Send(shunted_ ? CodeArm : CodeDisarm);
}

// Does nothing in the base; the door dialog overrides it to open a schedule.
void CommandDialog::CmSchedule() {}

// Names N, A and P give N@A@P. The names are not checked here; SendOperatorCommand refuses a path
// with a part missing.
std::string CommandDialog::TargetPath() const {
    nstring path;
    JoinAtFields(path, network_.c_str(), apm_.c_str(), point_.c_str());
    return path.Text();
}

void CommandDialog::OnStateChange(const std::string &path) {
    if (path == TargetPath())
        UpdateState();
}

// Only a state message is used up here. The rest must reach the base, since Qt delivers timer
// events to timerEvent from its own event handling.
bool CommandDialog::event(QEvent *event) {
    if (StateChangeLink::Take(event, [this](const std::string &text) { OnStateChange(text); }))
        return true;
    return ui::Dialog::event(event);
}

void CommandDialog::timerEvent(QTimerEvent *event) {
    // Qt's timer number differs from the dialog's ids, so the table translates it back before the
    // cases compare.
    switch (timers_.idFor(event->timerId())) {
    case StateTimerId: UpdateState(); break;
    case ActionDebounce::TimerId:
        if (debounce_)
            debounce_->Reset();
        break;
    default: ui::Dialog::timerEvent(event); break;
    }
}

// Written from the kept names rather than the controls; setupWindow offers them again through
// SelectRemembered the next time.
void CommandDialog::SaveNames() {
    ini::writeProfileString(PrefsSection, NetworkKey, network_);
    ini::writeProfileString(PrefsSection, ApmKey, apm_);
}

// "&Done", Escape and the close box all come here. The commander's dialog leaves the I/O
// server's item first: the server holds no link of a dialog that is closing.
bool CommandDialog::canClose() {
    if (commanderBuild())
        stateLink_.Drop();
    timers_.kill(StateTimerId);
    SaveNames();
    SetDialogHelpProperty(this, CommandHelpProperty, 0);
    return true;
}

// Repeats the help and timer steps of canClose and drops the link in both builds. Resetting the
// debounce kills its timer while timers_ still exists. The hold goes last, so a second command
// dialog stays locked out until the timers and the link are gone.
void CommandDialog::cleanupWindow() {
    SetDialogHelpProperty(this, CommandHelpProperty, 0);
    timers_.kill(StateTimerId);
    debounce_.reset();
    stateLink_.Drop();
    hold_.Release();
}

// Tries a label first, then a button; an id that is neither is passed over, so the shared code can
// serve layouts that lack a control.
void CommandDialog::SetText(int id, const std::string &text) {
    if (auto *label = control<QLabel>(id))
        label->setText(QString::fromStdString(text));
    else if (auto *button = control<QPushButton>(id))
        button->setText(QString::fromStdString(text));
}

void CommandDialog::EnableControl(int id, bool on) {
    if (QWidget *w = control(id))
        w->setEnabled(on);
}

} // namespace orvessa::client
