#include "client/events/ev_list_box.h"

#include "client/events/ev_comment_dialog.h"
#include "client/events/ev_windows.h"
#include "client/shell/zandrel_window.h"
#include "common/event_prefs.h"
#include "platform/resources/resources.h"
#include "platform/ui/message_box.h"
#include "platform/ui/window.h"

#include <QApplication>
#include <algorithm>
#include <cstdlib>
#include <set>
#include <chrono>
#include <cstdio>
#include <utility>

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
    // The place is taken before the insert: a growing array moves, and with it begin().
    const auto row = at - events_.begin();
    events_.insert(at, std::move(event));
    return static_cast<int>(row);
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
    if (unacknowledged)
        AdjustUnacked(1);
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
    if (holdScreen_)
        buttonsHeld_ = true;
    else if (main_)
        main_->UpdateEventButtons();
}

void EvClientListBox::AdjustUnacked(int delta) {
    if (holdScreen_)
        unackedHeld_ += delta;
    else if (main_)
        main_->AdjustUnackedCount(delta);
}

void EvClientListBox::ShowHeldChanges() {
    const int unacked = std::exchange(unackedHeld_, 0);
    const bool buttons = std::exchange(buttonsHeld_, false);
    if (!main_)
        return;
    if (unacked != 0)
        main_->AdjustUnackedCount(unacked);
    if (buttons)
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
    AdjustUnacked(-1);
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
    if (!EvEvent::HandleFits(handle, "a request"))
        return nullptr;
    const auto it = byHandle_.find(handle);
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
        ShowHeldChanges(); // the box shows the window behind it as it is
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
// the event manager writes it; the events are made a slice of rows per posted message, so the
// window stays responsive through a long reload without being redrawn for every row.
void EvClientListBox::StartLoadingAlerts() {
    pendingAlerts_.clear();
    EndReload();
    readAheadCount_ = ReloadReadAhead;
    pxEvAlert alerts;
    pxAlertRecord row;
    const bool read = alerts.ReadRowsWhere(row, {}, [&] {
        pendingAlerts_.push_back(std::make_unique<pxEvAlertRecord>(row));
        return true;
    });
    std::reverse(pendingAlerts_.begin(), pendingAlerts_.end()); // taken from the back
    if (read)
        DropUnstoredAcknowledged();
    if (pendingAlerts_.empty())
        return;
    // The rebuilt triggers read their points through one open table; without it each row
    // opens the table itself.
    reloadPoints_ = std::make_unique<pxPoint>();
    if (reloadPoints_->OpenAndLock())
        pointRows_ = std::make_unique<EvPointRows>(*reloadPoints_);
    else
        EndReload();
    ui::sendMessage(this, MsgLoadNextAlert);
}

// At least one row a message, and more while the slice lasts.
void EvClientListBox::LoadNextAlert() {
    if (pendingAlerts_.empty())
        return;
    const auto sliceEnd = std::chrono::steady_clock::now() + reloadSlice_;
    holdScreen_ = true;
    // What a slice read ahead goes with it: the next reads afresh, about as many as this one
    // took. A slow slice takes few, and reading the full count ahead for each would read most
    // rows again and again.
    std::size_t readAhead = 0, taken = 0;
    do {
        if (readAhead == 0) {
            readAhead = ReadAhead(readAheadCount_);
            readAheadCount_ = std::min(readAheadCount_ * 2, ReloadReadAhead);
        }
        --readAhead;
        LoadAlert();
        ++taken;
    } while (!pendingAlerts_.empty() && std::chrono::steady_clock::now() < sliceEnd);
    readAheadCount_ = std::clamp<std::size_t>(taken, 1, ReloadReadAhead);
    holdScreen_ = false;
    ShowHeldChanges();
    if (!pendingAlerts_.empty()) {
        ui::postMessage(this, MsgLoadNextAlert);
        return;
    }
    EndReload();
    if (EvEventKeeper *keeper = CurrentEvEventKeeper())
        keeper->ReloadEnded();
}

std::size_t EvClientListBox::ReadAhead(std::size_t count) {
    std::vector<const pxAlertRecord *> next;
    for (auto it = pendingAlerts_.rbegin(); it != pendingAlerts_.rend() && next.size() < count; ++it)
        next.push_back(it->get());
    if (pointRows_)
        pointRows_->ReadAhead(next);
    if (EvEventKeeper *keeper = CurrentEvEventKeeper())
        keeper->ReloadComing(next);
    return next.size();
}

void EvClientListBox::EndReload() {
    pointRows_.reset();
    if (reloadPoints_)
        reloadPoints_->UnlockAndClose();
    reloadPoints_.reset();
}

void EvClientListBox::LoadAlert() {
    std::unique_ptr<pxEvAlertRecord> alert = std::move(pendingAlerts_.back());
    pendingAlerts_.pop_back();
    if (!*alert->Text("EHandle") || !EvEvent::HandleFits(alert->Text("EHandle"), "a stored alert"))
        return;
    // A monitoring client meeting a listed event takes only an acknowledgement it did not hear of.
    if (!CurrentEvEventKeeper()) {
        const std::string key = std::string(alert->Text("EHandle")).substr(0, EvEvent::HandleLength);
        const auto listed = byHandle_.find(key);
        if (listed != byHandle_.end()) {
            if ((std::strtoul(alert->Text("Flags"), nullptr, 16) & EvEvent::Acknowledged) &&
                !listed->second->IsAcknowledged())
                TakeMissedAcknowledgement(*listed->second);
            return;
        }
        // One it could not show before (its response unknown, its priority not displayed) is
        // not offered again with every reload, nor its box shown again.
        if (passedOver_.count(key))
            return;
    }
    const std::string response = alert->Text("EName");
    auto trigger = std::make_unique<EvTrigger>(EvStoredTexts{response, alert->Text("Net"), alert->Text("Apm"),
                                                             alert->Text("Point"), alert->Text("State"),
                                                             alert->Text("DLong2"), alert->Text("TimeStampTrig"),
                                                             alert->Text("DataStr")},
                                               pointRows_.get());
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
    if (!keeper && (!event->ResponseKnown() || !event->IsListed()))
        passedOver_.insert(handle.substr(0, EvEvent::HandleLength));
    TakeNewEvent(std::move(event), response, this);
}

// An acknowledged event of the event manager's whose row is gone was acknowledged again or
// cleared at another station: this one missed the word. Every listed event of the manager's
// had its row (it offered itself for its response's "Alert"), and the rows were read just now.
// An unacknowledged event stays, whatever its row: an alarm nobody saw here never goes unseen.
// Only a read that was made tells: a table that could not be read drops nothing.
void EvClientListBox::DropUnstoredAcknowledged() {
    if (CurrentEvEventKeeper())
        return;
    std::set<std::string> stored;
    for (const auto &row : pendingAlerts_)
        stored.insert(std::string(row->Text("EHandle")).substr(0, EvEvent::HandleLength));
    std::erase_if(passedOver_, [&](const std::string &handle) { return !stored.count(handle); });
    for (int row = Count() - 1; row >= 0; --row) {
        EvEvent &event = EventAt(row);
        if (event.IsAcknowledged() && !event.Handle().empty() && !event.Handle().starts_with('~') &&
            !stored.count(event.Handle()))
            TakeMissedAcknowledgement(event);
    }
}

void EvClientListBox::TakeMissedAcknowledgement(EvEvent &listed) {
    const int row = IndexOf(&listed);
    if (row < 0)
        return;
    listed.Acknowledge(row, false);
    if (listed.IsListed())
        RefreshEventAt(row);
    else
        DropEventAt(row);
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
