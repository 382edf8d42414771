/*
 * Moves two settings between the INI file and a small dialog. The constructor hands the base only
 * the resource id, so RegisterPrefsDialogResource must have run before a PrefsDialog is built.
 * setupWindow fills the controls from the file and cmOk checks and writes them back; between the
 * two, the controls alone hold the values. Section and key names are looked up in IniVocabulary by
 * index.
 */
#include "card/shell/prefs_dialog.h"

#include "common/names.h"
#include "custlib/access_frame.h"
#include "custlib/filtered_edits.h"
#include "dbshell/dialogs/dialog_help.h"
#include "dbshell/dialogs/error_dialog.h"
#include "platform/ini/ini.h"
#include "platform/ui/message_box.h"

#include <QRadioButton>
#include <cstdio>
#include <cstdlib>

namespace orvessa {

namespace {

// The limit for each read; the values written here ("Now", "Next", a number of up to three digits)
// are far shorter.
constexpr std::size_t kValueLength = 30;
constexpr int kKeypadIndexMessage = 950; // "The Keypad Index must be between 0 and 255." ("Preferences")

std::string prefsKey(int key, const std::string &fallback) {
    return ini::profileString(IniVocabulary[IV_DatabasePrefs], IniVocabulary[key], fallback, kValueLength);
}

// The box says nothing of a write that failed; the log does.
void writePrefsKey(int key, const std::string &value) {
    if (!ini::writeProfileString(IniVocabulary[IV_DatabasePrefs], IniVocabulary[key], value))
        std::fprintf(stderr, "orvessa: [%s] %s could not be written\n", IniVocabulary[IV_DatabasePrefs],
                     IniVocabulary[key]);
}

// As the C library reads a number: leading blanks, a sign, the digits up to the first other
// character; nothing gives 0.
long leadingNumber(const std::string &text) { return std::strtol(text.c_str(), nullptr, 10); }

} // namespace

void RegisterPrefsDialogResource() {
    using ui::ControlKind;
    // The edit's limit is kKeypadIndexLength - 1, so 4 allows 3 characters.
    ui::registerDialogResource({PrefsDialog::kResourceId,
                                "Database Preferences",
                                {
                                    {901, ControlKind::GroupBox, "Downloading Information"},
                                    {PrefsDialog::NowButton, ControlKind::RadioButton, "&Download Now to Networks"},
                                    {PrefsDialog::NextButton, ControlKind::RadioButton,
                                     "Download &Next Connection to Networks"},
                                    {ui::IdNone, ControlKind::Text, "(or download now if connected)"},
                                    {ui::IdNone, ControlKind::EndGroup},
                                    {ui::IdNone, ControlKind::Separator},
                                    {ui::IdNone, ControlKind::Label, "Keypad Index :"},
                                    {PrefsDialog::KeypadIndexEdit, ControlKind::Edit, "", ui::StyleNone,
                                     PrefsDialog::kKeypadIndexLength - 1, 40},
                                    {ui::IdOk, ControlKind::DefaultButton, "&OK"},
                                    {ui::IdCancel, ControlKind::PushButton, "&Cancel"},
                                    {PrefsDialog::HelpButton, ControlKind::PushButton, "&Help"},
                                }});
}

PrefsDialog::PrefsDialog(QWidget *parent)
    : ui::Dialog(parent, kResourceId), keypadIndex_(new TNumEdit(this, KeypadIndexEdit, kKeypadIndexLength)) {
    respond(HelpButton, ui::Notify::Clicked, [this] { CmHelp(); });
}

PrefsDialog::~PrefsDialog() { SetHelpContext(this, 0); }

// Any "When" but "Next" shows Now.
void PrefsDialog::setupWindow() {
    ui::Dialog::setupWindow();
    // The comparison is exact: "next" or an empty value shows Now, as a missing key does.
    const bool next = prefsKey(IV_When, "Now") == "Next";
    control<QRadioButton>(next ? NextButton : NowButton)->setChecked(true);
    // The stored text is shown unchecked; the range is tested only on OK.
    keypadIndex_->setText(QString::fromStdString(prefsKey(IV_KPIndex, "")));
}

void PrefsDialog::cmOk() {
    // An empty edit counts as 0 and passes, "12a" gives 12, and 256 is refused.
    const long index = leadingNumber(keypadIndex_->text().toStdString());
    if (index < 0 || index > kHighestKeypadIndex) {
        ProgramMessages().MessageBoxFromResource(this, kKeypadIndexMessage, ui::BoxOk, ErrorDialog::kObjectGroup);
        // Returning before the base's cmOk and before both writes leaves the INI file untouched
        // and the typed text in place for correction.
        return;
    }
    // The parsed number is written, not the typed text, so "007" is stored as "7".
    writePrefsKey(IV_KPIndex, std::to_string(index));
    writePrefsKey(IV_When, control<QRadioButton>(NowButton)->isChecked() ? "Now" : "Next");
    ui::Dialog::cmOk();
}

// As F1 in the dialog: the program's help hook opens the dialog's help context.
void PrefsDialog::CmHelp() { DialogHook(HookCodeDialog, this); }

} // namespace orvessa
