#include "client/ev_list_box.h"

#include "client/ev_comment_dialog.h"
#include "client/ev_windows.h"
#include "client/zandrel_window.h"
#include "common/event_prefs.h"
#include "platform/resources/resources.h"
#include "platform/ui/message_box.h"
#include "platform/ui/window.h"

#include <QApplication>
#include <algorithm>
#include <cstdio>

namespace orvessa::client {

namespace {

constexpr int StrUnknownResponse = 3008, StrNoSuchEvent = 3015;
constexpr const char *TestDatagram = "_TEST_";

const char *caption() { return "Commander"; }

QColor fromStored(StoredColor c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

// The first line of an event text: the response it names.
std::string responseOf(std::string_view text) { return std::string(NextLine(text)); }

} // namespace

// ---- the automatic-acknowledgement tracker ----

std::int64_t EvLTimer::DueOf(const EvEvent &event) {
    const int delay = GetAutoAckDelay();
    return delay == 0 ? 0 : event.TriggerTime().GetSeconds() + delay;
}

void EvLTimer::Listed(EvEvent *event) {
    const std::int64_t due = DueOf(*event);
    if (due != 0 && (!tracked_ || due < due_)) {
        tracked_ = event;
        due_ = due;
    }
}

void EvLTimer::Dropped(const EvEvent *event, const std::vector<std::unique_ptr<EvEvent>> &events) {
    if (event != tracked_)
        return;
    tracked_ = nullptr;
    due_ = 0;
    for (const auto &e : events)
        if (e.get() != event && !e->IsAcknowledged())
            Listed(e.get());
}

// ---- the list ----

EvClientListBox::EvClientListBox(QWidget *parent, ZandrelWindow *mainWindow, int id, int x, int y, int width,
                                 int height)
    : TListWindBox(parent, id, x, y, width, height), main_(mainWindow) {
    events_.reserve(64);
    SetEvEventList(this);
}

EvClientListBox::~EvClientListBox() {
    CloseEvWindows();
    if (EvEventList() == this)
        SetEvEventList(nullptr);
}

void EvClientListBox::SetupWindow() {
    SetItemBkColor(QApplication::palette().color(QPalette::Button));
    TListWindBox::SetupWindow();
}

bool EvClientListBox::IsPriorityDisplayed(std::int32_t priority) { return ClientEventPrefs().GetDisplay(priority); }
bool EvClientListBox::IsPriorityBeeped(std::int32_t priority) { return ClientEventPrefs().GetBeep(priority); }

// After every event it does not precede.
int EvClientListBox::InsertSorted(std::unique_ptr<EvEvent> event) {
    const auto at = std::upper_bound(events_.begin(), events_.end(), event,
                                     [](const auto &a, const auto &b) { return EvEvent::IsLessThan(*a, *b); });
    return static_cast<int>(events_.insert(at, std::move(event)) - events_.begin());
}

// By the event's own place in the order, then by a scan should the order be in the middle of
// a change.
int EvClientListBox::IndexOf(const EvEvent *event) const {
    auto it = std::lower_bound(events_.begin(), events_.end(), event,
                               [](const auto &a, const EvEvent *b) { return EvEvent::IsLessThan(*a, *b); });
    for (; it != events_.end() && !EvEvent::IsLessThan(*event, **it); ++it)
        if (it->get() == event)
            return static_cast<int>(it - events_.begin());
    for (std::size_t i = 0; i < events_.size(); ++i)
        if (events_[i].get() == event)
            return static_cast<int>(i);
    return -1;
}

// Of the listed events and the newcomer the least urgent is cleared, its history acknowledged
// by the logged-on operator: an urgent alarm never gives way to a lesser one.
bool EvClientListBox::MakeRoomFor(EvEvent *event) {
    if (limit_ <= 0 || Count() < limit_)
        return true;
    EvEvent &last = *events_.back();
    if (!EvEvent::IsLessThan(*event, last)) {
        if (EvEventKeeper *keeper = CurrentEvEventKeeper())
            keeper->Acknowledged(*event);
        event->ClearListed();
        return false;
    }
    // An acknowledgement that could not be stored leaves the alert row for the next start.
    last.Acknowledge(Count() - 1, true);
    RemoveEventAt(Count() - 1);
    return true;
}

bool EvClientListBox::AddEvent(EvEvent *event) {
    const std::string text = event->FormatListText();
    if (byHandle_.count(event->Handle()) || (displayFilter_ && !IsPriorityDisplayed(event->Priority()))) {
        event->ClearListed();
        return false;
    }
    if (!MakeRoomFor(event))
        return false;
    const int row = InsertSorted(std::unique_ptr<EvEvent>(event));
    byHandle_[event->Handle()] = event;
    UpdateAlarmLevel();
    const bool unacknowledged = !event->IsAcknowledged();
    if (unacknowledged && main_)
        main_->AdjustUnackedCount(1);
    const int selected = GetSelIndex();
    InsertString(QString::fromStdString(text), row);
    if (selected >= row)
        SetSelIndex(selected + 1);
    RefreshButtons();
    if (unacknowledged) {
        autoAck_.Listed(event);
        if (IsPriorityBeeped(event->Priority())) {
            ++beepingCount_;
            event->SetBeeping(true);
            UpdateAlarmLevel();
        }
    }
    if (main_)
        main_->setFocus();
    if (Count() == 1 && ClientEventPrefs().GetMinimize())
        RestoreFrameSize();
    return true;
}

// The main window folds the frame when the list empties; the first event unfolds it.
void EvClientListBox::RestoreFrameSize() {
    QWidget *frame = main_ ? main_->window() : nullptr;
    if (!frame || frame == main_)
        return;
    frame->resize(main_->DisplayWidth(), main_->DisplayHeight());
    frame->update();
}

void EvClientListBox::RefreshButtons() {
    if (main_)
        main_->UpdateEventButtons();
}

void EvClientListBox::RefreshEventAt(int row) {
    const int selectedRow = GetSelIndex();
    const EvEvent *selected = selectedRow >= 0 && selectedRow < Count() ? events_[selectedRow].get() : nullptr;
    if (row < 0 || row >= Count()) {
        ShowWarningString(StrNoSuchEvent);
        return;
    }
    DeleteString(row);
    std::unique_ptr<EvEvent> event = std::move(events_[static_cast<std::size_t>(row)]);
    events_.erase(events_.begin() + row);
    const std::string text = event->FormatListText();
    const int at = InsertSorted(std::move(event));
    UpdateAlarmLevel();
    InsertString(QString::fromStdString(text), at);
    const int again = selected ? IndexOf(selected) : -1;
    if (again >= 0)
        SetSelIndex(again);
    else
        clearSelection();
    RefreshButtons();
}

std::unique_ptr<EvEvent> EvClientListBox::RemoveEventAt(int row) {
    int selected = GetSelIndex();
    if (row < 0 || row >= Count()) {
        ShowWarningString(StrNoSuchEvent);
        return nullptr;
    }
    // The selection goes to the row it ends on rather than being cleared with its row (a full
    // list drops its bottom row, often the selected one, for every event).
    DeleteSelectedString(row);
    std::unique_ptr<EvEvent> event = std::move(events_[static_cast<std::size_t>(row)]);
    events_.erase(events_.begin() + row);
    byHandle_.erase(event->Handle());
    autoAck_.Dropped(event.get(), events_);
    if (selected >= Count())
        selected = Count() - 1;
    else if (row < selected)
        --selected;
    if (selected >= 0)
        SetSelIndex(selected);
    RefreshButtons();
    UpdateAlarmLevel();
    return event;
}

void EvClientListBox::DropEventAt(int row) { RemoveEventAt(row); }

void EvClientListBox::EventAcknowledged(int, bool wasBeeping, const EvEvent *event) {
    if (main_)
        main_->AdjustUnackedCount(-1);
    if (wasBeeping)
        --beepingCount_;
    UpdateAlarmLevel();
    autoAck_.Dropped(event, events_);
}

// With nothing beeping the level stays as it was (and the alarm is silent). The array is in
// order whenever this runs, so the smallest priority is the first event's.
void EvClientListBox::UpdateAlarmLevel() {
    if (beepingCount_ == 0)
        return;
    alarmLevel_ = events_.empty() ? NoAlarm : std::min(NoAlarm, events_.front()->Priority());
}

EvEvent &EvClientListBox::EventAt(int row) {
    if (events_.empty())
        return EvEvent::Placeholder();
    if (row == -1)
        row = std::max(GetSelIndex(), 0);
    return row >= 0 && row < Count() ? *events_[static_cast<std::size_t>(row)] : EvEvent::Placeholder();
}

ClientEvent *EvClientListBox::ActionEvent() {
    EvEvent &event = EventAt(-1);
    return event.IsPlaceholder() ? nullptr : &event;
}

ClientEvent *EvClientListBox::SelectedEvent() {
    const int row = GetSelIndex();
    return row >= 0 && row < Count() ? events_[static_cast<std::size_t>(row)].get() : nullptr;
}

int EvClientListBox::FirstUnacknowledged() const {
    for (std::size_t i = 0; i < events_.size(); ++i)
        if (!events_[i]->IsAcknowledged())
            return static_cast<int>(i);
    return -1;
}

ClientEvent *EvClientListBox::FindByHandle(const std::string &handle, int &row) {
    const auto it = byHandle_.find(handle.substr(0, EvEvent::HandleLength));
    if (it == byHandle_.end())
        return nullptr;
    const int at = IndexOf(it->second);
    if (at < 0)
        return nullptr;
    row = at;
    return it->second;
}

void EvClientListBox::AcknowledgeHere(const std::string &handle, bool clear) {
    if (main_) {
        main_->EventAcknowledged(handle, clear);
        return;
    }
    int row = -1;
    if (ClientEvent *event = FindByHandle(handle, row)) {
        event->Acknowledge(row, clear);
        if (event->IsListed())
            RefreshEventAt(row);
        else
            DropEventAt(row);
    }
}

void EvClientListBox::ForgetRequests() {
    for (auto &e : events_)
        e->ForgetRequests();
}

// ---- new events ----

// An event that is not listed is deleted at once; one whose response is unknown is reported.
void EvClientListBox::TakeNewEvent(std::unique_ptr<EvEvent> event, const std::string &receivedResponse,
                                   QWidget *boxOwner) {
    if (!event->ResponseKnown()) {
        ui::messageBox(boxOwner, res::loadString(StrUnknownResponse) + "\"" + receivedResponse + "\"", caption(),
                       ui::BoxOk | ui::BoxIconExclamation);
        return;
    }
    if (event->IsListed())
        (void)event.release(); // the list owns it now
}

void EvClientListBox::AddEventFromManager(const std::string &handle, const std::string &text) {
    if (handle.empty())
        return;
    auto event = std::make_unique<EvEvent>(std::make_unique<EvTrigger>(text), handle);
    QWidget *focus = QApplication::focusWidget();
    TakeNewEvent(std::move(event), responseOf(text), focus ? focus : this);
}

// The event manager never saw a bare datagram's event, so it gets a handle of this station's
// own (no manager handle starts with "~") and is acknowledged and cleared here.
void EvClientListBox::AddEventFromDatagram(const std::string &text) {
    if (text == TestDatagram)
        return;
    char handle[EvEvent::HandleLength + 1];
    std::snprintf(handle, sizeof handle, "~%07u", static_cast<unsigned>(++localHandles_ % 10000000u));
    auto event = std::make_unique<EvEvent>(std::make_unique<EvTrigger>(text), handle, true);
    TakeNewEvent(std::move(event), responseOf(text), this);
}

void EvClientListBox::ReceiveException(const std::string &text) {
    if (text == TestDatagram)
        return;
    auto event = std::make_unique<EvEvent>(std::make_unique<EvTrigger>(text), std::string());
    TakeNewEvent(std::move(event), text, this);
}

// ---- the stored alerts ----

// The rows are read at once, so no read of the alert table stays open across messages while
// the event manager writes it; the events are made one per posted message, so the window
// stays responsive.
void EvClientListBox::StartLoadingAlerts() {
    pendingAlerts_.clear();
    pxEvAlert alerts;
    pxAlertRecord row;
    for (bool more = alerts.SelectWhere(row); more; more = alerts.SelectNext(row))
        pendingAlerts_.push_back(row);
    alerts.SelectEnd();
    std::reverse(pendingAlerts_.begin(), pendingAlerts_.end()); // taken from the back
    if (!pendingAlerts_.empty())
        ui::sendMessage(this, MsgLoadNextAlert);
}

void EvClientListBox::LoadNextAlert() {
    if (pendingAlerts_.empty())
        return;
    auto alert = std::make_unique<pxEvAlertRecord>(pendingAlerts_.back());
    pendingAlerts_.pop_back();
    if (*alert->Text("EHandle")) {
        const std::string response = alert->Text("EName");
        auto trigger = std::make_unique<EvTrigger>(
            EvStoredTexts{response, alert->Text("Net"), alert->Text("Apm"), alert->Text("Point"), alert->Text("State"),
                          alert->Text("DLong2"), alert->Text("TimeStampTrig"), alert->Text("DataStr")});
        const std::string handle = alert->Text("EHandle");
        reloadTaking_ = true;
        auto event = std::make_unique<EvEvent>(std::move(trigger), std::move(alert));
        // A station keeping its own rows lets an alert go that it cannot show or that a full
        // list cleared; a duplicate of a listed event leaves the listed one's row alone.
        EvEventKeeper *keeper = CurrentEvEventKeeper();
        const auto listed = byHandle_.find(handle.substr(0, EvEvent::HandleLength));
        const bool duplicate = listed != byHandle_.end() && listed->second != event.get();
        if (keeper && !duplicate && (!event->ResponseKnown() || !event->IsListed()))
            keeper->Cleared(handle);
        reloadTaking_ = false;
        TakeNewEvent(std::move(event), response, this);
    }
    if (!pendingAlerts_.empty())
        ui::postMessage(this, MsgLoadNextAlert);
    else if (EvEventKeeper *keeper = CurrentEvEventKeeper())
        keeper->ReloadEnded();
}

bool EvClientListBox::event(QEvent *e) {
    if (e->type() == ui::MessageEvent::eventType()) {
        if (static_cast<ui::MessageEvent *>(e)->number() == MsgLoadNextAlert)
            LoadNextAlert();
        return true;
    }
    return TListWindBox::event(e);
}

// ---- drawing ----

// Priority 1-3 in their own colours; 0, 4 and any other in the Low colour.
void EvClientListBox::drawRow(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const {
    const int row = index.row();
    const int priority = row >= 0 && row < Count() ? events_[static_cast<std::size_t>(row)]->Priority() : 0;
    const int word = priority >= 1 && priority <= 3 ? PriorityUrgentString + priority - 1 : PriorityLowString;
    // The row's colour is the list's text colour while the row is drawn.
    const_cast<EvClientListBox *>(this)->SetColor(fromStored(ClientEventPrefs().GetColor(word)), 1);
    TListWindBox::drawRow(painter, option, index);
}

// ---- the event windows ----

bool EvClientListBox::RestoreFocus() const { return main_ && main_->RestoreFocus(); }

void EvClientListBox::ShowEventGraphicWindow(const std::string &path, const std::string &caption) {
    ShowEvGrafWindow(path, caption, RestoreFocus());
}

void EvClientListBox::ShowInstructionsWindow(const std::string &path, const std::string &caption) {
    ShowEvInstWindow(path, caption);
}

void EvClientListBox::ShowCardGraphicWindow(const std::string &path, const std::string &caption) {
    ShowEvCardWindow(path, caption, RestoreFocus());
}

void EvClientListBox::CloseEventGraphicWindow() { CloseEvGrafWindow(); }
void EvClientListBox::CloseCardGraphicWindow() { CloseEvCardWindow(); }

// OK gives the edited comment to the event and shows it in its row (selected afterwards).
// Messages are handled while the dialog is open: an event cleared meanwhile is gone, and the
// answer is then Cancel's.
int EvClientListBox::RunCommentDialog(EvEvent *event) {
    const std::string handle = event->Handle();
    EvCmntDialog dialog(this, event->Comment());
    const int result = dialog.execute();
    const auto still = byHandle_.find(handle);
    if (still == byHandle_.end() || still->second != event)
        return ui::IdCancel;
    if (result == ui::IdOk)
        event->SetComment(dialog.Comment());
    const int row = IndexOf(event);
    if (row >= 0) {
        DeleteString(row);
        InsertString(QString::fromStdString(event->FormatListText()), row);
        SetSelIndex(row);
        RefreshButtons();
    }
    return result;
}

} // namespace orvessa::client
