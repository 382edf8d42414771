/*
 * Edits one card in a tabbed dialog and stores it together with the rows that depend on it. The
 * values pass from the list's buffer, or from defaults in the ini settings, into the controls, and
 * from there through ControlsToCardRow into a card row that is compared with stored_, the row as
 * last loaded or written. WriteRecord writes that row and then, through AfterStore, its index,
 * group, door, misc and badge rows inside one pxUnit. A refusal in a dependent table is passed on
 * through dependentFailed_ rather than through return values, so both save paths clear the flag
 * first and test it afterwards. CheckLimitedUse has to run before the tabs, the defaults or the
 * status are worked out, since all of them rely on limitedShown_.
 */
#include "card/cards/token_edit.h"

#include "card/cards/add_dialogs.h"
#include "card/cards/card_edit_resources.h"
#include "card/cards/misc_fields.h"
#include "card/cards/picture_control.h"
#include "card/cards/token_dialog.h"
#include "common/pxmanager.h"
#include "common/pxunit.h"
#include "common/timedate.h"
#include "custlib/badging_settings.h"
#include "custlib/filtered_edits.h"
#include "custlib/tab_sheet.h"
#include "dbshell/cards/card_number.h"
#include "dbshell/door_cards/card_progress.h"
#include "dbshell/shell/data_window.h"
#include "dbshell/dialogs/dialog_help.h"
#include "dbshell/queue/dispatch_queue.h"
#include "dbshell/dialogs/error_dialog.h"
#include "dbshell/dialogs/wait_cursor.h"
#include "platform/dbengine/dbengine.h"
#include "platform/ini/ini.h"
#include "platform/ui/list_controls.h"
#include "platform/ui/message_box.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace orvessa {

namespace {

constexpr int TitleCard = 22; // string 1022 "Card"
constexpr int MessageNoNumber = 741, MessageNumberTaken = 523, MessageDatesOrder = 750, MessageDatesFormat = 751;
constexpr const char *CardSection = "Card";
constexpr const char *PrefsSection = "Database Prefs";
// Also the longest card number NextNumber will propose; numberKey allows one character more for
// the leading "+".
constexpr std::size_t ValueLength = 30;

// The radios in the order the status is read: Lost, Suspended, Active, Expired, InActive.
constexpr struct {
    // Control id of the radio button, the same in each dialog handed to CheckStatusRadio or
    // CheckedStatusLetter.
    int id;
    // Letter kept in the card row's "Status" field and in the list's buffer.
    char letter;
} StatusRadios[] = {{TokenEdit::LostId, 'L'},
                    {TokenEdit::SuspendedId, 'S'},
                    {TokenEdit::ActiveId, 'A'},
                    {TokenEdit::ExpiredId, 'E'},
                    {TokenEdit::InactiveId, 'I'}};

// Control ids by tab page, consumed by AddCardPages. A control missing from these lists is not
// attached to a page there.
constexpr int GeneralControls[] = {100, 102, 103, 118, 128, 129, 131, 132, 130, 127, 101};
constexpr int CardGroupControls[] = {110, 112, 111};
constexpr int LimitedUseControls[] = {113, 114, 115, 116, 117, 134};
constexpr int BadgeControls[] = {106, 107, 108, 109, 119};

std::string cardKey(const char *key, const char *def) {
    return ini::profileString(CardSection, key, def, ValueLength + 1);
}

// "Number" holds "+" and up to a whole card number.
std::string numberKey() { return ini::profileString(CardSection, "Number", "+1000", ValueLength + 2); }

// Looks at the first letter only, in either case: "Y", "yes" and "Yes" are true, while an empty
// setting counts as no.
bool yes(const std::string &value) { return !value.empty() && std::toupper(static_cast<unsigned char>(value[0])) == 'Y'; }

// Without a dispatch queue there is nothing to commit, and the call does nothing.
void commitQueue() {
    if (TDispatchQueue *queue = ProgramDispatchQueue())
        queue->Commit();
}

bool badgeExists() { return TBadgingSettings().GetExists(); }

// Keeps ASCII digits only, so "12-34 a" becomes "1234". Testing the range 0 to 9 rather than
// asking for any Unicode digit keeps the narrowing to char exact.
std::string digitsOnly(const QString &text) {
    std::string out;
    for (QChar c : text)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            out.push_back(static_cast<char>(c.unicode()));
    return out;
}

} // namespace

// The comma expression registers the dialog resources before DialogId reaches the base class. With
// the card list as parent the editor shares the list's transfer buffer and takes a copy of its
// current row as the stored state; with another parent list_ is null, which later code tests for.
TokenEdit::TokenEdit(QWidget *parent, const char *, int mode)
    : EditDialog(parent, (RegisterCardEditResources(), DialogId), mode, nullptr, nullptr) {
    table_ = &cards_;
    if ((list_ = dynamic_cast<TokenDialog *>(parent))) {
        buffer_ = &list_->EditBuffer();
        stored_ = list_->CurrentRow();
    }
    wireCommands();
}

// Used by RunNewCard: a new card without a list behind it, so no buffer is filled and no list is
// told of a stored card.
TokenEdit::TokenEdit(QWidget *parent) : EditDialog(parent, (RegisterCardEditResources(), DialogId), ModeNew, nullptr, nullptr) {
    table_ = &cards_;
    wireCommands();
}

TokenEdit::~TokenEdit() { SetHelpContext(this, 0); }

