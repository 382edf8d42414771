/*
 * Runs the dialog of the miscellaneous card fields in two uses: renaming the fields for the site,
 * and editing the values of one card or the defaults of new cards. The shared base class lays the
 * label and edit pairs over two tab pages; the derived classes only load and store texts. Names
 * and default values live in two ini sections under the same keys, the field names of the misc
 * table, while a card's values live in a table row. Editing a card compares an old and a new
 * record to tell the caller whether something changed.
 */
#include "card/cards/misc_fields.h"

#include "custlib/filtered_edits.h"
#include "custlib/tab_sheet.h"
#include "dbshell/dialogs/dialog_help.h"
#include "dbshell/dialogs/error_dialog.h"
#include "platform/ini/ini.h"
#include "platform/ui/dialog.h"

#include <QLabel>
#include <mutex>

namespace orvessa {

namespace {

constexpr const char *NamesSection = "Misc Fields";
constexpr const char *CardSection = "Card";

// Both pages use the same ten rows: the headings, then a label and an edit per field.
ui::DialogResource miscFields() {
    ui::DialogResource r{MiscFieldDialog::DialogId, "Edit Miscellaneous Fields", {}};
    r.controls.push_back({MiscFieldDialog::TabsId, ui::ControlKind::TabControl});
    r.controls.push_back({MiscFieldDialog::OldHeadingId, ui::ControlKind::Label, "", ui::StyleNone, 0, 170});
    r.controls.push_back({MiscFieldDialog::NewHeadingId, ui::ControlKind::Label, "", ui::StyleBeside, 0, 190});
    // Field i has edit id 149 + i and label id 169 + i, so field 18 has 167 and 187. The ranges
    // stay clear of each other and of the headings at 190 and 191; a larger FieldCount would make
    // them collide.
    for (int i = 1; i <= MiscFieldDialog::FieldCount; ++i) {
        r.controls.push_back({MiscFieldDialog::FirstLabelId + i - 1, ui::ControlKind::Label,
                              "Item " + std::to_string(i) + " :", ui::StyleNone, 0, 170});
        r.controls.push_back({MiscFieldDialog::FirstEditId + i - 1, ui::ControlKind::Edit, "", ui::StyleNone,
                              MiscFieldDialog::FieldLength, 190});
    }
    r.controls.push_back({ui::IdNone, ui::ControlKind::EndTabs});
    r.controls.push_back({ui::IdOk, ui::ControlKind::DefaultButton, "&OK"});
    r.controls.push_back({ui::IdCancel, ui::ControlKind::PushButton, "&Cancel"});
    r.controls.push_back({EditDialog::HelpId, ui::ControlKind::PushButton, "&Help"});
    return r;
}

std::string title(int id) {
    char text[ErrorDialog::kBufferSize];
    return ProgramMessages().GetTitleResString(text, sizeof text, id);
}

} // namespace

void RegisterMiscFieldResources() {
    static std::once_flag once;
    std::call_once(once, [] { ui::registerDialogResource(miscFields()); });
}

std::string MiscFieldKey(pxMisc &table, int i) {
    char name[64] = {};
    return table.GetFieldName(i, name);
}

std::string MiscFieldName(const std::string &key) {
    // The key doubles as the default. The size is one more than FieldLength, for the terminating
    // null.
    return ini::profileString(NamesSection, key, key, MiscFieldDialog::FieldLength + 1);
}

// ---- the shared pages ----

MiscFieldDialog::MiscFieldDialog(QWidget *parent, int mode)
    : EditDialog(parent, (RegisterMiscFieldResources(), DialogId), mode, nullptr, nullptr) {}

MiscFieldDialog::~MiscFieldDialog() { SetHelpContext(this, 0); }

int MiscFieldDialog::CreateControls() {
    for (int i = 1; i <= FieldCount; ++i)
        edits_[i - 1] = new TNameEdit(this, FirstEditId + i - 1, FieldLength + 1);
    tabs_ = new TTabSheet(this, TabsId);
    // Connected only after tabs_ is set, since PageChanged uses it.
    connect(tabs_, &QTabBar::currentChanged, this, [this] { PageChanged(); });
    return 0;
}

void MiscFieldDialog::SetupWindow() {
    EditDialog::SetupWindow();
    // Pages are added only while there are none, so a repeated setup does not double them.
    if (tabs_->Pages().empty()) {
        tabs_->AddPage(QStringLiteral("Misc Field Names"), 0, true);
        tabs_->AddPage(QStringLiteral("Misc/Badge Field Names"), 1, true);
        for (int i = 1; i <= FieldCount; ++i) {
            const int page = i <= FirstPageFields ? 0 : 1;
            tabs_->AddControl(page, FirstLabelId + i - 1, true, true);
            tabs_->AddControl(page, FirstEditId + i - 1, true, true);
        }
    }
    tabs_->setCurrentIndex(0);
    // Called directly because setCurrentIndex emits currentChanged only when the index changes;
    // with page 0 already current, nothing would hide the second page's controls.
    tabs_->ShowPage(0);
    SetHelpContext(this, HelpContext);
}

void MiscFieldDialog::PageChanged() { tabs_->ShowPage(tabs_->currentIndex()); }

void MiscFieldDialog::SetLabel(int i, const std::string &text) {
    if (auto *label = control<QLabel>(FirstLabelId + i - 1))
        label->setText(QString::fromStdString(text));
}

// The cut counts QString's UTF-16 units and comes before the conversion to UTF-8, so it cannot
// split a multi-byte sequence.
std::string MiscFieldDialog::EditText(int i) const { return Edit(i)->text().left(FieldLength).toStdString(); }

// ---- the names ----

MiscFieldDefault::MiscFieldDefault(QWidget *parent, pxMisc &misc) : MiscFieldDialog(parent, ModeDefaults), misc_(misc) {
    SetCaptionTitle(title(Title).c_str());
}

void MiscFieldDefault::SetupWindow() {
    MiscFieldDialog::SetupWindow();
    control<QLabel>(OldHeadingId)->setText(QStringLiteral("Old Field Name"));
    control<QLabel>(NewHeadingId)->setText(QStringLiteral("New Field Name"));
}

void MiscFieldDefault::SetDefaults() {
    for (int i = 1; i <= FieldCount; ++i) {
        const std::string name = MiscFieldName(MiscFieldKey(misc_, i));
        SetLabel(i, name);
        Edit(i)->setText(QString::fromStdString(name));
    }
}

// Every name is written, also an empty or unchanged one; no row is touched.
int MiscFieldDefault::WriteRecord(int) {
    for (int i = 1; i <= FieldCount; ++i)
        ini::writeProfileString(NamesSection, MiscFieldKey(misc_, i), EditText(i));
    return 1;
}

// ---- one card's values ----

MiscFieldEdit::MiscFieldEdit(QWidget *parent, MiscFieldLink &link, int mode)
    : MiscFieldDialog(parent, mode), link_(link), number_(link.number) {
    // Set in the body because the base constructors run before misc_ exists.
    table_ = &misc_;
    SetCaptionTitle(title(Title).c_str());
}

void MiscFieldEdit::SetupWindow() {
    MiscFieldDialog::SetupWindow();
    control<QLabel>(OldHeadingId)->clear();
    control<QLabel>(NewHeadingId)->clear();
}

void MiscFieldEdit::LoadDefaults() {
    for (int i = 1; i <= FieldCount; ++i)
        pxSetText(old_, i, ini::profileString(CardSection, MiscFieldKey(misc_, i), "", FieldLength + 1));
}

// Picks the old record by mode: the defaults mode reads the ini values; the other modes look for
// the card's row. Without a row, a new card starts from the ini values and an existing one from
// blank fields. The edits are then filled from the old record, so OK without typing writes the
// same texts.
void MiscFieldEdit::LoadControls() {
    for (int i = 1; i <= FieldCount; ++i)
        SetLabel(i, MiscFieldName(MiscFieldKey(misc_, i)));
    if (mode_ == ModeDefaults) {
        LoadDefaults();
    } else {
        old_.SetText("Number", number_);
        if (!misc_.Find(old_)) {
            // Starts again from a blank record after the failed search, which is why the number
            // has to be set a second time.
            old_ = pxMiscRecord();
            old_.SetText("Number", number_);
            if (mode_ == ModeNew)
                LoadDefaults();
        }
    }
    // WriteRecord copies only the field texts into new_, so the key must be in place before it
    // runs.
    new_.SetText("Number", number_);
    for (int i = 1; i <= FieldCount; ++i)
        Edit(i)->setText(QString::fromUtf8(pxText(old_, i)));
}

int MiscFieldEdit::WriteRecord(int mode) {
    for (int i = 1; i <= FieldCount; ++i)
        pxSetText(new_, i, EditText(i));
    if (mode == ModeDefaults) {
        for (int i = 1; i <= FieldCount; ++i)
            ini::writeProfileString(CardSection, MiscFieldKey(misc_, i), pxText(new_, i));
        link_.changed = !new_.IsEqual(old_);
        return 1;
    }
    // Set before the row is written: it tells whether the texts differ from the loaded ones, not
    // whether the write succeeded.
    link_.changed = !new_.IsEqual(old_);
    if (mode == ModeNew) {
        pxMiscRecord row = new_;
        return misc_.Insert(row) ? 1 : 0;
    }
    return ReplaceRow() ? 1 : 0;
}

// Deletes and inserts between BeginChanges and EndChanges, so a failure on the way can be
// cancelled as a whole. A card without a row skips the delete and only gets the insert. The answer
// of EndChanges is passed on, so a failed end counts as a failed write too.
bool MiscFieldEdit::ReplaceRow() {
    if (!misc_.BeginChanges())
        return false;
    pxMiscRecord there;
    there.SetText("Number", number_);
    if (misc_.Find(there) && !misc_.Delete(there)) {
        misc_.CancelChanges();
        return false;
    }
    pxMiscRecord row = new_;
    if (!misc_.Insert(row)) {
        // Undone: the old row stays, and the refusal's number is the one told.
        misc_.CancelChanges();
        return false;
    }
    return misc_.EndChanges();
}

void RunMiscFieldNames(QWidget *parent) {
    // Declared before the dialog, which keeps a reference to it, so it is destroyed after the
    // dialog.
    pxMisc misc;
    MiscFieldDefault dialog(parent, misc);
    dialog.execute();
}

} // namespace orvessa
