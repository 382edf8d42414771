/*
 * Carries an event through its life at the station. A constructor applies the response's
 * priorities and switches, settles the handle and offers the event to the list, which may decline
 * it. The operator's request then goes out through the dispatcher, or straight to the list when a
 * keeper or a local-only event is involved, and Acknowledge later makes the change of state. The
 * list, keeper, log and dispatcher are reached through current pointers that may be null, so the
 * code tests them before use. The free functions at the end build the table rows from an event.
 */
#include "client/events/ev_event.h"

#include "client/events/ev_list_box.h"
#include "client/events/ev_log.h"
#include "client/events/ev_response.h"
#include "client/link/ex_dispatch.h"
#include "client/shell/zandrel_window.h"
#include "common/dde/dde_stations.h"
#include "common/ex_command.h"
#include "common/names.h"
#include "common/pxtables/history_rows.h"
#include "platform/ini/ini.h"
#include "platform/paths/paths.h"
#include "platform/resources/resources.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace orvessa::client {

namespace {

// The word for a priority is the string at PriorityWords plus its number, so priority 1 reads
// string 391.
constexpr int PriorityWords = 390, StrNoGraphic = 3010, StrNoInstruction = 3009;
constexpr std::size_t PriorityWordLength = 15, CaptionLength = 31;
constexpr const char *NoFile = "<none>";

// Plain pointers without ownership: the setters only store them, so whoever sets one must reset it
// before the object goes away.
EvClientListBox *currentList = nullptr;
EvEventKeeper *currentKeeper = nullptr;

// Only the first character counts, so "Yes" is a yes and an empty field is a no.
bool yes(const char *text) { return *text == 'Y' || *text == 'y'; }

std::string priorityWord(std::int32_t priority) {
    return res::loadString(PriorityWords + priority).substr(0, PriorityWordLength);
}

std::string caption(const std::string &text) { return text.substr(0, CaptionLength); }

// A table field names no file either by being empty or by holding the word in NoFile.
bool present(const char *name) { return *name && std::string(name) != NoFile; }

// The commander shows the file named as stored; the client puts in its database drive.
std::string shownFile(const std::string &stored) {
    return CurrentStationBuild() == StationBuild::Commander ? paths::hostPath(stored) : EvStoredFilePath(stored);
}

} // namespace

EvClientListBox *EvEventList() { return currentList; }
void SetEvEventList(EvClientListBox *list) { currentList = list; }
EvEventKeeper *CurrentEvEventKeeper() { return currentKeeper; }
void SetEvEventKeeper(EvEventKeeper *keeper) { currentKeeper = keeper; }

EvEvent::EvEvent() = default;

// The steps depend on their order: the response supplies priorities and flags, the keeper then
// gives the handle, and Created sees both before the list does. An unknown response or a handle
// that is too long ends the construction early, before anything is stored or listed.
EvEvent::EvEvent(std::unique_ptr<EvTrigger> trigger, const std::string &handle, bool localOnly)
    : trigger_(std::move(trigger)), localOnly_(localOnly) {
    if (!ApplyResponse())
        return;
    EvEventKeeper *keeper = CurrentEvEventKeeper();
    std::string given = keeper ? keeper->NewHandle() : handle;
    if (!HandleFits(given, "a new event"))
        return;
    handle_ = std::move(given);
    if (keeper)
        keeper->Created(*this);
    // This second lookup counts on ApplyResponse having found the same response above; its result
    // is used without a null test.
    if (yes(LookupResponse(trigger_->responseName)->Text("Alert"))) {
        // Set before the offer because PostToList only ever takes it back; the test after the call
        // then tells whether the list kept the event.
        listed_ = true;
        PostToList();
        // A declined event leaves no row behind.
        if (keeper && listed_)
            keeper->Listed(*this);
    }
    // Reached for listed, declined and unlisted events alike, so the keeper can finish what
    // Created began.
    if (keeper)
        keeper->CreationEnded();
    // Opened whether or not the event was listed: a card event shows the cardholder's picture, any
    // other its graphic.
    if (flags_ & ShowAutomatically) {
        if (IsCardEvent())
            ShowCardGraphic();
        else
            ShowGraphic();
    }
}