// Both misc buttons, on different tab pages, lead to one handler. The date fields act on losing
// the focus, so the status is not recalculated on each key while a date is half typed.
void TokenEdit::wireCommands() {
    respond(NextCardId, ui::Notify::Clicked, [this] { CmNextCard(); });
    respond(ChangeGroupsId, ui::Notify::Clicked, [this] { CmChangeCardGroups(); });
    respond(MiscInfoId, ui::Notify::Clicked, [this] { CmMiscInfo(); });
    respond(BadgeMiscId, ui::Notify::Clicked, [this] { CmMiscInfo(); });
    respond(GetVideoId, ui::Notify::Clicked, [this] { CmGetVideo(); });
    respond(PrintBadgeId, ui::Notify::Clicked, [this] { CmPrintBadge(); });
    respond(LoadId, ui::Notify::Clicked, [this] { CmLoad(); });
    respond(ActivationId, ui::Notify::FocusLost, [this] { UpdateStatusFromDates(); });
    respond(ExpirationId, ui::Notify::FocusLost, [this] { UpdateStatusFromDates(); });
}

int TokenEdit::CreateControls() {
    name_ = new TNameEdit(this, NameId, 31);
    number_ = new TNumEdit(this, NumberId, 31);
    activation_ = new TDateEdit(this, ActivationId, 9);
    expiration_ = new TDateEdit(this, ExpirationId, 9);
    tabs_ = new TTabSheet(this, TabsId);
    picture_ = new TPictureControl(this, PictureId);
    pictures_ = std::make_unique<CardPicture>(picture_);
    tabs_->SetManageEnabling(false);
    connect(tabs_, &QTabBar::currentChanged, this, [this] { PageChanged(); });
    // Keys are filtered as typed; a pasted text loses its non-digits here.
    connect(number_, &QLineEdit::textChanged, this, [this](const QString &text) {
        // Setting the cleaned text fires this signal again from within itself. Pasting "12-34"
        // sets "1234"; the nested call finds that text already clean and sets nothing, which ends
        // the recursion.
        const std::string digits = digitsOnly(text);
        if (QString::fromStdString(digits) != text)
            number_->setText(QString::fromStdString(digits));
        EvNumberChanged();
    });
    char title[ErrorDialog::kBufferSize];
    ProgramMessages().GetTitleResString(title, sizeof title, TitleCard);
    SetCaptionTitle(title);
    // A setting that is not a number gives 0 through atoi, so the PIN is then the plain remainder.
    keypadIndex_ = std::atoi(ini::profileString(PrefsSection, "KPIndex", "0", 4).c_str());
    return 0;
}

void TokenEdit::SetupWindow() {
    EditDialog::SetupWindow();
    fromBuffer();
    // Must come before SetupTabs, which reads limitedShown_ to decide whether Limited Use gets a
    // tab.
    CheckLimitedUse();
    // Pages are added only to an empty sheet, so a second call does not add them twice.
    if (tabs_->Pages().empty())
        SetupTabs();
    SetHelpContext(this, HelpContext);
}

void TokenEdit::SetupTabs() { AddCardPages(*tabs_, limitedShown_, badgeExists()); }

// Takes the sheet and two flags instead of an editor, so it relies on no editor state. A page
// whose flag is false is still added with its controls; only the flag given to AddPage differs.
void AddCardPages(TTabSheet &tabs, bool limitedUseTab, bool badgeTab) {
    auto page = [&tabs](const char *title, int number, bool withTab, auto &ids) {
        tabs.AddPage(QString::fromUtf8(title), number, withTab);
        for (int id : ids)
            tabs.AddControl(number, id, true, true);
    };
    page("General", TokenEdit::GeneralPage, true, GeneralControls);
    page("Card Groups", TokenEdit::CardGroupsPage, true, CardGroupControls);
    page("Limited Use", TokenEdit::LimitedUsePage, limitedUseTab, LimitedUseControls);
    page("Badge", TokenEdit::BadgePage, badgeTab, BadgeControls);
}

void TokenEdit::PageChanged() { tabs_->ShowPage(tabs_->currentIndex()); }

// The list's buffer into the controls.
void TokenEdit::fromBuffer() {
    // An editor opened without the list has no buffer; its controls are then left as they are.
    if (!buffer_)
        return;
    control<QCheckBox>(MasterId)->setChecked(buffer_->master);
    control<QCheckBox>(TrackingId)->setChecked(buffer_->tracking);
    control<QCheckBox>(OverrideId)->setChecked(buffer_->overrideAntiPassback);
    // A status that is not exactly one letter matches no radio; UpdateStatusFromDates later turns
    // "none checked" into Active.
    for (const auto &radio : StatusRadios)
        control<QRadioButton>(radio.id)->setChecked(buffer_->status.size() == 1 && buffer_->status[0] == radio.letter);
    name_->setText(QString::fromStdString(buffer_->name));
    number_->setText(QString::fromStdString(buffer_->number));
}

// Counterpart of fromBuffer. WriteRecord calls it after the unit is finished, so a refused save
// does not reach the list's buffer.
void TokenEdit::toBuffer() {
    if (!buffer_)
        return;
    buffer_->master = control<QCheckBox>(MasterId)->isChecked();
    buffer_->tracking = control<QCheckBox>(TrackingId)->isChecked();
    buffer_->overrideAntiPassback = control<QCheckBox>(OverrideId)->isChecked();
    buffer_->status = StatusLetter();
    buffer_->name = name_->text().toStdString();
    buffer_->number = number_->text().toStdString();
}

void TokenEdit::LoadControls() {
    // Fills what the buffer does not carry: PIN, groups, dates and the badge part, the dates
    // coming from stored_.
    ShowPin();
    FillCardGroups();
    activation_->setText(QString::fromUtf8(stored_.Text("Start Date")));
    expiration_->setText(QString::fromUtf8(stored_.Text("End Date")));
    pictures_->Clear();
    if (badgeSettings_.GetExists())
        FillBadgePart();
    // The baseline for IsChanged, taken after FillBadgePart so that filling the badge part does
    // not itself count as a change.
    oldTemplate_ = TemplateNumber();
    if (ShowLogo())
        LoadLogo();
}

