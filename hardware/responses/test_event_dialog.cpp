/*
 * Lets the user choose a network, an APM, a point and an event kind, and offers the resulting
 * event to the stations as the text of a DDE item. Each choice refills what depends on it:
 * networks lead to APMs, APMs to points, and a point to the kinds it offers and the response its
 * row names. The event being built lives in a TestEventRun shared by the dialogs of one program
 * run, as do the result of the station check and the permission to test. The handlers write their
 * choice into that event before the next list is filled, since the fills read the event and not
 * the boxes.
 */
#include "hardware/responses/test_event_dialog.h"

#include "common/dde/dde_conversation.h"
#include "common/dde/dde_server.h"
#include "common/names.h"
#include "common/timedate.h"
#include "dbshell/shell/data_window.h"
#include "dbshell/dialogs/dialog_help.h"
#include "hardware/responses/test_event_service.h"
#include "platform/ui/message_box.h"
#include "platform/ui/window.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

#include <cstdio>
#include <mutex>

namespace orvessa {

namespace {

using ui::ControlKind;
using ui::IdNone;

constexpr char Separator = '\r';
constexpr int NameLimit = 32; // the network box's buffer: 31 characters
// Point names are cut to this many characters before they are looked up and sent.
constexpr std::size_t PointNameSize = 30;
constexpr const char *SystemResponse = "<System>";
constexpr const char *StationTopic = "Operator";

// CmTest does not close the dialog, so several events can be sent one after another.
ui::DialogResource testEventDialog() {
    return {kTestEventDialog,
            "Test Event",
            {
                {3040, ControlKind::Label, "&Network"},
                {TrigSimDialog::NetworkId, ControlKind::DropDownList, "", ui::StyleNone, NameLimit - 1, 200},
                {3041, ControlKind::Label, "&APM"},
                {TrigSimDialog::ApmId, ControlKind::DropDownList, "", ui::StyleNone, 0, 200},
                {3042, ControlKind::Label, "Door \\ &Point"},
                {TrigSimDialog::PointId, ControlKind::DropDownList, "", ui::StyleNone, 0, 200},
                {TrigSimDialog::StateGroupId, ControlKind::GroupBox, "State:"},
                {TrigSimDialog::OpenId, ControlKind::RadioButton, "&Open"},
                {TrigSimDialog::ClosedId, ControlKind::RadioButton, "&Closed"},
                {TrigSimDialog::CommandedId, ControlKind::RadioButton, "Co&mmanded"},
                {TrigSimDialog::ValidId, ControlKind::RadioButton, "&Valid Access"},
                {TrigSimDialog::InvalidId, ControlKind::RadioButton, "&Invalid Access"},
                {TrigSimDialog::DuressId, ControlKind::RadioButton, "D&uress"},
                {TrigSimDialog::AjarId, ControlKind::RadioButton, "Door A&jar"},
                {TrigSimDialog::SystemId, ControlKind::RadioButton, "&System"},
                {IdNone, ControlKind::EndGroup},
                {3043, ControlKind::Label, "Event Response"},
                {TrigSimDialog::ResponseId, ControlKind::Text, "", ui::StyleFramed, NameLimit - 1, 200},
                {TrigSimDialog::TestId, ControlKind::PushButton, "&Test"},
                {ui::IdOk, ControlKind::DefaultButton, "&OK"},
            }};
}

void registerResources() {
    static std::once_flag once;
    std::call_once(once, [] { ui::registerDialogResource(testEventDialog()); });
}

// An event kind: its button, its code, and the field of the door, input and output row that
// names its response (NotOffered: not offered for that kind; System: "<System>").
constexpr int NotOffered = -1, System = -2;
struct EventKind {
    int id;
    int code;
    int door, input, output;
};

using Door = pxAccessPointRecord;
using Input = pxInputPointRecord;
using Output = pxOutputPointRecord;
// An output has a single response field, so Open and Closed both show its "Command Exception" and
// differ only in the code sent. A door offers neither of them, and "System" is offered for all
// three kinds of point.
constexpr EventKind kEventKinds[] = {
    {TrigSimDialog::OpenId, 2, NotOffered, Input::Index("Open Exception"), Output::Index("Command Exception")},
    {TrigSimDialog::ClosedId, 1, NotOffered, Input::Index("Closed Exception"), Output::Index("Command Exception")},
    {TrigSimDialog::CommandedId, 5, Door::Index("Command Exception"), NotOffered, NotOffered},
    {TrigSimDialog::ValidId, 2048, Door::Index("Valid Access Exception"), NotOffered, NotOffered},
    {TrigSimDialog::InvalidId, 2056, Door::Index("InValid Access Exception"), NotOffered, NotOffered},
    {TrigSimDialog::DuressId, 2049, Door::Index("Duress Exception"), NotOffered, NotOffered},
    {TrigSimDialog::AjarId, 4, Door::Index("Door Ajar Exception"), NotOffered, NotOffered},
    {TrigSimDialog::SystemId, 269, System, System, System},
};

const EventKind *eventKind(int id) {
    for (const EventKind &kind : kEventKinds)
        if (kind.id == id)
            return &kind;
    return nullptr;
}

// The run's state hangs on the program's main window, so it goes with the program run.
class TestEventRunHolder : public QObject {
public:
    using QObject::QObject;
    TestEventRun run;
};

} // namespace

// Seven fields in fixed order: response, place, event code, time, point kind, card and text. The
// place is one field joined by "@", such as "N1@A1@P1". The time is read here, so it is the moment
// of the test and not of the choice.
void TriggerMsg::Format(std::string &out) const {
    out = response + Separator + network + "@" + apm + "@" + point + Separator + std::to_string(eventCode) +
          Separator + std::to_string(static_cast<long long>(timedate::ClockNow())) + Separator +
          std::to_string(pointKind) + Separator + card + Separator + text;
}

// Finds the run's state under the main window, or creates it there at the first call. As a child
// of the window the holder is deleted with it, so a reference must not be kept beyond the window's
// life. Without a main window a static state is used instead, and nothing is carried over from it
// once a window exists.
TestEventRun &ProgramTestEventRun() {
    static TestEventRun withoutWindow;
    DataWindow *window = ProgramMainWindow();
    if (!window)
        return withoutWindow;
    constexpr const char *Name = "orvessa-test-event-run";
    // The holder class has no Q_OBJECT, so its meta-object is that of QObject and the name alone
    // tells it from the window's other children.
    auto *holder = window->findChild<TestEventRunHolder *>(Name, Qt::FindDirectChildrenOnly);
    if (!holder) {
        holder = new TestEventRunHolder(window);
        holder->setObjectName(Name);
    }
    return holder->run;
}

// ---- the event-kind buttons ----

TrgSimRadButton::TrgSimRadButton(ui::Dialog *dialog, int id, bool door, bool input, bool output)
    : id_(id), button_(dialog->control<QRadioButton>(id)), offered_{door, input, output} {}

// Unchecks the button, enables it if the kind of point offers it, and returns whether it does. The
// kind is used as an index into offered_, so the door, input and output values must follow the
// order of the constructor's flags. Values outside that range, as for no point, count as not
// offered.
bool TrgSimRadButton::SetForKind(int kind) {
    const bool offered = kind >= KindDoor && kind <= KindOutput && offered_[static_cast<std::size_t>(kind)];
    if (button_) {
        // Exclusive buttons cannot be unchecked one by one.
        const bool exclusive = button_->autoExclusive();
        button_->setAutoExclusive(false);
        button_->setChecked(false);
        button_->setAutoExclusive(exclusive);
        button_->setEnabled(offered);
    }
    return offered;
}

// ---- the dialog ----

TrigSimDialog::TrigSimDialog(QWidget *parent) : ui::Dialog(parent, (registerResources(), kTestEventDialog)) {
    networkBox_ = new TpxBox<ui::ComboBox, StringList>(this, NetworkId, NameLimit, networks_);
    apmBox_ = new TpxBox<ui::ComboBox, StringList>(this, ApmId, apms_);
    pointBox_ = new TpxBox<ui::ComboBox, StringList>(this, PointId, points_);
    for (const EventKind &kind : kEventKinds) {
        // Inserting at the front reverses the table's order. UpdateKind does not depend on it,
        // since it picks the lowest id.
        kinds_.insert(kinds_.begin(), TrgSimRadButton(this, kind.id, kind.door != NotOffered,
                                                      kind.input != NotOffered, kind.output != NotOffered));
        respond(kind.id, ui::Notify::Clicked, [this, id = kind.id] { EvKind(id); });
    }
    // Selection changes that come while a list is being filled are ignored in these three
    // handlers; the filling method goes on to the next list itself once its own is complete.
    respond(NetworkId, ui::Notify::SelectionChanged, [this] {
        if (!filling_)
            NetworkChanged();
    });
    respond(ApmId, ui::Notify::SelectionChanged, [this] {
        if (!filling_)
            ApmChanged();
    });
    respond(PointId, ui::Notify::SelectionChanged, [this] {
        if (!filling_)
            PointChanged();
    });
    // Focus on the point list repeats the lookup even when the selection is unchanged, which also
    // puts the state back to the first one offered.
    respond(PointId, ui::Notify::FocusGained, [this] { PointChanged(); });
    respond(TestId, ui::Notify::Clicked, [this] { CmTest(); });
    if (!ProgramTestEventRun().stationChecked)
        TestEventItem();
}

TrigSimDialog::~TrigSimDialog() { SetHelpContext(this, 0); }

void TrigSimDialog::SetupWindow() {
    ui::Dialog::setupWindow();
    TriggerMsg &event = ProgramTestEventRun().event;
    filling_ = true;
    networkBox_->ClearList();
    networkBox_->FillAll();
    // The event may still hold the network of an earlier dialog, so it is set to what the box now
    // shows.
    if (networkBox_->GetCount() > 0)
        event.network = networkBox_->GetSelString().toStdString();
    filling_ = false;
    // No network: no point either; every kind and "&Test" go off with UpdateKind.
    FillApms();
    // Comes last, so that a refusal can switch off the button that filling the lists may just have
    // switched on.
    if (!ProgramTestEventRun().stationChecked)
        CheckStation();
}

// The APMs of the selected network, then its points.
void TrigSimDialog::FillApms() {
    filling_ = true;
    apmBox_->ClearList();
    // The points go too, because they belong to an APM of the network shown before.
    pointBox_->ClearList();
    if (networkBox_->GetCount() > 0) {
        apmBox_->FillWhere(pxAPMRecord::Index("Network"), ProgramTestEventRun().event.network.c_str());
        if (apmBox_->GetCount() > 0)
            ProgramTestEventRun().event.apm = apmBox_->GetSelString().toStdString();
    }
    // filling_ is a plain flag and not a counter, so it is dropped before FillPoints, which sets
    // and clears it for itself.
    filling_ = false;
    FillPoints();
}

// Lists the points that match both network and APM. UpdateKind runs even when there is no APM,
// because it is what turns the buttons off for an empty list.
void TrigSimDialog::FillPoints() {
    const TriggerMsg &event = ProgramTestEventRun().event;
    filling_ = true;
    pointBox_->ClearList();
    if (apmBox_->GetCount() > 0)
        pointBox_->FillFieldWhere2(pxPointRecord::Index("Name"), pxPointRecord::Index("Network"),
                                   event.network.c_str(), pxPointRecord::Index("APM"), event.apm.c_str());
    filling_ = false;
    UpdateKind();
}

void TrigSimDialog::NetworkChanged() {
    // Stored first: FillApms selects by the event's network.
    ProgramTestEventRun().event.network = networkBox_->GetSelString().toStdString();
    FillApms();
}

void TrigSimDialog::ApmChanged() {
    ProgramTestEventRun().event.apm = apmBox_->GetSelString().toStdString();
    FillPoints();
}

void TrigSimDialog::PointChanged() { UpdateKind(); }

// Finds out what the selected point is, then sets the test button, the response shown and the
// event kinds to match. The lookup uses name, network and APM together, as the same name may occur
// under another APM.
void TrigSimDialog::UpdateKind() {
    TestEventRun &run = ProgramTestEventRun();
    TriggerMsg &event = run.event;
    const std::string name = pointBox_->GetSelString().left(PointNameSize).toStdString();
    if (name.empty() || apmBox_->GetCount() <= 0) {
        // Nothing to test: a stale point or code must not go out under empty names.
        event.pointKind = KindNone;
    } else {
        event.point = name;
        pxPointRecord point;
        point.SetText("Name", name);
        point.SetText("Network", event.network);
        point.SetText("APM", event.apm);
        // A successful Find also supplies the row's "Type", which FindPointKind reads.
        if (points_.Find(point))
            FindPointKind(point);
        else
            event.pointKind = KindNone;
    }
    EnableTest(event.pointKind != KindNone && run.testsAllowed);
    // Emptied first, so that no earlier response stays on show when the point offers no kind.
    ShowResponse("");
    int first = 0;
    for (TrgSimRadButton &kind : kinds_)
        if (kind.SetForKind(event.pointKind) && (first == 0 || kind.Id() < first))
            first = kind.Id();
    if (first != 0) {
        control<QRadioButton>(first)->setChecked(true);
        // setChecked does not emit Qt's clicked signal, so the click is posted as a command
        // message. It reaches EvKind through event() after the current handler has returned, and
        // only then are the event's code and response set.
        ui::postMessage(this, ui::MsgCommand, static_cast<std::uint64_t>(first));
    }
}

void TrigSimDialog::FindPointKind(const pxPointRecord &point) {
    TriggerMsg &event = ProgramTestEventRun().event;
    const std::string type = point.Text("Type");
    const auto find = [&point](auto &table, auto &row) {
        // The row starts out empty, so no field of the previous point is left in it. When the row
        // is found, it stays in the member for EvKind to read the response from.
        row = std::remove_reference_t<decltype(row)>();
        row.SetText("Name", point.Text("Name"));
        row.SetText("Network", point.Text("Network"));
        row.SetText("APM", point.Text("APM"));
        return table.Find(row);
    };
    // A point without its detail row is inconsistent: nothing of another point's row is sent.
    if (type == "Access")
        event.pointKind = find(doors_, doorRow_) ? KindDoor : KindNone;
    else if (type == "Input")
        event.pointKind = find(inputs_, inputRow_) ? KindInput : KindNone;
    else if (type == "Output")
        event.pointKind = find(outputs_, outputRow_) ? KindOutput : KindNone;
    else
        event.pointKind = KindNone;
}

// Takes over the code and response of the chosen kind. For an input point, Open gives code 2 and
// the text of its "Open Exception" field; for an output point, the same code comes with "Command
// Exception".
void TrigSimDialog::EvKind(int id) {
    const EventKind *kind = eventKind(id);
    if (!kind)
        return;
    TriggerMsg &event = ProgramTestEventRun().event;
    event.eventCode = kind->code;
    const int field = event.pointKind == KindDoor     ? kind->door
                      : event.pointKind == KindInput  ? kind->input
                      : event.pointKind == KindOutput ? kind->output
                                                      : NotOffered;
    if (field == NotOffered)
        return; // not offered for this point: its response stays
    // Both markers are negative and must be dealt with before the field is used as a column number
    // in pxText.
    if (field == System)
        event.response = SystemResponse;
    else if (event.pointKind == KindDoor)
        event.response = pxText(doorRow_, field);
    else if (event.pointKind == KindInput)
        event.response = pxText(inputRow_, field);
    else
        event.response = pxText(outputRow_, field);
    ShowResponse(event.response);
}

// Sends the event as the earlier choices left it, adding only the test card. A failure is reported
// on stderr alone; the dialog stays open and shows nothing.
void TrigSimDialog::CmTest() {
    TriggerMsg &event = ProgramTestEventRun().event;
    event.card = TriggerMsg::TestCard;
    std::string text;
    event.Format(text);
    DDEItem *item = TestEventItem();
    if (!item || !item->SetValue(text.c_str()))
        std::fprintf(stderr, "orvessa: the test event could not be offered to the stations\n");
}

// Once per run. Its own conversation: the window's conversation with the station keeps its
// hot link on the operator's user id.
void TrigSimDialog::CheckStation() {
    TestEventRun &run = ProgramTestEventRun();
    // Offered first: the station links it again when asked.
    TestEventItem();
    DDEApplication *dde = DDEApplication::Current();
    // Tests stay allowed when there is no DDE or no station to connect to. Only a connected
    // station whose answer differs from "OK" blocks them, and an empty answer counts as different.
    if (dde && dde->DdeInstance()) {
        DDEConversation station;
        if (station.Connect(ProgramTable[PT_DdeCommander], StationTopic)) {
            nstring answer;
            station.Request(StationItem, answer);
            if (std::string(answer.Text()) != "OK") {
                ui::messageBox(this, ClientRefusal, "Error", ui::BoxOk);
                // Kept in the run's state, so the refusal also holds for dialogs opened later;
                // nothing in this dialog sets it back.
                run.testsAllowed = false;
                EnableTest(false);
            }
        }
        station.DisconnectAll();
    }
    // Set whatever the outcome, so a station that was not reached is not asked again during this
    // run.
    run.stationChecked = true;
}

void TrigSimDialog::ShowResponse(const std::string &response) {
    if (auto *shown = control<QLabel>(ResponseId))
        shown->setText(QString::fromStdString(response));
}

void TrigSimDialog::EnableTest(bool on) {
    // The station's refusal overrides the caller's wish, so UpdateKind cannot turn the button on
    // again for another point.
    if (QWidget *test = control(TestId))
        test->setEnabled(on && ProgramTestEventRun().testsAllowed);
}

// Turns a posted command message into a click on the control whose id is in the low 16 bits. Other
// posted messages are taken as handled and do not reach the base class.
bool TrigSimDialog::event(QEvent *e) {
    if (e->type() != ui::MessageEvent::eventType())
        return ui::Dialog::event(e);
    const auto *message = static_cast<ui::MessageEvent *>(e);
    if (message->number() == ui::MsgCommand)
        notify(static_cast<int>(message->wParam() & 0xFFFF), ui::Notify::Clicked);
    return true;
}

// The dialog lasts only for this call; the station check and the last event remain in the run's
// state for the next one.
void RunTestEvent(QWidget *parent) {
    TrigSimDialog dialog(parent);
    dialog.execute();
}

} // namespace orvessa