// Rebuilds the event from its stored row: priorities and switches come afresh from the response,
// while handle, comment and acknowledged state come from the row.
EvEvent::EvEvent(std::unique_ptr<EvTrigger> trigger, std::unique_ptr<pxEvAlertRecord> alert)
    : trigger_(std::move(trigger)), alert_(std::move(alert)), listed_(true) {
    if (!ApplyResponse())
        return;
    if (!HandleFits(alert_->Text("EHandle"), "a stored alert")) {
        listed_ = false;
        return;
    }
    handle_ = alert_->Text("EHandle");
    comment_ = alert_->Text("CommentText");
    // The flags are stored as hexadecimal text and only the acknowledged bit is taken from them. A
    // stored "100001" has bit 0x1 set, so the event returns at its persistent priority.
    if (std::strtoul(alert_->Text("Flags"), nullptr, 16) & Acknowledged) {
        flags_ |= Acknowledged;
        priority_ = persistentPriority_;
    }
    if (EvEventKeeper *keeper = CurrentEvEventKeeper()) {
        // The keeper may attach the history row through SetHistoryRow during this call, which is
        // why history_ is tested only afterwards.
        keeper->Reloaded(*this);
        // A station stopped after the history's acknowledgement, before the alert row's: the
        // acknowledgement is finished from the history (its operator and time stay as stored).
        if (!IsAcknowledged() && history_ && *history_->Text("hisTimeStampAck")) {
            flags_ |= Acknowledged;
            if (persistentPriority_ == 0) {
                listed_ = false; // cleared: the reload lets its row go
                return;
            }
            priority_ = persistentPriority_;
            keeper->Kept(*this);
        }
    }
    // Offered last, so the list receives the event with its final priority and flags.
    PostToList();
}

// Defined here, where pxEvHistoryRecord is a complete type; the header only declares it, and
// unique_ptr needs the whole type to delete it.
EvEvent::~EvEvent() = default;

// One shared object without a trigger, which is what IsPlaceholder tests. It lives until the
// program ends, so callers never delete it.
EvEvent &EvEvent::Placeholder() {
    static EvEvent none;
    return none;
}

bool EvEvent::HandleFits(const std::string &handle, const char *what) {
    // Eight characters still fit; nine are refused.
    if (handle.size() <= HandleLength)
        return true;
    std::fprintf(stderr, "orvessa: event handle \"%s\" of %s is longer than %zu characters; refused\n",
                 handle.c_str(), what, HandleLength);
    return false;
}

// An unknown response empties the trigger's response name, which tells the creator.
bool EvEvent::ApplyResponse() {
    const pxExceptionRecord *response = LookupResponse(trigger_->responseName);
    if (!response) {
        std::fprintf(stderr, "orvessa: event response \"%s\" is unknown\n", trigger_->responseName.c_str());
        trigger_->responseName.clear();
        return false;
    }
    // Text that is not a number reads as 0, and a persistent priority of 0 means the event leaves
    // the list once acknowledged.
    priority_ = std::atoi(response->Text("Priority"));
    persistentPriority_ = std::atoi(response->Text("Persistent Priority"));
    // One column of the response switches both moments, creation and acknowledgement; the history
    // column below works the same way.
    if (yes(response->Text("Log")))
        flags_ |= PrintAtAcknowledge | PrintAtCreation;
    if (yes(response->Text("History")))
        flags_ |= HistoryAtAcknowledge | HistoryAtCreation;
    if (yes(response->Text("Auto Display")))
        flags_ |= ShowAutomatically;
    if (EvBadgingAvailable() && IsCardEvent())
        flags_ |= CardPictureAvailable;
    return true;
}

const timedate &EvEvent::TriggerTime() const {
    // A static object, because the function returns a reference that must outlive the call.
    static const timedate none(0);
    return trigger_ ? trigger_->triggerTime : none;
}

// The handle breaks the last tie, so two events with different handles have a fixed order. Handles
// compare as text: with equal priority and time, "9" comes before "10".
bool EvEvent::IsLessThan(const EvEvent &a, const EvEvent &b) {
    if (a.priority_ != b.priority_)
        return a.priority_ < b.priority_;
    const auto ta = a.TriggerTime().GetSeconds(), tb = b.TriggerTime().GetSeconds();
    if (ta != tb)
        return ta > tb;
    return a.handle_ > b.handle_;
}

bool EvEvent::IsEqual(const EvEvent &a, const EvEvent &b) { return &a == &b || a.handle_ == b.handle_; }

// The info column is "C-" and the cardholder when there is a comment and a holder, "C" for a
// comment alone, the holder alone, or empty. The order of the columns is fixed by this line of
// tabs.
std::string EvEvent::FormatListText() const {
    if (!trigger_)
        return {};
    const EvTrigger &t = *trigger_;
    char when[32] = "";
    t.triggerTime.Format(when, sizeof when, "%H:%M %m/%d/%y ");
    std::string info;
    const bool holder = t.cardEvent && !t.cardholder.empty();
    if (!comment_.empty())
        info = holder ? "C-" + t.cardholder : "C";
    else if (holder)
        info = t.cardholder;
    return t.network + '\t' + t.apm + '\t' + t.pointLabel + '\t' + t.stateText + '\t' + when + '\t' + info;
}