// Fits buttons and pages to the mode and to the operator's rights, then returns to the first page.
// CmNextCard calls it again for each further card, so each state it sets has to be right when
// repeated.
int TokenEdit::ApplyViewMode() {
    if (mode_ != ModeNew)
        showControl(NextCardId, false);
    if (mode_ == ModeView)
        tabs_->ShowControl(ChangeGroupsId, false);
    // Without the view right both ways into the misc fields are hidden; CmMiscInfo checks the same
    // right again.
    if ((LoggedOnRights() & MiscViewRight) == 0) {
        tabs_->ShowControl(MiscInfoId, false);
        tabs_->ShowControl(BadgeMiscId, false);
    }
    EditDialog::ApplyViewMode();
    badgeWritten_ = false;
    const bool badgesOn = TBadgingSettings().GetEnabled();
    for (int id : {GetVideoId, PrintBadgeId})
        tabs_->EnableControl(id, badgesOn && mode_ != ModeView);
    // The sheet enables a page's control only while that page is shown; these stay as set.
    EnableBadgeButtons(badgesOn && mode_ != ModeView);
    // Loading sends the stored card to the doors, and a new card has no stored row yet.
    showControl(LoadId, mode_ != ModeNew);
    if (QWidget *load = control(LoadId))
        load->setEnabled(mode_ != ModeNew);
    UpdateStatusFromDates();
    tabs_->RefreshPages();
    tabs_->setCurrentIndex(0);
    tabs_->ShowPage(0);
    return 0;
}

// ---- defaults, status, PIN ----

std::string TokenEdit::KeypadPin(const std::string &number, int keypadIndex) {
    // Returns the number modulo 256 plus the keypad index, as text. "1000" with index 0 gives 232,
    // and with index 5 gives 237. The index is added after the reduction, so the result can exceed
    // 255: a remainder of 250 and index 10 give 260. An empty number has no PIN.
    if (number.empty())
        return {};
    // The digit string's value mod 256, exact however long the number is.
    int rest = 0;
    // Reducing at each digit leaves the final remainder unchanged and keeps the value at most 255
    // * 10 + 9 = 2559. For "1000" it runs 1, 10, 100, then 1000 % 256 = 232.
    for (char c : number)
        if (c >= '0' && c <= '9')
            rest = (rest * 10 + (c - '0')) % 256;
    return std::to_string(rest + keypadIndex);
}

// Adds one to the decimal string by hand, because a number of up to 30 digits does not fit an
// integer type. From the right, each 9 becomes 0 and carries on; the first other digit is raised
// and ends the loop. So "1299" becomes "1300".
std::string TokenEdit::NextNumber(const std::string &digits) {
    std::string n = CanonicalCardNumber(digits);
    if (n.empty())
        n = "0";
    // Signed on purpose: the index has to reach -1 to show that every digit was a 9.
    int i = static_cast<int>(n.size()) - 1;
    for (; i >= 0; --i) {
        if (n[i] != '9') {
            ++n[i];
            break;
        }
        n[i] = '0';
    }
    // The carry ran off the front: "999" has become "000" and gets a leading 1, giving "1000".
    // Thirty nines grow to 31 digits this way and are returned as empty.
    if (i < 0)
        n.insert(n.begin(), '1');
    // Past the last number the field holds there is none to propose.
    return n.size() > ValueLength ? std::string() : n;
}

// Recomputed from the number field each time, so the label follows typing, pasting and clearing;
// an empty number empties it.
void TokenEdit::ShowPin() {
    if (QLabel *pin = control<QLabel>(PinId))
        pin->setText(QString::fromStdString(KeypadPin(number_->text().toStdString(), keypadIndex_)));
}

void TokenEdit::EvNumberChanged() { ShowPin(); }

void TokenEdit::LoadDefaults() {
    // A blank row becomes the stored state, so IsChanged measures a new card against nothing
    // rather than against the previous card.
    stored_ = pxCardRecord();
    name_->setText(QString::fromStdString(cardKey("Name", "Name")));
    std::string number = numberKey();
    // The "+" marks a setting that counts upward after each new card and is not part of the
    // number: "+1000" proposes 1000.
    if (!number.empty() && number[0] == '+')
        number.erase(0, 1);
    const std::string digits = digitsOnly(QString::fromStdString(number));
    // A number already in use is not proposed; the field stays empty, and Validate then insists
    // that the operator enter one.
    if (!digits.empty() && !CardNumberTaken(digits))
        number_->setText(QString::fromStdString(digits));
    else
        number_->clear();
    ShowPin();
    // The dates first: a default status "I" is InActive only when they put limited use in effect.
    if (limitedShown_) {
        activation_->setText(QString::fromStdString(cardKey("Start Date", "")));
        expiration_->setText(QString::fromStdString(cardKey("End Date", "")));
    } else {
        activation_->clear();
        expiration_->clear();
    }
    // Only the first letter counts, so "Lost" and "l" both mean L. An empty setting gives the null
    // character, which SetStatus treats as Active.
    const std::string status = cardKey("Status", "A");
    SetStatus(status.empty() ? '\0' : static_cast<char>(std::toupper(static_cast<unsigned char>(status[0]))));
    control<QCheckBox>(MasterId)->setChecked(yes(cardKey("Master", "N")));
    control<QCheckBox>(TrackingId)->setChecked(yes(cardKey("Tracking", "N")));
    control<QCheckBox>(OverrideId)->setChecked(yes(cardKey("Override AntiPassback", "N")));
}

