/*
 * Lets the user enter a card search and writes it to the caller's record when the dialog is
 * accepted. The values travel from the record to the bound members in setupWindow, from the
 * controls back to the members in Validate, and from the members to a record in fillRecord.
 * closeWindow drives the way back and stays open when the card range is not valid.
 */
#include "dbshell/cards/search_dialog.h"

#include "custlib/access_frame.h"
#include "dbshell/cards/char_filter.h"
#include "dbshell/shell/config_resources.h"
#include "dbshell/dialogs/dialog_help.h"
#include "dbshell/cards/filter_edit.h"
#include "platform/resources/resources.h"

#include <QLineEdit>

namespace orvessa {

namespace {

// What the edits are read with when blanks are looked for.
constexpr int BlankCheckLength = 49;
// One letter and its terminator.
constexpr int LetterLimit = 2;

bool blanksOnly(const QString &text) {
    // An empty text has nothing to clear, so it does not count as blank.
    if (text.isEmpty())
        return false;
    for (QChar c : text)
        if (c != u' ' && c != u'\t')
            return false;
    return true;
}

// Digits and one "-" at most: a second one has no agreed reading.
bool rangeTextValid(const char *range) {
    int dashes = 0;
    for (const char *p = range; *p; ++p) {
        if (*p == '-')
            ++dashes;
        else if (*p < '0' || *p > '9')
            return false;
    }
    // "100-200", "100-" and an empty text pass; "1-2-3" has two dashes and fails, and a space
    // fails in the loop above.
    return dashes <= 1;
}

} // namespace

SearchDialog::SearchDialog(QWidget *parent, SearchRecord &record)
    : ui::Dialog(parent, kSearchDialog), record_(record) {
    new TFilterEdit(this, SearchLetterFilter, FirstLetterId, LetterLimit);
    new TFilterEdit(this, SearchLetterFilter, LastLetterId, LetterLimit);
    setWindowTitle(QString::fromStdString(res::loadString(CaptionString)));
    bindControls();
    respond(HelpId, ui::Notify::Clicked, [this] { DialogHook(HookCodeDialog, this); });
}

SearchDialog::~SearchDialog() { SetHelpContext(this, 0); }

void SearchDialog::bindControls() {
    ui::TransferBuffer &buffer = transferBuffer();
    buffer.bind(NamePatternId, pattern_);
    buffer.bind(FirstLetterId, firstLetter_);
    buffer.bind(LastLetterId, lastLetter_);
    buffer.bind(CardRangeId, cardRange_);
    buffer.bind(ByNameId, byName_);
    buffer.bind(ByNumberId, byNumber_);
    buffer.bind(ByNameAndNumberId, byNameAndNumber_);
    buffer.bind(ByNumberAndNameId, byNumberAndName_);
}

void SearchDialog::setupWindow() {
    // The members are filled before the base class sets the window up, so the bound values are
    // already the record's by then.
    pattern_ = FieldText(record_.namePattern);
    firstLetter_ = FieldText(record_.firstLetter);
    lastLetter_ = FieldText(record_.lastLetter);
    cardRange_ = FieldText(record_.cardRange);
    byName_ = record_.byName != 0;
    byNumber_ = record_.byNumber != 0;
    byNameAndNumber_ = record_.byNameAndNumber != 0;
    byNumberAndName_ = record_.byNumberAndName != 0;
    ui::Dialog::setupWindow();
    SetHelpContext(this, HelpContext);
}

// Reads the members, not the controls, so what it writes is as fresh as the last transfer.
void SearchDialog::fillRecord(SearchRecord &record) const {
    SetField(record.namePattern, pattern_);
    SetField(record.firstLetter, firstLetter_);
    SetField(record.lastLetter, lastLetter_);
    SetField(record.cardRange, cardRange_);
    record.byName = byName_;
    record.byNumber = byNumber_;
    record.byNameAndNumber = byNameAndNumber_;
    record.byNumberAndName = byNumberAndName_;
}

int SearchDialog::Validate() {
    // Blanks are cleared before the transfer, so the members get the emptied text. A card range of
    // spaces thus counts as no range instead of failing the digit test.
    for (int id : {NamePatternId, FirstLetterId, LastLetterId, CardRangeId})
        if (auto *edit = control<QLineEdit>(id); edit && blanksOnly(edit->text().left(BlankCheckLength)))
            edit->clear();
    transferBuffer().transfer(ui::TransferDirection::OutOfControls, [this](int id) { return control(id); });
    // Checked on a copy: the caller's record changes only when the dialog closes with OK.
    SearchRecord checked = record_;
    fillRecord(checked);
    const int code = rangeTextValid(checked.cardRange) ? 0 : BadCardRange;
    if (code != 0)
        ShowError(code);
    return code;
}

// The code is not looked at, since the card range is the one field that can fail. Its text is kept
// and selected, ready to be typed over.
void SearchDialog::ShowError(int) {
    if (auto *edit = control<QLineEdit>(CardRangeId)) {
        edit->setFocus(Qt::OtherFocusReason);
        edit->selectAll();
    }
}

void SearchDialog::closeWindow(int code) {
    // Only OK is checked and stored; any other code closes the window with the record as it was.
    if (code == ui::IdOk) {
        if (Validate() != 0)
            return;
        // Relies on the transfer Validate has just made, so it must come after it.
        fillRecord(record_);
    }
    ui::Dialog::closeWindow(code);
}

} // namespace orvessa