// A new event with persistent priority 3 and no files or pictures gives comment and acknowledge,
// 0x05; once acknowledged it gives comment and clear, 0x06. With persistent priority 0 a new event
// offers all three, 0x07, since acknowledging also clears it.
int EvEvent::GetActionFlags() const {
    const pxExceptionRecord *response = ResponseKnown() ? LookupResponse(trigger_->responseName) : nullptr;
    if (!response)
        return 0;
    int actions = ActComment;
    if (!IsAcknowledged())
        actions |= ActAcknowledge;
    if (IsAcknowledged() || persistentPriority_ == 0)
        actions |= ActClear;
    if (present(response->Text("Instructions")))
        actions |= ActInstructions;
    const std::string graphics = response->Text("Graphics");
    std::string own;
    if (present(graphics.c_str()) || (graphics == NoFile && trigger_->GetGraphicName(own)))
        actions |= ActGraphic;
    if (flags_ & CardPictureAvailable)
        actions |= ActCardPicture;
    return actions;
}

std::string EvEvent::PriorityText() const {
    std::string text = priorityWord(priority_);
    // Until acknowledgement the text also names the priority the event will drop to.
    if (!IsAcknowledged())
        text += ", " + priorityWord(persistentPriority_);
    return text;
}

std::string EvEvent::CardText() const {
    return trigger_ ? trigger_->cardNumber + "  " + trigger_->cardholder : std::string();
}

// Each request goes at most once in the event's life, counted only when it was written: a
// request lost with a dead link may be asked again (and again after a reconnection).
void EvEvent::RequestAckOrClear(const std::string &userId) {
    // With a keeper, or for an event the event manager never saw, no request is sent. The list is
    // asked directly, with true as second argument when the event is already acknowledged.
    if (localOnly_ || CurrentEvEventKeeper()) {
        if (EvClientListBox *list = EvEventList())
            list->AcknowledgeHere(handle_, IsAcknowledged());
        return;
    }
    ExDispatch *ex = CurrentExDispatch();
    if (!ex)
        return;
    if (!IsAcknowledged()) {
        if (!ackRequested_)
            ackRequested_ = ex->Send(ExAckReq, handle_.c_str(), userId.c_str(), 1, 0, 0);
    } else if (!clearRequested_) {
        clearRequested_ = ex->Send(ExAbClrReq, handle_.c_str(), userId.c_str(), 1, 0, 0);
    }
}

// Makes the change of state in up to two halves. With persistent priority 3, the first call
// acknowledges the event and moves it to priority 3, and a second call takes it off the list. With
// persistent priority 0, or with clear set, one call does both. The object is not deleted here:
// the caller learns from IsListed whether the row must go.
void EvEvent::Acknowledge(int row, bool clear) {
    const bool before = IsAcknowledged();
    EvEventKeeper *keeper = CurrentEvEventKeeper();
    if (!before) {
        // Asked before any change, so a history that could not be stored leaves the event exactly
        // as it was.
        if (keeper && !keeper->Acknowledged(*this))
            return;
        if (flags_ & PrintAtAcknowledge)
            Print(true);
        if (flags_ & ShowAutomatically) {
            if (IsCardEvent())
                CloseCardGraphic();
            else
                CloseEventGraphic();
        }
        flags_ |= Acknowledged;
        // Remembered before the bit is cleared, because the list is told whether this event was
        // beeping.
        const bool wasBeeping = flags_ & Beeping;
        SetBeeping(false);
        // The list hears of it while priority_ still holds the old value; the persistent one is
        // set further down.
        if (EvClientListBox *list = EvEventList())
            list->EventAcknowledged(row, wasBeeping, this);
    }
    if (clear || before || persistentPriority_ == 0) {
        listed_ = false;
        if (keeper)
            keeper->Cleared(handle_);
    } else {
        // Set before Kept, so the keeper sees the event at its new priority.
        priority_ = persistentPriority_;
        if (keeper)
            keeper->Kept(*this);
    }
}

void EvEvent::SetHistoryRow(std::unique_ptr<pxEvHistoryRecord> row) { history_ = std::move(row); }

