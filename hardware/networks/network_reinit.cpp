// NetworkEdit: the offer to re-initialise a saved network's APMs, so that the I/O server
// downloads each of them again.
#include "hardware/networks/network_edit.h"

#include "common/objectpath.h"
#include "common/strlist.h"
#include "dbshell/door_cards/card_progress.h"
#include "dbshell/queue/dispatch_queue.h"
#include "dbshell/dialogs/error_dialog.h"
#include "dbshell/zones/related_update.h"
#include "platform/ui/message_box.h"

#include <set>
#include <string>
#include <utility>

namespace orvessa {

namespace {

constexpr int MessageReinitialize = 574, MessageAreYouSure = 406;

// The APM's door cards rebuilt for its new download, under the update's progress dialog.
void updateApmCards(const pxAPMRecord &apm, QWidget *parent) {
    CardUpdate update(apm, parent, kApmCardUpdate);
    update.execute();
    ToldWhenDoorCardsRefused(update, parent);
}

// The static is built on first use and returned by reference, so that SetApmCardRebuild can swap
// it in place.
ApmCardRebuild &cardRebuild() {
    static ApmCardRebuild rebuild = updateApmCards;
    return rebuild;
}

} // namespace

ApmCardRebuild SetApmCardRebuild(ApmCardRebuild rebuild) {
    // An empty rebuild puts the program's own back, so RebuildApmCards never calls an empty
    // function, which would throw.
    return std::exchange(cardRebuild(), rebuild ? std::move(rebuild) : ApmCardRebuild(updateApmCards));
}

void RebuildApmCards(const pxAPMRecord &apm, QWidget *parent) { cardRebuild()(apm, parent); }

void NetworkEdit::OfferReinitialize(const std::string &network) {
    pxAPMRecord apm;
    const int networkField = pxAPMRecord::Index("Network");
    if (mode_ == ModeNew || !tables_.apms.FindWhere(apm, {{networkField, network}}))
        return;
    ErrorDialog &messages = ProgramMessages();
    if (messages.MessageBoxFromResource(this, MessageReinitialize, ui::BoxYesNo, ErrorDialog::kObjectGroup) !=
            ui::AnswerYes ||
        messages.MessageBoxFromResource(this, MessageAreYouSure, ui::BoxYesNo, ErrorDialog::kQuestionGroup) !=
            ui::AnswerYes)
        return;
    TDispatchQueue *queue = ProgramDispatchQueue();
    // Without a queue, or when sending is not allowed, the rows are still marked and the cards
    // rebuilt; only the commands are left out.
    const bool sendAllowed = queue && queue->SendAllowed();

    StringList names;
    // The names are gathered before the loop sets Initialized to "N", the very column this
    // selection filters on. APMs not at "Y" are left alone.
    tables_.apms.GetFieldValuesWhere(names, pxAPMRecord::Index("Name"),
                                     {{networkField, network}, {pxAPMRecord::Index("Initialized"), "Y"}});
    std::set<std::string> paths; // sent in sorted order
    for (const nstring &name : names) {
        pxAPMRecord row;
        row.SetText("Name", name.Text());
        row.SetText("Network", network);
        // Looked up by name and network together; a row no longer found is skipped.
        if (!tables_.apms.Find(row))
            continue;
        row.SetText("Initialized", "N");
        row.SetText("Modified", "Y");
        tables_.apms.Update(row);
        if (sendAllowed)
            paths.insert(JoinAtFields(network, name.Text()));
        RelatedUpdate(network.c_str(), name.Text()).MarkAllModified();
        RebuildApmCards(row, this);
    }
    // The commands are added only after the loop has updated the rows and rebuilt their cards. The
    // set is empty unless sendAllowed was true, which implies a queue, so the pointer needs no
    // check here. WriteRecord commits them.
    for (const std::string &path : paths)
        queue->Add(path.c_str(), kApmKind, kInitializeCode);
}

} // namespace orvessa
