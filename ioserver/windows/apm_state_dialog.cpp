/*
 * Opens a modal dialog on one APM, fills it once from the database rows and the live points, and
 * turns button clicks into calls on the APM. Show picks the class, setupWindow finds the row and
 * has fillPoints build the lists, and clicks pass through runHandler, which looks the APM up anew
 * each time. The dialog holds only a weak handle, because the APM can vanish while a question is
 * on screen. A handler must therefore ask Apm() or confirmed() after every question before it uses
 * its reference again.
 */
#include "ioserver/windows/apm_state_dialog.h"

#include "ioserver/windows/elevator_state_dialog.h"
#include "ioserver/points/access_point.h"
#include "ioserver/panels/apm4420e.h"
#include "ioserver/points/elevator.h"
#include "ioserver/networks/network.h"
#include "ioserver/panels/panel_rows.h"
#include "ioserver/schedules/schedule_rows.h"
#include "platform/ui/list_controls.h"
#include "platform/ui/message_box.h"

#include <QCheckBox>
#include <QLabel>
#include <QPointer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace orvessa {

namespace {

using ui::ControlKind;
using ui::IdNone;
using D = ApmPropertiesDialog;

// The dialogs open now, so that an APM going away can close its own.
std::vector<ApmPropertiesDialog *> &openDialogs() {
    // A static inside the function is built on first use, so the list exists before the first
    // dialog enters itself.
    static std::vector<ApmPropertiesDialog *> dialogs;
    return dialogs;
}

std::vector<ui::ControlDef> stateControls(bool restarts) {
    std::vector<ui::ControlDef> c = {
        {IdNone, ControlKind::Label, "APM:"},
        {D::ID_NAME, ControlKind::Text, "Text14", ui::StyleBeside, D::kNameLength, 200},
        {IdNone, ControlKind::Label, "Type:"},
        {D::ID_TYPE, ControlKind::Text, "Text15", ui::StyleBeside, 0, 200},
        {IdNone, ControlKind::Label, "Address:"},
        {D::ID_ADDRESS, ControlKind::Text, "Text16", ui::StyleBeside, 0, 200},
        {IdNone, ControlKind::Label, "Input Points:"},
        {D::ID_INPUTS, ControlKind::ListBox, "", ui::StyleNone, 0, 300, 100},
        {IdNone, ControlKind::Label, "Access Points:"},
        {D::ID_DOORS, ControlKind::ListBox, "", ui::StyleNone, 0, 300, 50},
        {IdNone, ControlKind::Label, "Output Points:"},
        {D::ID_OUTPUTS, ControlKind::ListBox, "", ui::StyleNone, 0, 300, 100},
        {D::ID_ENABLED, ControlKind::CheckBox, "APM Enabled"},
        {D::ID_RELOAD_HOLIDAYS, ControlKind::PushButton, "Reload Holidays"},
        {D::ID_RELOAD_SCHEDULES, ControlKind::PushButton, "Reload Time Schedules"},
        {D::ID_RELOAD_CARDS, ControlKind::PushButton, "Reload Cards"},
        {D::ID_RELOAD_ALL, ControlKind::PushButton, "Reload All"},
    };
    // The restart buttons go in between the reloads and OK, so OK stays last in both layouts.
    if (restarts) {
        c.push_back({D::ID_WARM_RESTART, ControlKind::PushButton, "Warm Restart"});
        c.push_back({D::ID_COLD_RESTART, ControlKind::PushButton, "Cold Restart"});
        c.push_back({D::ID_INITIALIZE, ControlKind::PushButton, "Initialize APM"});
    }
    c.push_back({ui::IdOk, ControlKind::DefaultButton, "OK"});
    return c;
}

// The trailing spaces set off the state word the caller adds: point 3 named "Lobby" gives "3
// Lobby    " and then, for example, "Unknown".
std::string numbered(int number, const std::string &name) { return std::to_string(number) + "   " + name + "    "; }

} // namespace

// --- the shared part

