/*
 * Puts a run of door-card changes behind a modal progress dialog and makes sure the run happens
 * once. Set-up posts a close message to the dialog itself, and that message starts the work, which
 * moves the state from waiting through running to done. The kind set by the constructor decides
 * which DoorCardWork call is made, and that call reports back through the dialog. A dialog torn
 * down while still waiting does its work during clean-up. The caller asks about refused writes
 * afterwards.
 */
#include "dbshell/door_cards/card_progress.h"

#include "dbshell/dialogs/message_pump.h"
#include "platform/ui/message_box.h"
#include "platform/ui/window.h"

#include <QEvent>
#include <cstdio>

namespace orvessa {

// ---- TCardProgress ----

TCardProgress::TCardProgress(QWidget *parent) : TProgressDialog(parent, kCardProgressTitle, kCardProgressDialog) {
    // No system menu, so no close box.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
}

void TCardProgress::SetCountText(const std::string &label, int i, int n) { TProgressDialog::SetCountText(label, i, n); }

void TCardProgress::SetProgress(long position, long maximum) { TProgressDialog::SetProgress(position, maximum); }

void TCardProgress::SetMeterText(const std::string &text) { TProgressDialog::SetMeterText(text); }

void TCardProgress::HideMeter() {
    Meter()->setEnabled(false);
    Meter()->hide();
}

bool TCardProgress::PumpMessages() { return PumpWaitingMessages(); }

// ---- CardUpdate ----

CardUpdate::CardUpdate(QWidget *parent, int kind) : TCardProgress(parent), kind_(kind) {}

// Keeps the addresses of both lists, not copies, so they must outlive the run. plan_ stays null,
// which sends DoWork to UpdateDoorCards.
CardUpdate::CardUpdate(const CardTextList &cards, const CardTextList &doors, QWidget *parent, int opcode, bool add)
    : CardUpdate(parent, kAccessGroupCardUpdate) {
    cards_ = &cards;
    doors_ = &doors;
    opcode_ = opcode;
    add_ = add;
}

CardUpdate::CardUpdate(const DoorCardPlan &plan, QWidget *parent, int opcode)
    : CardUpdate(parent, kAccessGroupCardUpdate) {
    plan_ = &plan;
    opcode_ = opcode;
}

// The group name is copied, with null becoming empty, but the cards stay the caller's. No doors
// are passed because UpdateForCardGroup works them out from the group.
CardUpdate::CardUpdate(const char *cardGroup, const CardTextList &cards, QWidget *parent, int opcode, bool add)
    : CardUpdate(parent, kCardGroupCardUpdate) {
    cardGroup_ = cardGroup ? cardGroup : "";
    cards_ = &cards;
    opcode_ = opcode;
    add_ = add;
}

CardUpdate::CardUpdate(const pxCardRecord &card, QWidget *parent, int opcode) : CardUpdate(parent, kOneCardUpdate) {
    card_ = card;
    opcode_ = opcode;
}

CardUpdate::CardUpdate(const pxAPMRecord &apm, QWidget *parent, int mode) : CardUpdate(parent, kApmCardUpdate) {
    apm_ = apm;
    mode_ = mode;
}

CardUpdate::CardUpdate(const pxPointRecord &door, QWidget *parent, int mode) : CardUpdate(parent, kDoorCardUpdate) {
    point_ = door;
    mode_ = mode;
}

void CardUpdate::setupWindow() {
    TCardProgress::setupWindow();
    // Posted rather than run here, so that set-up returns before the long work begins.
    ui::postMessage(this, ui::MsgClose);
}

bool CardUpdate::event(QEvent *event) {
    if (event->type() == ui::MessageEvent::eventType() &&
        static_cast<ui::MessageEvent *>(event)->number() == ui::MsgClose) {
        Run();
        return true;
    }
    return TCardProgress::event(event);
}

// Only the work's own end closes the dialog: closed before the work, it would never be done.
bool CardUpdate::canClose() { return state_ == State::done; }

void CardUpdate::EvSysCommand(int) {}

void CardUpdate::Run() {
    // Messages pumped during the work can bring another close message here; the state is then
    // running, so the call returns without starting a second run.
    if (state_ != State::waiting)
        return;
    Work();
    EndWork();
}

void CardUpdate::Work() {
    state_ = State::running;
    {
        // The dialog itself is the progress receiver. The block ends the work object's life before
        // the state becomes done, so AllWritten has to be read inside it.
        DoorCardWork work(*this);
        DoWork(work);
        refused_ = !work.AllWritten();
    }
    state_ = State::done;
}

// Closed before it was shown (a program without an operator cancels its dialogs at once): the
// work is done all the same, or the door tables would miss what the caller has saved.
void CardUpdate::cleanupWindow() {
    if (state_ == State::waiting)
        Work();
    TCardProgress::cleanupWindow();
}

void CardUpdate::DoWork(DoorCardWork &work) {
    switch (kind_) {
    case kApmCardUpdate: work.UpdateForApm(apm_, mode_); break;
    case kCardGroupCardUpdate: work.UpdateForCardGroup(*cards_, cardGroup_.c_str(), opcode_, add_); break;
    case kAccessGroupCardUpdate:
        // The two constructors of this kind set either the plan or both lists, so the list
        // pointers may be followed only when plan_ is null.
        if (plan_)
            work.ApplyPlan(*plan_, opcode_);
        else
            work.UpdateDoorCards(*cards_, *doors_, opcode_, add_);
        break;
    case kOneCardUpdate: work.UpdateForCards(card_, opcode_); break;
    case kDoorCardUpdate: work.UpdateForDoor(point_, mode_); break;
    default: break;
    }
}

// ---- CardDelete ----

CardDelete::CardDelete(const char *card, QWidget *parent) : CardUpdate(parent, kCardDeleteUpdate), card_(card ? card : "") {}

void CardDelete::DoWork(DoorCardWork &work) { work.DeleteCard(card_.c_str()); }

// Ask only after the run: refused_ starts false, so an earlier call would answer true.
bool ToldWhenDoorCardsRefused(const CardUpdate &update, QWidget *parent) {
    if (!update.WritesRefused())
        return true;
    // The fixed words take 31 characters and an int at most 11, so 64 bytes hold the text and its
    // end.
    char text[64];
    std::snprintf(text, sizeof text, "Database error #: %d has occurred", TakeLastDbError());
    std::fprintf(stderr, "orvessa: apcard: %s\n", text);
    ui::messageBox(parent, text, "apcard", ui::BoxOk | ui::BoxIconStop);
    return false;
}

} // namespace orvessa
