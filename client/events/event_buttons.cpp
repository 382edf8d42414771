// ZandrelWindow: the event buttons, whose state follows the selected event and the operator's
// event rights, and the actions they start.
#include "client/shell/zandrel_window.h"

#include "client/shell/client_ids.h"
#include "client/shell/client_menus.h"
#include "client/shell/zandrel_frame.h"
#include "common/event_prefs.h"
#include "custlib/colored_list_box.h"
#include "platform/resources/resources.h"

#include <QAction>
#include <QToolBar>

namespace orvessa {

using namespace client;

namespace {

QString text(int stringId) { return QString::fromStdString(res::loadString(stringId)); }

} // namespace

// Works out the acknowledge mode, the button's face and the enabled flags from the selected event
// and eventRights_. The double-click and hot key handlers below rely on those flags, so this has
// to run again after the selection or the rights change, as CmFindNew does.
void ZandrelWindow::UpdateEventButtons() {
    int actions = 0;
    ClientEvent *event = eventList_ ? eventList_->SelectedEvent() : nullptr;
    if (!event) {
        statusFields_[0]->setText(text(StrPriority));
        statusFields_[1]->clear();
        statusFields_[2]->clear();
    } else if (event->IsPlaceholder()) {
        // actions stays 0 for a placeholder, so the flags below all become false, just as when
        // nothing is selected.
        ShowWarningString(StrStaticUpdateError);
    } else {
        actions = event->GetActionFlags();
        ShowEventStatus(event);
    }
    // An operator who may acknowledge may also clear an event that offers both.
    int rights = eventRights_;
    // With ActAcknowledge as the only right, an event that offers both bits ends as AckAndClear.
    // An event that offers ActClear alone does not pass this test, so neither bit remains in
    // effective and the mode is AckNone.
    if ((rights & ActAcknowledge) && (actions & ActAcknowledge))
        rights |= ActClear;
    const int effective = actions & rights;
    switch (effective & (ActAcknowledge | ActClear)) {
    case ActAcknowledge: ackMode_ = AckOnly; SetAcknowledgeFace(BmpAcknowledge); break;
    case ActAcknowledge | ActClear: ackMode_ = AckAndClear; SetAcknowledgeFace(BmpAckClear); break;
    case ActClear: ackMode_ = ClearOnly; SetAcknowledgeFace(BmpClear); break;
    // The idle state has no face of its own: the combined one is shown while acknowledgeEnabled_
    // becomes false.
    default: ackMode_ = AckNone; SetAcknowledgeFace(BmpAckClear); break;
    }
    acknowledgeEnabled_ = ackMode_ != AckNone;
    commentEnabled_ = effective & ActComment;
    instructionsEnabled_ = effective & ActInstructions;
    cardGraphicEnabled_ = effective & ActCardPicture;
    graphicEnabled_ = effective & ActGraphic;
    EnableCommands();
}

void ZandrelWindow::ShowEventStatus(ClientEvent *event) {
    statusFields_[0]->setText(text(StrPriority) + QString::fromStdString(event->PriorityText()));
    // Without event rights the operator sees the priority alone, and the early return also keeps a
    // picture from opening by itself.
    if (eventRights_ == 0) {
        statusFields_[1]->clear();
        statusFields_[2]->clear();
        return;
    }
    const int actions = event->GetActionFlags();
    if (event->IsCardEvent())
        statusFields_[1]->setText(text(StrCardInfo) + QString::fromStdString(event->CardText()));
    else
        statusFields_[1]->clear();
    statusFields_[2]->setText(QString::fromStdString(event->AncillaryText()));
    if (!event->ShowsAutomatically())
        return;
    // A card event opens its card picture, another event its graphic, and neither opens unless the
    // event offers it. UpdateEventButtons sets the enabled flags only after this call, so they may
    // still describe the previous selection; the test therefore reads the event's own action
    // flags.
    if (event->IsCardEvent() && (actions & ActCardPicture))
        RunEventAction(CmCardGraphicId);
    else if (!event->IsCardEvent() && (actions & ActGraphic))
        RunEventAction(CmEventGraphicId);
}

void ZandrelWindow::SetAcknowledgeFace(int face) {
    ZandrelFrame *frame = Frame();
    QToolBar *bar = frame ? frame->bottomToolBar() : nullptr;
    // The face on display is read from the first action's property, so the button is replaced only
    // when the face changes. Both this test and the replacement need the acknowledge button to
    // stay at position 0.
    if (!bar || bar->actions().isEmpty() || bar->actions().first()->property("orvessaBitmap").toInt() == face)
        return;
    frame->replaceGadget(bar, 0, AcknowledgeButton(face));
}

// The event is acknowledged (or cleared) only when the event manager answers the request.
void ZandrelWindow::CmAcknowledge() {
    ClientEvent *event = eventList_ ? eventList_->SelectedEvent() : nullptr;
    if (event && !event->IsPlaceholder())
        event->RequestAckOrClear(userId_);
    ShrinkIfEmpty();
}

void ZandrelWindow::CmFindNew() {
    const int row = eventList_ ? eventList_->FirstUnacknowledged() : -1;
    // A negative row means that there is no list or nothing left to acknowledge; the selection
    // then stays where it is.
    if (row < 0)
        return;
    eventList_->SelectRow(row);
    UpdateEventButtons();
}

// Starts the action chosen in the preferences, subject to the same enabled flags as the buttons.
// When the event does not allow that action, the double click does nothing and shows no warning.
void ZandrelWindow::RunDoubleClickAction() {
    if (!(static_cast<std::uint32_t>(privilegeMask_) & PrivEvents))
        return;
    switch (ClientEventPrefs().GetDoubleClick()) {
    case DcAckClear:
        if (acknowledgeEnabled_)
            CmAcknowledge();
        break;
    case DcComment:
        if (commentEnabled_)
            RunEventAction(CmCommentId);
        break;
    case DcInstructions:
        if (instructionsEnabled_)
            RunEventAction(CmInstructionsId);
        break;
    case DcGraphic:
        if (graphicEnabled_)
            RunEventAction(CmEventGraphicId);
        break;
    case DcCardGraphic:
        if (cardGraphicEnabled_)
            RunEventAction(CmCardGraphicId);
        break;
    default: break;
    }
}

// Tests neither rights nor enabled flags, so a caller must have checked them first. An id that is
// not listed is ignored.
void ZandrelWindow::RunEventAction(int command) {
    switch (command) {
    case CmCommentId: CommentSelectedEvent(); break;
    case CmInstructionsId: ShowSelectedInstructions(); break;
    case CmEventGraphicId: ShowSelectedEventGraphic(); break;
    case CmCardGraphicId: ShowSelectedCardGraphic(); break;
    default: break;
    }
}

// An event the event manager never saw cannot be commented: no request could name it.
void ZandrelWindow::CommentSelectedEvent() {
    ClientEvent *event = eventList_ ? eventList_->ActionEvent() : nullptr;
    if (!event || event->IsLocalOnly())
        ShowWarningString(StrNoEventToComment);
    else
        event->AddComment();
}

void ZandrelWindow::ShowSelectedInstructions() {
    if (ClientEvent *event = eventList_ ? eventList_->ActionEvent() : nullptr)
        event->ShowInstructions();
    else
        ShowWarningString(StrNoEventForInstructions);
}

void ZandrelWindow::ShowSelectedEventGraphic() {
    if (ClientEvent *event = eventList_ ? eventList_->ActionEvent() : nullptr)
        event->ShowGraphic();
    else
        ShowWarningString(StrNoEventForGraphic);
}

void ZandrelWindow::ShowSelectedCardGraphic() {
    // Without an action event this does nothing, whereas the instructions and the event graphic
    // show a warning.
    if (ClientEvent *event = eventList_ ? eventList_->ActionEvent() : nullptr)
        event->ShowCardGraphic();
}

void ZandrelWindow::EvHotKey(int id) {
    // A hot key does not come through a button, so the privilege and the enabled state are tested
    // here. Finding new events depends on unackedExist_ instead, because it needs no selected
    // event.
    const bool events = static_cast<std::uint32_t>(privilegeMask_) & PrivEvents;
    if (id == HotKeyAcknowledge && events && acknowledgeEnabled_)
        CmAcknowledge();
    else if (id == HotKeyFindNew && events && unackedExist_)
        CmFindNew();
}

} // namespace orvessa