// Takes E even while limited use is not in effect; UpdateStatusFromDates is what turns such a card
// into Suspended.
void TokenEdit::SetStatus(char letter) {
    // Any other letter is Active here; an InActive card needs limited use in effect.
    if (letter == 'I' && !LimitedUseInEffect())
        letter = 'S';
    else if (letter != 'E' && letter != 'I' && letter != 'L' && letter != 'S')
        letter = 'A';
    CheckStatusRadio(*this, letter);
}

std::string TokenEdit::StatusLetter() const { return CheckedStatusLetter(*this); }

// With no operator record the mask is 0, so each test for a right fails.
std::uint32_t LoggedOnRights() {
    const pxOperatorRecord *row = ProgramOperator();
    return row ? static_cast<std::uint32_t>(OperatorPrivilegeMask(*row)) : 0;
}

// Clears the checked radio first and then checks the one for the letter. A letter outside the
// table therefore leaves all of them off. It works on any dialog that uses the same radio ids.
void CheckStatusRadio(ui::Dialog &dialog, char letter) {
    for (const auto &radio : StatusRadios) {
        auto *button = dialog.control<QRadioButton>(radio.id);
        if (button->isChecked()) {
            // Auto-exclusive radios refuse to be unchecked one by one.
            button->setAutoExclusive(false);
            button->setChecked(false);
            button->setAutoExclusive(true);
            // One radio at most is checked in an exclusive group, so the search can stop here.
            break;
        }
    }
    for (const auto &radio : StatusRadios)
        if (radio.letter == letter)
            dialog.control<QRadioButton>(radio.id)->setChecked(true);
}

// Empty when no radio is checked; callers must allow for that.
std::string CheckedStatusLetter(const ui::Dialog &dialog) {
    for (const auto &radio : StatusRadios)
        if (dialog.control<QRadioButton>(radio.id)->isChecked())
            return std::string(1, radio.letter);
    return {};
}

// ---- card groups ----

void TokenEdit::FillCardGroups() {
    // Rebuilds the four lists shared with the group dialog. Pending additions and removals belong
    // to the card shown before and are dropped with it.
    additions_.Flush();
    members_.Flush();
    available_.Flush();
    removals_.Flush();
    pxCardGroupName().GetFieldValues(available_, 0);
    if (mode_ == ModeNew) {
        // A default group is taken only if it exists and is not yet a member. With groups A, B and
        // C and both settings naming A, the card is in A once, and B and C stay available.
        for (const char *key : {"CG1", "CG2"}) {
            const nstring group(cardKey(key, "").c_str());
            if (*group.Text() && available_.HasMember(group) && !members_.HasMember(group))
                members_.Add(group);
        }
    } else {
        // Reads the group names of the membership rows whose field 1 holds this card's number.
        pxCardGroups().GetFieldValuesWhere(members_, 0, {{1, stored_.Text("Number")}});
    }
    // Keeps the two lists disjoint: a group the card is in is not offered again.
    for (const nstring &member : members_)
        available_.Detach(member);
    refillGroupList();
}

void TokenEdit::refillGroupList() {
    auto *list = control<ui::ListBox>(GroupListId);
    if (!list)
        return;
    list->ClearList();
    for (const nstring &member : members_)
        list->AddString(QString::fromUtf8(member.Text()));
}

// Changes only the lists in memory. The membership rows are written by UpdateCardGroups when the
// card is saved, and groupsChanged_ makes IsChanged report the change even if no field of the card
// differs.
void TokenEdit::CmChangeCardGroups() {
    AddDialog dialog(this, nullptr, "Card Groups Available", "Card Groups this Card is in", additions_, members_,
                     available_, removals_, AddDialog::SortedDialog);
    if (dialog.execute() != ui::IdOk)
        return;
    groupsChanged_ = true;
    refillGroupList();
}

// ---- what changed, saving ----

void TokenEdit::ControlsToCardRow(pxCardRecord &row) {
    // The status follows from the dates, so it is brought up to date before it is read. As
    // IsChanged comes through here too, merely asking whether something changed can move the
    // status radio.
    UpdateStatusFromDates();
    row.SetText("Number", number_->text().toStdString());
    row.SetText("Name", name_->text().toStdString());
    // The field holds the fixed text "C"; the PIN on screen is computed from the number and is not
    // stored here.
    row.SetText("PIN", "C");
    row.SetText("Master", control<QCheckBox>(MasterId)->isChecked() ? "Y" : "N");
    row.SetText("Tracking", control<QCheckBox>(TrackingId)->isChecked() ? "Y" : "N");
    row.SetText("Override AntiPassback", control<QCheckBox>(OverrideId)->isChecked() ? "Y" : "N");
    row.SetText("Status", StatusLetter());
    row.SetText("Start Date", activation_->text().toStdString());
    row.SetText("End Date", expiration_->text().toStdString());
}

bool TokenEdit::IsChanged() {
    // Starts from a copy of the stored row, so fields that ControlsToCardRow does not set compare
    // equal.
    pxCardRecord row = stored_;
    ControlsToCardRow(row);
    // Where badges exist, a card without a badge row counts as changed even if nothing was edited;
    // otherwise WriteRecord would return early and not reach UpdateBadge.
    return !row.IsEqual(stored_) || groupsChanged_ || miscChanged_ || TemplateNumber() != oldTemplate_ ||
           (badgeSettings_.GetExists() && !HasBadgeRow(number_->text().toStdString()));
}