ApmPropertiesDialog::ApmPropertiesDialog(QWidget *parent, IOApm &apm, const ui::DialogResource &resource)
    : ui::Dialog(parent, resource), apm_(apm.Handle()) {
    openDialogs().push_back(this);
    // CmApmEnabled takes no APM, yet it still goes through runHandler, whose check is what lets it
    // dereference Apm() without a test of its own.
    respond(ID_ENABLED, ui::Notify::Clicked, [this] { runHandler([this](IOApm &) { CmApmEnabled(); }); });
}

// Leaving the list here keeps CloseDialogsOf from reaching a deleted dialog.
ApmPropertiesDialog::~ApmPropertiesDialog() { std::erase(openDialogs(), this); }

IOApm *ApmPropertiesDialog::Apm() const {
    // There are two ways to be gone: the handle has expired, or it still exists but holds a null
    // pointer. Both answer nullptr. The pointer returned keeps nothing alive, so don't store it
    // across a question.
    const std::shared_ptr<IOApm *> apm = apm_.lock();
    return apm ? *apm : nullptr;
}

ApmPropertiesDialog *ApmPropertiesDialog::Show(QWidget *parent, IOApm &apm, ApmDialog kind) {
    ApmPropertiesDialog *dialog = nullptr;
    // The elevator test comes first, so an elevator gets its own dialog whatever kind was asked
    // for.
    if (auto *elevator = dynamic_cast<IOElevator *>(&apm))
        dialog = new ApmIOElevatorDialog(parent, *elevator);
    else if (kind == ApmDialog::Model4420p)
        dialog = new Apm4420pDialog(parent, apm);
    else if (kind == ApmDialog::Model4420k)
        dialog = new Apm4420kDialog(parent, apm);
    else
        dialog = new ApmStateDialog(parent, apm);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The dialog deletes itself on close, which may happen before openModal returns. The QPointer
    // turns null in that case, so deleteLater is called only on a dialog that still exists.
    QPointer<ApmPropertiesDialog> open(dialog);
    if (!dialog->openModal()) {
        if (open)
            open->deleteLater();
        return nullptr;
    }
    return open;
}

void ApmPropertiesDialog::CloseDialogsOf(const IOApm &apm) {
    // Closing takes a dialog out of the list (at its deletion): work on a copy.
    const std::vector<ApmPropertiesDialog *> dialogs = openDialogs();
    for (ApmPropertiesDialog *dialog : dialogs) {
        const std::shared_ptr<IOApm *> watched = dialog->apm_.lock();
        // Dialogs whose APM had already gone are closed along with those of the given one.
        if (!watched || *watched == &apm || *watched == nullptr) {
            // The handle is dropped before anything else, so a handler still waiting on a question
            // finds Apm() null when it resumes.
            dialog->apm_.reset();
            // A dialog inside a handler is only marked, and runHandler closes it later; one that
            // is idle and running closes at once.
            if (dialog->handling_ > 0)
                dialog->closePending_ = true;
            else if (dialog->isRunning())
                dialog->closeWindow(ui::IdCancel);
        }
    }
}

void ApmPropertiesDialog::respondWithApm(int id, void (ApmPropertiesDialog::*handler)(IOApm &)) {
    // The call through the member pointer is still virtual, so a handler named by its base class
    // runs the override of the actual dialog.
    respond(id, ui::Notify::Clicked, [this, handler] { runHandler([this, handler](IOApm &apm) { (this->*handler)(apm); }); });
}

void ApmPropertiesDialog::runHandler(const std::function<void(IOApm &)> &handler) {
    IOApm *apm = Apm();
    if (!apm)
        return;
    // This is a count rather than a flag because handlers can nest while a question is open. The
    // postponed close waits until the outermost one has returned and the count is back to 0.
    ++handling_;
    handler(*apm);
    --handling_;
    if (handling_ == 0 && closePending_ && isRunning()) {
        closePending_ = false;
        closeWindow(ui::IdCancel);
    }
}

