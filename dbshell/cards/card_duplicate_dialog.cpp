/*
 * Asks for the name and number of a duplicated card and closes with OK only for a number that is
 * present and free. The constructor ties the four controls to the caller's buffer, and CmOk checks
 * the new number against the card tables before it lets the window close.
 */
#include "dbshell/cards/card_duplicate_dialog.h"

#include "custlib/filtered_edits.h"
#include "dbshell/cards/card_number.h"
#include "dbshell/shell/config_resources.h"
#include "dbshell/dialogs/dialog_help.h"
#include "dbshell/dialogs/error_dialog.h"
#include "platform/ui/message_box.h"
#include "platform/ui/window.h"

#include <QLineEdit>

namespace orvessa {

namespace {

constexpr int MessageNumberTaken = 743;
constexpr int MessageNoNumber = 741;

} // namespace

CardDuplicateDialog::CardDuplicateDialog(QWidget *parent, CardDuplicateBuffer &buffer)
    : ui::Dialog(parent, kCardDuplicateDialog) {
    new TNumEdit(this, NewNumberId, TextLength + 1);
    transferBuffer().bind(NewNameId, buffer.newName);
    transferBuffer().bind(OldNameId, buffer.oldName);
    transferBuffer().bind(NewNumberId, buffer.newNumber);
    transferBuffer().bind(OldNumberId, buffer.oldNumber);
}

// Undoes the help context set in setupWindow.
CardDuplicateDialog::~CardDuplicateDialog() { SetHelpContext(this, 0); }

void CardDuplicateDialog::setupWindow() {
    ui::Dialog::setupWindow();
    SetHelpContext(this, HelpContext);
}

void CardDuplicateDialog::CmOk() {
    // The number is read from the control itself, cut to 30 characters; a missing control counts
    // as an empty number and is refused below.
    const auto *edit = control<QLineEdit>(NewNumberId);
    const std::string number = edit ? edit->text().left(TextLength).toStdString() : std::string();
    // A card without a number cannot be told from any other: asked again, as a new card is.
    if (number.empty()) {
        ProgramMessages().MessageBoxFromResource(this, MessageNoNumber, ui::BoxOk, ErrorDialog::kObjectGroup);
        return;
    }
    // 07 is the number 7: taken when 7 is.
    if (CardNumberTaken(number)) {
        ProgramMessages().MessageBoxFromResource(this, MessageNumberTaken, ui::BoxOk, ErrorDialog::kObjectGroup);
        return;
    }
    // Reached only when both checks pass; each refusal returns earlier and leaves the dialog open.
    closeWindow(ui::IdOk);
}

} // namespace orvessa