// A missing row leaves the buffer as it was: empty for a new row, the last comment read
// otherwise.
void EvEvent::ReloadComment() {
    if (!alert_)
        alert_ = std::make_unique<pxEvAlertRecord>(EvAlertRow(*this));
    // The handle is the key for the search, so it is set again before each Find on the reused row.
    alert_->SetText("EHandle", handle_);
    pxEvAlert alerts;
    alerts.Find(*alert_);
    comment_ = std::string(alert_->Text("CommentText")).substr(0, CommentLength);
}

// Steps back while the first byte cut off continues a UTF-8 character. With 254 plain bytes and
// then a two-byte character, the cut at 255 would split it, so 254 bytes are kept.
void EvEvent::SetComment(const std::string &comment) {
    std::size_t length = std::min(comment.size(), CommentLength);
    while (length < comment.size() && length > 0 && (static_cast<unsigned char>(comment[length]) & 0xC0) == 0x80)
        --length; // not inside a character
    comment_ = comment.substr(0, length);
}

void EvEvent::AddComment() {
    EvClientListBox *list = EvEventList();
    // The dialog returns 1 for OK. On any other result no member is touched afterwards, which
    // matters because the event may be gone by the time the dialog closes.
    if (!list || list->RunCommentDialog(this) != 1)
        return;
    if (EvEventKeeper *keeper = CurrentEvEventKeeper()) {
        keeper->Commented(*this);
        return;
    }
    if (ExDispatch *ex = CurrentExDispatch())
        ex->Send(ExCommentReq, handle_.c_str(), comment_.c_str());
}

// "Operator" names the last operator to log on at this station, as the log always has: the
// acknowledgement may have come from another station.
void EvEvent::Print(bool acknowledged) {
    // Without a log, or for the placeholder, nothing is printed.
    EvLog *log = CurrentEvLog();
    if (!log || !trigger_)
        return;
    const EvTrigger &t = *trigger_;
    char now[32] = "", when[32] = "";
    // The current time, used only in the acknowledge form; the creation form opens with the
    // trigger time instead.
    timedate().Format(now, sizeof now, "%H:%M %m/%d/%y ");
    t.triggerTime.Format(when, sizeof when, "%H:%M %m/%d/%y ");
    const EvClientListBox *list = EvEventList();
    const std::string userId = list && list->MainWindow() ? list->MainWindow()->RememberedUserId() : std::string();
    const int same = EvLog::SameLine, next = EvLog::NextLine, here = EvLog::SameColumn;
    const int left = EvLog::LeftColumn, middle = EvLog::MiddleColumn;
    // Both forms open with a time, the point, its state and its APM.
    log->PrintText(acknowledged ? "Ack Time: " : "Event Time: ", left, 0);
    log->PrintText(acknowledged ? now : when, here, same);
    log->PrintText("Point: ", middle, same);
    log->PrintText(t.pointLabel, here, same);
    log->PrintText("State: ", left, next);
    log->PrintText(t.stateText, here, same);
    log->PrintText("APM: ", middle, same);
    log->PrintText(t.apm, here, same);
    // The creation form ends inside this branch. Like the acknowledge form below, it closes with
    // the one PrintText call that passes true.
    if (!acknowledged) {
        if (t.cardEvent) {
            log->PrintText("Cardholder: ", left, next);
            log->PrintText(t.cardholder, here, same);
            log->PrintText("Network: ", middle, same);
            log->PrintText(t.network, here, same);
            log->PrintText("Card Number: ", left, next);
            log->PrintText(t.cardNumber, here, same);
        } else {
            log->PrintText("Network: ", left, next);
            log->PrintText(t.network, here, same);
        }
        log->PrintText("      ", here, next);
        log->PrintText("      ", here, next, true);
        return;
    }
    log->PrintText("Operator: ", left, next);
    log->PrintText(userId, here, same);
    log->PrintText("Network: ", middle, same);
    log->PrintText(t.network, here, same);
    log->PrintText("Event Time: ", left, next);
    log->PrintText(when, here, same);
    log->PrintText("      ", here, next);
    log->PrintText("      ", here, next, true);
}

// Without a list, or when the list declines, the event counts as unlisted, and the constructor
// then skips the keeper's Listed.
void EvEvent::PostToList() {
    EvClientListBox *list = EvEventList();
    if (!list || !list->AddEvent(this))
        listed_ = false;
}