void ApmPropertiesDialog::setupWindow() {
    ui::Dialog::setupWindow();
    IOApm *apm = Apm();
    if (!apm)
        return;
    // The row is copied once, here. Later uses such as rowType() see the APM as it was when the
    // dialog opened.
    hasRow_ = FindApmRow(apm->name(), NetworkOf(*apm), row_);
    // Without a row the method ends here, so the point lists stay empty and the check box is never
    // set.
    if (!hasRow_) {
        missingRow();
        return;
    }
    // The box follows the live APM's state, not the "Enabled" field of the row.
    if (apm->enabled())
        control<QCheckBox>(ID_ENABLED)->setChecked(true);
    else
        enableReloads(false);
    control<QLabel>(ID_NAME)->setText(QString::fromStdString(row_.Text("Name")).left(kNameLength));
    control<QLabel>(ID_TYPE)->setText(QString::fromStdString(row_.Text("Type")));
    control<QLabel>(ID_ADDRESS)->setText(QString::fromStdString(row_.Text("Address")));
    fillPoints(*apm);
}

// A question may wait for the operator while the server runs on: Yes counts only when the APM
// is still there.
bool ApmPropertiesDialog::confirmed(const std::string &text, const std::string &caption) {
    return ui::messageBox(this, text, caption, ui::BoxYesNo) == ui::AnswerYes && Apm();
}

void ApmPropertiesDialog::enableReloads(bool on) {
    // The null check passes over any reload button that a dialog's layout does not have.
    for (const int id : {ID_RELOAD_ALL, ID_RELOAD_SCHEDULES, ID_RELOAD_HOLIDAYS, ID_RELOAD_CARDS})
        if (QWidget *button = control(id))
            button->setEnabled(on);
}

bool ApmPropertiesDialog::enabledChecked() const { return control<QCheckBox>(ID_ENABLED)->isChecked(); }

bool ApmPropertiesDialog::changeEnabled(IOApm &apm, const char *from, const char *to) {
    // ChangeApmField takes the new value before the expected old one, the reverse of this method's
    // own order.
    return ChangeApmField(apm.name(), NetworkOf(apm), "Enabled", to, from);
}

void ApmPropertiesDialog::CmWarmRestart(IOApm &apm) {
    if (confirmed("Are you sure?"))
        apm.WarmRestart();
}

void ApmPropertiesDialog::CmColdRestart(IOApm &apm) {
    if (confirmed("Are you sure?"))
        apm.ColdRestart();
}

std::string ApmPropertiesDialog::NetworkOf(const IOApm &apm) {
    return apm.network() ? apm.network()->networkName() : std::string();
}

void ApmPropertiesDialog::debugMark(const char *text) { ServerServices().DebugOutput(text); }

void ApmPropertiesDialog::reloadDoorCards(IOApm &apm) {
    // An empty slot, or one holding some other kind of point, fails the cast and is skipped.
    for (const int door : {IOApm::kFirstDoor, IOApm::kSecondDoor})
        if (auto *point = dynamic_cast<IOAccessPoint *>(apm.PointAt(door)))
            point->ResetCardFlags();
}

// --- dialog 102

const ui::DialogResource &ApmStateDialog::Resource() {
    // The resource is built at the first call and then shared by all dialogs of this class.
    static const ui::DialogResource resource{kResourceId, "APM", stateControls(false)};
    return resource;
}

ApmStateDialog::ApmStateDialog(QWidget *parent, IOApm &apm) : ApmStateDialog(parent, apm, Resource()) {}

ApmStateDialog::ApmStateDialog(QWidget *parent, IOApm &apm, const ui::DialogResource &resource)
    : ApmPropertiesDialog(parent, apm, resource) {
    // These are set up once for the derived dialogs too: on a 4420p, a click on "Reload Cards"
    // ends in Apm4420pDialog::CmReloadCards, which asks first.
    respondWithApm(ID_RELOAD_HOLIDAYS, &ApmStateDialog::CmReloadHolidays);
    respondWithApm(ID_RELOAD_SCHEDULES, &ApmStateDialog::CmReloadTimeSchedules);
    respondWithApm(ID_RELOAD_CARDS, &ApmStateDialog::CmReloadCards);
    respondWithApm(ID_RELOAD_ALL, &ApmStateDialog::CmReloadAll);
}