// Checks in order: a number, its being free, both dates readable, their order. The first failure
// is told and ends the check, so one message appears at a time.
bool TokenEdit::Validate() {
    const std::string number = number_->text().toStdString();
    if (number.empty()) {
        ProgramMessages().MessageBoxFromResource(this, MessageNoNumber, ui::BoxOk, ErrorDialog::kObjectGroup);
        number_->setFocus();
        return false;
    }
    // An edited card that keeps its number would find itself as the owner, so the check runs only
    // when the number differs: 1000 left at 1000 passes unchecked, 1000 changed to 1001 is looked
    // up.
    if ((mode_ == ModeNew || (mode_ == ModeEdit && number != stored_.Text("Number"))) && CardNumberTaken(number)) {
        ProgramMessages().MessageBoxFromResource(this, MessageNumberTaken, ui::BoxOk, ErrorDialog::kObjectGroup);
        number_->setFocus();
        return false;
    }
    // Dates come in pairs. One filled and one empty is refused with the same message as a date
    // that cannot be read.
    const bool bothValid = activation_->IsValid() && expiration_->IsValid();
    if (!bothValid || activation_->text().isEmpty() != expiration_->text().isEmpty()) {
        ProgramMessages().MessageBoxFromResource(this, MessageDatesFormat, ui::BoxOk, ErrorDialog::kObjectGroup);
        return false;
    }
    if (!activation_->text().isEmpty() && !DatesInOrder()) {
        ProgramMessages().MessageBoxFromResource(this, MessageDatesOrder, ui::BoxOk, ErrorDialog::kObjectGroup);
        return false;
    }
    return true;
}

bool TokenEdit::SaveRecord() {
    // Cleared first, since a refusal left from an earlier save or load would make a good save look
    // failed. The flag is needed besides the result because WriteRecord returns 1 for a refusal it
    // has already told the operator about.
    dependentFailed_ = false;
    const bool saved = EditDialog::SaveRecord();
    return saved && !dependentFailed_;
}

// The card's rows are stored by then: doors that refused theirs are told as its other tables are.
void TokenEdit::RunCardWork(CardUpdate &work) {
    work.execute();
    // Inside WriteRecord the flag set by reportRefused cancels the whole unit. CmLoad also comes
    // through here with no unit open, and there the refusal is only reported.
    if (work.WritesRefused())
        reportRefused("apcard");
}

// StoreRecord: true when nothing had to be stored or the card row was written. The card's row
// and every row that follows it (index rows, card groups, door cards, badge, the misc row) are
// one unit of work (common/pxunit.h): a refused one undoes the save, which is told, and the
// editor stays open with the card as it was stored before.
int TokenEdit::WriteRecord(int mode) {
    // Returns 0 when the card row itself could not be written and the caller still has to tell the
    // error. Returns 1 when done, when nothing changed, or when a later step failed and was
    // already told; dependentFailed_ sets the last case apart.
    if (!IsChanged())
        return 1;
    const pxCardRecord old = stored_;
    pxCardRecord row = stored_;
    ControlsToCardRow(row);
    pxCardRecord oldKey = old;
    pxUnit unit(std::string("card ") + row.Text("Number"));
    if (!unit.Begun())
        return 0;
    // The row is written only while it is as loaded: another station's change since (a new
    // status, say) is not undone. A renumbered card replaces its old row.
    const bool renumbered = std::strcmp(old.Text("Number"), row.Text("Number")) != 0;
    // A new card is inserted, a changed number replaces the row read under the old number, and any
    // other change updates in place.
    const bool written = mode == ModeNew ? cards_.Insert(row)
                         : renumbered    ? cards_.ReplaceAsRead(oldKey, row)
                                         : cards_.Update(row);
    if (!written)
        return 0;
    // Both tests are needed: AfterStore returns false only when a new card is taken back, while
    // refused group, door or misc rows show in the flag alone.
    if (!AfterStore(old, row) || dependentFailed_) {
        unit.Cancel();
        dependentFailed_ = true;
        return 1;
    }
    if (!unit.Commit("", "") || !unit.Finish()) {
        unit.Cancel();
        // The comma expression reports first, which sets dependentFailed_, and then returns 1 so
        // that the caller does not report a second time.
        return reportRefused(UsingSql ? "the SQL server" : "the unit's journal"), 1;
    }
    // The row as written is the one the next save in this editor is held to.
    stored_ = row;
    toBuffer();
    return 1;
}

// The result is false in every case, so callers can write "ok = reportRefused(...)" or "... ||
// reportRefused(...)". The flag it sets is what makes the save fail, even where a caller drops the
// returned value.
bool TokenEdit::reportRefused(const char *table) {
    dependentFailed_ = true;
    const int error = TakeLastDbError();
    char text[64];
    std::snprintf(text, sizeof text, "Database error #: %d has occurred", error);
    std::fprintf(stderr, "orvessa: Card: %s: %s\n", table, text);
    ui::messageBox(this, text, table, ui::BoxOk | ui::BoxIconStop);
    return false;
}

// False when the new card's row was taken back (its index rows could not be written).
bool TokenEdit::AfterStore(const pxCardRecord &old, const pxCardRecord &row) {
    if (mode_ == ModeNew) {
        // The index rows first: a card taken back for want of them has nothing else yet.
        if (!UpdateIndexTables(nullptr, row))
            return false;
        // Passing the same row twice means the status cannot differ. A new card without groups
        // still reaches the doors, because UpdateCardGroups sends the card itself when no
        // membership changed.
        UpdateCardGroups(row, row);
    } else {
        // The results of these steps are not tested here; a refusal reaches WriteRecord through
        // dependentFailed_.
        UpdateDoorCards(old, row);
        UpdateCardGroups(old, row);
        UpdateIndexTables(&old, row);
        MoveMiscRow(old, row);
    }
    if (badgeSettings_.GetExists())
        UpdateBadge(old, row);
    UpdateDefaultsAfterStore(row);
    return true;
}