void EvEvent::ShowGraphic() {
    std::string name;
    // The warning is for an event without a graphic name; a name that has no row in the table just
    // returns.
    if (!trigger_ || !trigger_->GetGraphicName(name)) {
        ShowWarningString(StrNoGraphic);
        return;
    }
    pxGraphic graphics;
    pxGraphicRecord row;
    row.SetText("Name", name);
    if (!graphics.Find(row))
        return;
    if (EvClientListBox *list = EvEventList())
        list->ShowEventGraphicWindow(shownFile(row.Text("Filename")), caption(trigger_->stateText));
}

void EvEvent::ShowInstructions() {
    // The response is looked up by name on each call, so no pointer to its record is held in the
    // event.
    const pxExceptionRecord *response = ResponseKnown() ? LookupResponse(trigger_->responseName) : nullptr;
    if (!response)
        return;
    pxInstruction instructions;
    pxInstructionRecord row;
    row.SetText("Name", response->Text("Instructions"));
    if (!instructions.Find(row)) {
        ShowWarningString(StrNoInstruction);
        return;
    }
    if (EvClientListBox *list = EvEventList())
        list->ShowInstructionsWindow(shownFile(row.Text("Filename")), caption(trigger_->stateText));
}

// The pictures lie in the badge designer's folder: its data file's name with ".~~~".
void EvEvent::ShowCardGraphic() {
    if (!trigger_ || !present(trigger_->picture.c_str()))
        return;
    std::string folder = ini::profileString("Badge", "BadgePath", "c:\\qarvo\\velcor.idc", 128);
    const std::size_t dot = folder.find_last_of('.');
    const std::size_t slash = folder.find_last_of("\\/");
    // Cuts only an extension of the last path part: "c:\qarvo\velcor.idc" becomes
    // "c:\qarvo\velcor", while a dot inside a folder name stays.
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
        folder.resize(dot);
    const std::string path = paths::hostPath(paths::joinPath(folder + ".~~~", trigger_->picture));
    if (EvClientListBox *list = EvEventList())
        list->ShowCardGraphicWindow(path, caption(trigger_->cardholder));
}

void EvEvent::CloseEventGraphic() {
    if (EvClientListBox *list = EvEventList())
        list->CloseEventGraphicWindow();
}

void EvEvent::CloseCardGraphic() {
    if (EvClientListBox *list = EvEventList())
        list->CloseCardGraphicWindow();
}

// The stored drive is always replaced by the database folder's; a database folder without a
// drive (a host path) leaves the stored path as the paths layer maps it.
std::string EvStoredFilePath(const std::string &stored) {
    // Only the drive of the database folder is used, not its path. With "D:\DATA" as database
    // folder, "C:\MAPS\A.BMP" becomes "D:\MAPS\A.BMP", and so does "\MAPS\A.BMP", which has no
    // drive.
    const std::string database = ini::profileString(ProgramTable[PT_TitleClient], "DataBaseDir", "C:\\", 128);
    const bool storedDrive = stored.size() >= 2 && stored[1] == ':';
    const bool databaseDrive = database.size() >= 2 && database[1] == ':';
    if (!databaseDrive)
        return paths::hostPath(stored);
    return paths::hostPath(database.substr(0, 2) + (storedDrive ? stored.substr(2) : stored));
}

// The placeholder yields an empty row. No comment is copied, so a caller that stores the row must
// fill it in itself.
pxEvAlertRecord EvAlertRow(const EvEvent &event) {
    pxEvAlertRecord row;
    const EvTrigger *t = event.Trigger();
    if (!t)
        return row;
    char flags[16];
    // Written in hexadecimal without a prefix, the form the restoring constructor reads back with
    // base 16.
    std::snprintf(flags, sizeof flags, "%x", event.Flags());
    row.SetText("EHandle", event.Handle());
    row.SetText("EName", t->responseName);
    row.SetText("Net", t->network);
    row.SetText("Apm", t->apm);
    row.SetText("Point", t->point);
    row.SetText("State", std::to_string(t->stateCode));
    row.SetText("DLong2", t->cardNumber);
    row.SetText("DataStr", t->ancillaryText);
    row.SetText("TimeStampTrig", std::to_string(t->triggerTime.GetSeconds()));
    row.SetText("Flags", flags);
    row.SetText("EntryExit", t->cardEvent ? (t->IsEntry() ? "E" : "X") : "");
    row.SetText("CardHolder", t->cardholder);
    return row;
}

// Starts from the alert row's fields and adds the state as a word, where the alert row holds it as
// a number.
pxEvHistoryRecord EvHistoryRow(const EvEvent &event) {
    pxEvHistoryRecord row(EvAlertRow(event));
    if (const EvTrigger *t = event.Trigger())
        row.SetText("hisState", t->stateText);
    return row;
}

} // namespace orvessa::client