// Walks every address slot in ascending order, so each list comes out sorted by address. The
// address decides which list a point belongs to; inputs and outputs must also have the matching
// type in their row.
void ApmStateDialog::fillPoints(IOApm &apm) {
    const std::string network = NetworkOf(apm);
    for (int address = 0; address < IOApm::kPointSlots; ++address) {
        const IOPoint *point = apm.PointAt(address);
        if (!point)
            continue;
        pxPointRecord row;
        const bool found = FindPointRow(point->name(), apm.name(), network, row);
        // A point without a row gets an empty type and so drops out of the input and output lists.
        // A door is chosen by address alone and is listed even then.
        const std::string type = found ? row.Text("Type") : "";
        const int state = std::atoi(row.Text("Current State"));
        if ((address == 9 || (address >= 101 && address <= 199)) && type == "Input") {
            pxInputPointRecord input;
            FindInputPointRow(point->name(), apm.name(), network, input);
            // Address 9 lies outside the 101-199 block and is shown under its own number; the
            // others are numbered by the APM.
            const int number = address == 9 ? 9 : apm.InputNumber(address);
            control<ui::ListBox>(ID_INPUTS)->AddString(
                QString::fromStdString(numbered(number, point->name()) + stateWord(state, input, false)));
        } else if (address >= 301 && address <= 368 && type == "Output") {
            std::string line = numbered(apm.OutputNumber(address), point->name());
            if (pxOutputPointRecord output; FindOutputPointRow(point->name(), apm.name(), network, output))
                line += stateWord(state, output, true);
            control<ui::ListBox>(ID_OUTPUTS)->AddString(QString::fromStdString(line));
        } else if (address == IOApm::kFirstDoor || address == IOApm::kSecondDoor) {
            // Subtracting 19 turns address 20 into door 1 and address 21 into door 2.
            std::string line = numbered(address - 19, point->name());
            // The state word needs an access point row; without one the line ends after the name.
            // State 3 reads "Secure", 5 reads "Access" and anything else "Unknown".
            if (AccessPointRowExists(point->name(), apm.name(), network))
                line += state == 3 ? "Secure" : state == 5 ? "Access" : "Unknown";
            control<ui::ListBox>(ID_DOORS)->AddString(QString::fromStdString(line));
        }
    }
}

void ApmStateDialog::missingRow() {
    for (const int id : {ID_NAME, ID_TYPE, ID_ADDRESS})
        control<QLabel>(id)->clear();
}

void ApmStateDialog::CmApmEnabled() {
    IOApm &apm = *Apm();
    // The box already shows the operator's new choice here, so unchecked means a request to
    // disable.
    if (!enabledChecked()) {
        // The row is changed before the APM is told. If it was not "Y", the APM and the reload
        // buttons are left as they are; enabling below works the same way with "N".
        if (!changeEnabled(apm, "Y", "N"))
            return;
        apm.Disable();
        enableReloads(false);
        return;
    }
    if (!changeEnabled(apm, "N", "Y"))
        return;
    apm.Enable();
    enableReloads(true);
}

void ApmStateDialog::CmReloadHolidays(IOApm &apm) {
    // The answer only selects the scope: No does not cancel, it sends the holidays without the
    // global flag.
    const bool global = confirmed("Would you like to load Holidays Globally?", "Holidays");
    // confirmed() gives false both for No and for an APM that has gone, so the two must be told
    // apart here before the reference is used.
    if (!Apm())
        return;
    // The models before the 4420e keep no holidays.
    if (auto *keeper = dynamic_cast<IOApm4420e *>(&apm); keeper && apm.model() >= APM_4420E)
        keeper->SendHolidays(false, global);
}