void TokenEdit::UpdateDoorCards(const pxCardRecord &old, const pxCardRecord &row) {
    auto differs = [&](pxCardRecord::FieldName field) { return std::strcmp(old.Text(field), row.Text(field)) != 0; };
    // A change of name or dates alone does no work here; UpdateCardGroups sends the card for it if
    // no membership changed.
    const bool renumbered = differs("Number");
    if (!renumbered && !differs("Status") && !differs("Master"))
        return;
    // The doors' entries go by number, so a change from 1000 to 2000 first removes 1000 and then
    // sends 2000.
    if (renumbered) {
        CardDelete gone(old.Text("Number"), this);
        RunCardWork(gone);
    }
    CardUpdate card(row, this, kReadDoorCardOpcode);
    RunCardWork(card);
}

// Brings the membership rows in line with members_ and removals_, telling the doors of each group
// joined or left. A refused row does not stop the others; it is reported and remembered in ok and
// in dependentFailed_.
bool TokenEdit::UpdateCardGroups(const pxCardRecord &old, const pxCardRecord &row) {
    groupsChanged_ = false;
    bool changed = false, ok = true;
    pxCardGroups memberships;
    StringList thisCard;
    thisCard.Add(nstring(row.Text("Number")));
    for (const nstring &group : members_) {
        pxCardGroupsRecord member;
        member.SetText("Name", group.Text());
        member.SetText("Number", row.Text("Number"));
        // The lookup gets its own copy, so the row to be inserted stays exactly as built. A group
        // the card is already in is skipped and causes no door work.
        pxCardGroupsRecord there = member;
        if (memberships.Find(there))
            continue;
        if (!memberships.Insert(member)) {
            ok = reportRefused("cdgroup");
            continue;
        }
        changed = true;
        CardUpdate joined(group.Text(), thisCard, this, kReadDoorCardOpcode, true);
        RunCardWork(joined);
    }
    for (const nstring &group : removals_) {
        pxCardGroupsRecord member;
        member.SetText("Name", group.Text());
        member.SetText("Number", row.Text("Number"));
        // A group chosen and dropped again before saving has no row to delete, so there is nothing
        // to do for it.
        if (!memberships.Find(member))
            continue;
        if (!memberships.Delete(member)) {
            ok = reportRefused("cdgroup");
            continue;
        }
        changed = true;
        CardUpdate left(group.Text(), thisCard, this, kReadDoorCardOpcode, false);
        RunCardWork(left);
    }
    removals_.Flush();
    additions_.Flush();
    // The group updates above cover a changed membership. A different status, or no membership
    // change at all, needs the card itself sent. A card whose only change is joining one group is
    // thus sent once, through that group.
    if (std::strcmp(old.Text("Status"), row.Text("Status")) != 0 || !changed) {
        CardUpdate card(row, this, kReadDoorCardOpcode);
        RunCardWork(card);
    }
    return ok;
}

// Keeps the by-number and by-name tables matching the card row. A null old means a new card, whose
// rows are inserted; otherwise the rows are replaced, and only if number or name changed.
bool TokenEdit::UpdateIndexTables(const pxCardRecord *old, const pxCardRecord &row) {
    const std::string number = row.Text("Number"), name = row.Text("Name");
    if (!old) {
        if (InsertCardIndexRows(number, name))
            return true;
        // Reported before the clean-up below, so that the error taken is the one from the failed
        // insert and not from a later delete.
        reportRefused("cardnum");
        // A card row without its index rows would lock every operator out of the card list.
        DeleteCardIndexRows(number, name);
        pxCardRecord taken = row;
        cards_.Delete(taken);
        return false;
    }
    const std::string oldNumber = old->Text("Number"), oldName = old->Text("Name");
    if (oldNumber == number && oldName == name)
        return true;
    bool ok = true;
    // Replace keeps the old row when the new one cannot be written.
    pxCardByNumberRecord oldByNumber, byNumber;
    oldByNumber.SetNumber("IntNumber", CardIntNumber(oldNumber));
    oldByNumber.SetText("Number", oldNumber);
    oldByNumber.SetText("Name", oldName);
    byNumber.SetNumber("IntNumber", CardIntNumber(number));
    byNumber.SetText("Number", number);
    byNumber.SetText("Name", name);
    // Both tables are tried even if the first refuses, so each refusal is told under its own table
    // name.
    if (!pxCardByNumber().Replace(oldByNumber, byNumber))
        ok = reportRefused("cardnum");
    pxCardByNameRecord oldByName, byName;
    oldByName.SetText("Name", oldName);
    oldByName.SetText("Number", oldNumber);
    byName.SetText("Name", name);
    byName.SetText("Number", number);
    if (!pxCardByName().Replace(oldByName, byName))
        ok = reportRefused("cardname");
    return ok;
}

// The misc row is found by card number, so only renumbering matters: 1000 changed to 2000 carries
// the row over with its other fields intact. A card without a misc row is no error.
bool TokenEdit::MoveMiscRow(const pxCardRecord &old, const pxCardRecord &row) {
    miscChanged_ = false;
    if (std::strcmp(old.Text("Number"), row.Text("Number")) == 0)
        return true;
    pxMisc misc;
    pxMiscRecord oldRow;
    oldRow.SetText("Number", old.Text("Number"));
    if (!misc.Find(oldRow))
        return true;
    pxMiscRecord moved = oldRow;
    moved.SetText("Number", row.Text("Number"));
    return misc.Replace(oldRow, moved) || reportRefused("miscfld");
}

void TokenEdit::TakeBackMiscRow(const std::string &number) {
    pxMisc misc;
    pxMiscRecord row;
    row.SetText("Number", number);
    // A row that is not there is the wanted result, so only another failure is reported.
    if (!misc.Delete(row) && misc.LastResult() != dbengine::kRowNotFound)
        reportRefused("miscfld");
}

void TokenEdit::UpdateDefaultsAfterStore(const pxCardRecord &row) {
    if (mode_ == ModeNew) {
        const std::string number = numberKey();
        // Counted on the digit string: a 30-digit number moves on exactly. After the last
        // 30-digit number the setting stays as it was.
        const std::string next = !number.empty() && number[0] == '+' ? NextNumber(row.Text("Number")) : "";
        // With "+1000" set and card 1000 stored the setting becomes "+1001"; had the operator
        // typed 2000 instead, it would be "+2001". A setting without "+" is written back
        // unchanged.
        ini::writeProfileString(CardSection, "Number", next.empty() ? number : "+" + next);
    }
    // Set once any stored card has a date; nothing here sets it back.
    if (*row.Text("Start Date") || *row.Text("End Date"))
        ini::writeProfileString(PrefsSection, "Has Limited Use", "Y");
}

// Returns 1 when the caller may go on: nothing to save, or saved. Returns 0 when the operator
// declined or the save failed. A nonzero silent skips both the question and the test for changes.
// Ok and Cancel are disabled meanwhile, so the dialog cannot be closed by them in the middle of a
// save.
int TokenEdit::SaveFirst(int silent) {
    auto *ok = control(ui::IdOk), *cancel = control(ui::IdCancel);
    const bool okWas = ok && ok->isEnabled(), cancelWas = cancel && cancel->isEnabled();
    for (QWidget *w : {ok, cancel})
        if (w)
            w->setEnabled(false);
    WaitCursor wait;
    bool result = true, stored = false;
    if (!silent && ((mode_ != ModeNew && mode_ != ModeEdit) || !IsChanged())) {
        result = true;
    } else if (!silent && ui::messageBox(this, "This Card's information must be saved before proceeding.\n\n   Save it now?",
                                         "Card", ui::BoxYesNo | ui::BoxIconQuestion) != ui::AnswerYes) {
        result = false;
    } else {
        result = SaveNow(mode_ == ModeNew || mode_ == ModeEdit ? ModeEdit : ModeView);
        stored = result;
    }
    if (ok)
        ok->setEnabled(okWas);
    // Once the card is stored Cancel could no longer undo it, so it stays disabled; otherwise it
    // gets its earlier state back.
    if (cancel)
        cancel->setEnabled(stored ? false : cancelWas);
    return result ? 1 : 0;
}

bool TokenEdit::SaveNow(int mode) {
    if (mode != ModeView) {
        if (!SaveRecord())
            return false;
        // From here on the card exists: the stored row matches the controls, and ModeEdit makes a
        // further save update the row instead of inserting it again.
        ControlsToCardRow(stored_);
        SetMode(ModeEdit);
        if (QWidget *cancel = control(ui::IdCancel))
            cancel->setEnabled(false);
    }
    UpdateStatusFromDates();
    return true;
}

void TokenEdit::CmLoad() {
    // The work below sends stored_, so edits still in the controls have to be saved first.
    // Declining the question or a failed save ends the command.
    if (!SaveFirst(false))
        return;
    if (QWidget *load = control(LoadId))
        load->setEnabled(false);
    CardUpdate card(stored_, this, kReadDoorCardOpcode);
    RunCardWork(card);
    commitQueue();
}

void TokenEdit::CmMiscInfo() {
    // The misc row is keyed by the card number, and the card may be saved right after the fields,
    // so both values must be there beforehand.
    if (number_->text().isEmpty() || name_->text().isEmpty()) {
        ui::messageBox(this, "You need a card number and a name", "Error", ui::BoxOk);
        return;
    }
    const std::uint32_t rights = LoggedOnRights();
    if ((rights & MiscViewRight) == 0)
        return;
    MiscFieldLink link{number_->text().toStdString()};
    // An operator with only the view right gets the fields in view mode, whatever the card's own
    // mode.
    MiscFieldEdit fields(this, link, (rights & MiscEditRight) ? mode_ : ModeView);
    if (fields.execute() != ui::IdOk)
        return;
    // Accumulates: opening the fields a second time without changing them must not lose the
    // earlier change.
    miscChanged_ = miscChanged_ || link.changed;
    // The field editor wrote its row: the card follows at once, and Cancel cannot undo it.
    if ((mode_ == ModeNew || mode_ == ModeEdit) && link.changed) {
        const bool newCard = mode_ == ModeNew;
        SaveFirst(true);
        // SaveNow switches a stored card to ModeEdit, so a mode that is still ModeNew shows that
        // the save failed.
        if (newCard && mode_ == ModeNew) {
            // The new card was not stored (the store told why): its fields go with it, so that no
            // row stays without its card to refuse the next try's fields.
            TakeBackMiscRow(link.number);
            return;
        }
        if (QWidget *cancel = control(ui::IdCancel))
            cancel->setEnabled(false);
    }
}

// Stores the card and readies the dialog for another without closing it. It calls WriteRecord
// itself rather than SaveRecord, so it clears the flag, tests it and reports errors on its own.
void TokenEdit::CmNextCard() {
    if (mode_ == ModeView || !Validate())
        return;
    // Discards an error left from earlier work, so that the code shown below belongs to this
    // write.
    TakeLastDbError();
    dependentFailed_ = false;
    const int wasMode = mode_;
    busy_ = true;
    const bool written = WriteRecord(mode_) != 0;
    busy_ = false;
    if (!written) {
        // Told always, not only with the debug switch: the operator must know the card is not stored.
        const int error = TakeLastDbError();
        char text[64];
        std::snprintf(text, sizeof text, "Database error #: %d has occurred", error);
        std::fprintf(stderr, "orvessa: %s: %s\n", Caption(), text);
        ui::messageBox(this, text, Caption(), ui::BoxOk | ui::BoxIconStop);
        return;
    }
    // The operator has already been told by reportRefused; the card stays on screen for
    // correction.
    if (dependentFailed_)
        return;
    // A new card that was saved along the way, for its misc fields say, is in ModeEdit by now. The
    // next card must be inserted, so the mode goes back to new.
    if (wasMode == ModeEdit)
        SetMode(ModeNew);
    // Has to happen before LoadDefaults, which puts the next number into the field read here.
    if (list_)
        list_->EvCardSaved(1, number_->text().toStdString());
    // Refreshes limitedShown_ before LoadDefaults and the status logic use it for the next card.
    CheckLimitedUse();
    miscChanged_ = groupsChanged_ = false;
    commitQueue();
    stored_ = pxCardRecord();
    pictures_->Clear();
    LoadDefaults();
    LoadControls();
    ApplyViewMode();
    name_->setFocus();
    number_->setEnabled(true);
    name_->selectAll();
}