void ApmStateDialog::loadTimeSchedules(IOApm &apm) {
    // Models 4410 and 4420 have no match here, so for them the button does nothing. Derived
    // dialogs override this with their own model.
    if (rowType() == "4420e")
        apm.ReloadTimeSchedules();
}

void ApmStateDialog::CmReloadTimeSchedules(IOApm &apm) { loadTimeSchedules(apm); }

void ApmStateDialog::CmReloadCards(IOApm &apm) { reloadDoorCards(apm); }

// The schedules go first because they need no question, so the reference is sure to be good for
// them.
void ApmStateDialog::CmReloadAll(IOApm &apm) {
    loadTimeSchedules(apm);
    CmReloadHolidays(apm);
    // The question may have waited for the operator: the APM may be gone since.
    if (IOApm *still = Apm())
        reloadDoorCards(*still);
}

// --- dialogs 1 and 4

const ui::DialogResource &Apm4420pDialog::Resource() {
    static const ui::DialogResource resource{kResourceId, "APM 4420p", stateControls(true)};
    return resource;
}

Apm4420pDialog::Apm4420pDialog(QWidget *parent, IOApm &apm) : Apm4420pDialog(parent, apm, Resource(), "4420p") {}

// Only the pointer to the model name is kept, so callers must pass text that outlives the dialog,
// as the string literals here do.
Apm4420pDialog::Apm4420pDialog(QWidget *parent, IOApm &apm, const ui::DialogResource &resource, const char *model)
    : ApmStateDialog(parent, apm, resource), model_(model) {
    respondWithApm(ID_WARM_RESTART, &ApmPropertiesDialog::CmWarmRestart);
    respondWithApm(ID_COLD_RESTART, &ApmPropertiesDialog::CmColdRestart);
    respondWithApm(ID_INITIALIZE, &Apm4420pDialog::CmInitialize);
}

void Apm4420pDialog::loadTimeSchedules(IOApm &apm) {
    // rowType() returns a std::string, so this compares the characters and not the pointers.
    if (rowType() == model_)
        apm.ReloadTimeSchedules();
}

void Apm4420pDialog::CmReloadCards(IOApm &apm) {
    // A Yes from confirmed() also means the APM is still there, so the reference can be used
    // straight away.
    if (confirmed("Are you sure you want to reload cards?"))
        reloadDoorCards(apm);
}

// Calls reloadDoorCards directly rather than CmReloadCards, which would ask a second time about
// the cards. The holiday question still appears, hence the new look at Apm() after it.
void Apm4420pDialog::CmReloadAll(IOApm &apm) {
    if (!confirmed("Are you sure?"))
        return;
    loadTimeSchedules(apm);
    CmReloadHolidays(apm);
    if (IOApm *still = Apm())
        reloadDoorCards(*still);
}

void Apm4420pDialog::CmInitialize(IOApm &apm) {
    if (!confirmed("Are you sure?"))
        return;
    // Only the 4420p writes the debug marks; the 4420k shares this method but passes another model
    // name.
    const bool trace = std::string(model_) == "4420p";
    if (trace)
        debugMark("Initialize Start\r\n");
    // The flags are stored before the panel is initialised, and the schedules and cards follow it.
    // Unlike CmReloadAll, this method does not call CmReloadHolidays. No question comes after the
    // first, so the APM needs no second check.
    SetApmFlags(apm.name(), NetworkOf(apm), "N", "Y");
    apm.Initialize();
    loadTimeSchedules(apm);
    reloadDoorCards(apm);
    if (trace)
        debugMark("Initialize End\r\n");
}

const ui::DialogResource &Apm4420kDialog::Resource() {
    static const ui::DialogResource resource{kResourceId, "APM 4420K", stateControls(true)};
    return resource;
}

// The 4420k differs from the 4420p only in its resource and in the model name, which decides
// whether schedules are loaded and marks written.
Apm4420kDialog::Apm4420kDialog(QWidget *parent, IOApm &apm) : Apm4420pDialog(parent, apm, Resource(), "4420k") {}

} // namespace orvessa