// ---- limited use ----

bool TokenEdit::CheckLimitedUse() {
    // Sorts the site's panels into two kinds, 4420k and the other models named below; other types
    // count as neither.
    bool other = false, kModel = false;
    {
        pxAPM apms;
        pxAPMRecord apm;
        for (bool more = apms.SelectWhere(apm); more; more = apms.SelectNext(apm)) {
            const std::string type = apm.Text("Type");
            if (type == "4410" || type == "4420" || type == "4420e" || type == "4420p")
                other = true;
            else if (type == "4420k")
                kModel = true;
        }
        apms.SelectEnd();
    }
    const bool onlyK = kModel && !other;
    // Starts true, so a site without 4420k rows is not counted as having limited use switched off;
    // one row with "N" is enough to clear it.
    bool allK = true;
    {
        pxAPM4420k kPanels;
        pxAPM4420kRecord k;
        for (bool more = kPanels.SelectWhere(k); more; more = kPanels.SelectNext(k))
            if (std::strcmp(k.Text("Limited Use Enabled"), "N") == 0)
                allK = false;
        kPanels.SelectEnd();
    }
    limitedShown_ = ini::profileInt(PrefsSection, "Show Limited Use", 0) != 0;
    QLabel *attention = control<QLabel>(AttentionId);
    auto setAttention = [attention](bool on) {
        if (attention)
            attention->setText(on ? QString::fromUtf8(Attention) : QString());
    };
    // A site with only 4420k panels shows limited use whatever the setting says, and warns if one
    // of them has it off. On a mixed site the setting decides, and showing it brings the warning.
    // With no panels and the setting on it is shown without a warning.
    if (!limitedShown_ || onlyK) {
        setAttention(false);
        if (onlyK) {
            limitedShown_ = true;
            if (!allK)
                setAttention(true);
        }
    } else {
        // Shown by the setting: the warning only where other models are on the site.
        setAttention(other);
    }
    return limitedShown_;
}

bool TokenEdit::LimitedUseInEffect() const {
    // Both dates are required; one alone does not put limited use in effect. The pointer test
    // covers calls made before the controls exist.
    return limitedShown_ && activation_ && !activation_->text().isEmpty() && !expiration_->text().isEmpty();
}

// Whole dates, with the century the I/O server reads: 12/31/99 comes before 01/01/00, and
// 01/01/26 before 12/31/40.
bool TokenEdit::DatesInOrder() {
    timedate from, to;
    const bool read = from.ParseNearToday(activation_->text().toUtf8().constData()) &&
                      to.ParseNearToday(expiration_->text().toUtf8().constData());
    // The same day for both passes, giving a card valid for one day. An unreadable date fails like
    // a wrong order, and in both cases the focus goes to the start date.
    if (read && from.StartOfDay() <= to.StartOfDay())
        return true;
    activation_->setFocus();
    activation_->selectAll();
    return false;
}

// Makes the status agree with the dates. It runs when a date field loses the focus, before the row
// is built and after a save, so repeated calls must settle on the same result for the same moment.
void TokenEdit::UpdateStatusFromDates() {
    const bool inEffect = LimitedUseInEffect();
    // While limited use is in effect the dates decide between Active, InActive and Expired, so
    // none of these can be picked by hand. Lost and Suspended are not touched here.
    control<QRadioButton>(ActiveId)->setEnabled(!inEffect && mode_ != ModeView);
    control<QRadioButton>(InactiveId)->setEnabled(false);
    control<QRadioButton>(ExpiredId)->setEnabled(false);
    std::string status = StatusLetter();
    if (status.empty()) {
        SetStatus('A');
        status = "A";
    }
    // InActive and Expired mean something only with dates. When the dates are removed the card
    // becomes Suspended rather than silently Active.
    if (!inEffect && (status == "I" || status == "E")) {
        SetStatus('S');
        return;
    }
    // Lost and Suspended are the operator's decision and are left alone, whatever the dates say.
    if (inEffect && (status == "A" || status == "E" || status == "I")) {
        timedate from, to, now;
        from.ParseNearToday(activation_->text().toUtf8().constData());
        to.ParseNearToday(expiration_->text().toUtf8().constData());
        // The dates hold the day they name; "now" keeps its time of day.
        from.StartOfDay();
        to.StartOfDay();
        // Moves the end to the last second of its day, so the card still works on that day. With
        // dates 01/10 and 01/20 it is InActive on 01/09, Active from 01/10 through 23:59:59 on
        // 01/20, and Expired from 01/21.
        to.AddSeconds(timedate::kSecondsPerDay - 1);
        if (to.GetSeconds() < now.GetSeconds())
            SetStatus('E');
        else if (now.GetSeconds() < from.GetSeconds())
            SetStatus('I');
        else
            SetStatus('A');
    }
}

// ---- command 105 ----

void RunNewCard(QWidget *parent) {
    // The editor is not opened while the card tables disagree; the check tells the operator
    // itself.
    if (!CardTablesAgree(parent))
        return;
    TokenEdit editor(parent);
    editor.execute();
    // Done however the dialog was closed, since work may have been queued before it was cancelled.
    commitQueue();
}

} // namespace orvessa
