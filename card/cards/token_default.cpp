/*
 * Lets an operator edit the values a new card starts with, which live as text keys in an ini
 * section and not in a card row. CreateControls builds the fields, SetupWindow adds the tab pages
 * and the logo, SetDefaults reads the keys into the fields and WriteRecord writes them back. The
 * two group names are held in cg1_ and cg2_; the list box is a view of them, so both have to be
 * kept in step. The badging flag read in SetupWindow later decides whether the template is stored.
 */
#include "card/cards/token_default.h"

#include "card/cards/add_dialogs.h"
#include "card/cards/card_edit_resources.h"
#include "card/cards/misc_fields.h"
#include "card/cards/picture_control.h"
#include "card/cards/token_edit.h"
#include "custlib/badging_settings.h"
#include "custlib/filtered_edits.h"
#include "custlib/tab_sheet.h"
#include "dbshell/dialogs/dialog_help.h"
#include "dbshell/dialogs/error_dialog.h"
#include "platform/ini/ini.h"
#include "platform/ui/list_controls.h"
#include "platform/ui/message_box.h"

#include <QCheckBox>
#include <QLabel>
#include <cctype>
#include <cstdlib>

namespace orvessa {

namespace {

constexpr const char *CardSection = "Card";
constexpr const char *PrefsSection = "Database Prefs";
// Each value is read with room for 29 characters.
constexpr std::size_t ValueRoom = 30;
constexpr std::size_t GroupLength = 30, TemplateLength = 29;

std::string cardKey(const char *key, const char *def) { return ini::profileString(CardSection, key, def, ValueRoom); }

// Looks at the first character alone: "Y", "y" and "yes" are on, an empty value is off. The cast
// is needed because toupper is undefined for negative char values.
bool firstIsY(const std::string &value) {
    return !value.empty() && std::toupper(static_cast<unsigned char>(value[0])) == 'Y';
}

} // namespace

// The comma expression registers the dialog resources before the base class is handed the dialog
// id. Both misc buttons lead to the same handler.
TokenDefault::TokenDefault(QWidget *parent, pxCard &cards)
    : EditDialog(parent, (RegisterCardEditResources(), TokenEdit::DialogId), ModeDefaults, nullptr, nullptr),
      cards_(cards) {
    table_ = &cards_;
    // A value that is not a number gives 0 through atoi. ShowPin uses the index, so it is read
    // before any control exists.
    keypadIndex_ = std::atoi(ini::profileString(PrefsSection, "KPIndex", "0", 4).c_str());
    char title[ErrorDialog::kBufferSize];
    SetCaptionTitle(ProgramMessages().GetTitleResString(title, sizeof title, TitleCard));
    respond(TokenEdit::ChangeGroupsId, ui::Notify::Clicked, [this] { EditCardGroups(); });
    respond(TokenEdit::MiscInfoId, ui::Notify::Clicked, [this] { CmMiscDefaults(); });
    respond(TokenEdit::BadgeMiscId, ui::Notify::Clicked, [this] { CmMiscDefaults(); });
}

TokenDefault::~TokenDefault() { SetHelpContext(this, 0); }

int TokenDefault::CreateControls() {
    name_ = new TNameEdit(this, TokenEdit::NameId, 31);
    number_ = new TPlusNumEdit(this, TokenEdit::NumberId, 31, true);
    activation_ = new TDateEdit(this, TokenEdit::ActivationId, 9);
    expiration_ = new TDateEdit(this, TokenEdit::ExpirationId, 9);
    tabs_ = new TTabSheet(this, TokenEdit::TabsId);
    connect(tabs_, &QTabBar::currentChanged, this, [this] { PageChanged(); });
    // textChanged fires for text set by code as well as for typing, so the PIN follows the number
    // in both cases.
    connect(number_, &QLineEdit::textChanged, this, [this] { ShowPin(); });
    picture_ = new TPictureControl(this, TokenEdit::PictureId);
    // picture_ must exist first, because the logo object is built on it.
    logo_ = std::make_unique<CardPicture>(picture_);
    return 0;
}

void TokenDefault::SetupWindow() {
    EditDialog::SetupWindow();
    badging_ = TBadgingSettings().GetEnabled();
    // Pages are added to an empty tab sheet only, so a sheet that already has them does not get
    // them twice. badging_ must be read before this, as it is passed on to the pages.
    if (tabs_->Pages().empty())
        AddCardPages(*tabs_, true, badging_);
    SetHelpContext(this, HelpContext);
    LoadLogo(ini::profileString(PrefsSection, "CLogoFile", DefaultLogo, 128), CardPicture::Bmp);
}

int TokenDefault::LoadLogo(const std::string &file, int type) { return logo_->Load(file, type); }

void TokenDefault::PageChanged() { tabs_->ShowPage(tabs_->currentIndex()); }

int TokenDefault::ApplyViewMode() {
    if ((LoggedOnRights() & TokenEdit::MiscViewRight) == 0) {
        tabs_->ShowControl(TokenEdit::MiscInfoId, false);
        tabs_->ShowControl(TokenEdit::BadgeMiscId, false);
    }
    // These controls act on an actual card or on the walk through cards, and are hidden whatever
    // the operator's rights.
    tabs_->ShowControl(TokenEdit::PrintBadgeId, false);
    tabs_->ShowControl(TokenEdit::GetVideoId, false);
    showControl(TokenEdit::NextCardId, false);
    // Nothing to load into the doors from defaults.
    showControl(TokenEdit::LoadId, false);
    EditDialog::ApplyViewMode();
    // The pages are refreshed after the last control has been hidden, so that they reflect the
    // final set.
    tabs_->RefreshPages();
    tabs_->setCurrentIndex(0);
    // setCurrentIndex emits currentChanged only when the index changes. If page 0 is already
    // current, PageChanged does not run, so the page is shown directly.
    tabs_->ShowPage(0);
    return 0;
}

void TokenDefault::ShowPin() {
    if (auto *pin = control<QLabel>(TokenEdit::PinId))
        pin->setText(QString::fromStdString(TokenEdit::KeypadPin(number_->text().toStdString(), keypadIndex_)));
}

void TokenDefault::SetDefaults() {
    name_->setText(QString::fromStdString(cardKey("Name", "Name")));
    number_->setText(QString::fromStdString(cardKey("Number", "+1000")));
    // Setting the same text again emits no textChanged, so the PIN is refreshed here for that
    // case.
    ShowPin();
    const std::string status = cardKey("Status", "A");
    // A lower-case "a" selects the same button as "A". A key that reads back empty passes '\0'
    // instead of reading a character that is not there.
    CheckStatusRadio(*this, status.empty() ? '\0' : static_cast<char>(std::toupper(static_cast<unsigned char>(status[0]))));
    control<QCheckBox>(TokenEdit::MasterId)->setChecked(firstIsY(cardKey("Master", "N")));
    control<QCheckBox>(TokenEdit::TrackingId)->setChecked(firstIsY(cardKey("Tracking", "N")));
    control<QCheckBox>(TokenEdit::OverrideId)->setChecked(firstIsY(cardKey("Override AntiPassback", "N")));
    activation_->setText(QString::fromStdString(cardKey("Start Date", "")));
    expiration_->setText(QString::fromStdString(cardKey("End Date", "")));
    cg1_ = cardKey("CG1", "");
    cg2_ = cardKey("CG2", "");
    // A group deleted since is not shown, but stays in the defaults until removed.
    StringList shown;
    // Each stored name is looked up in column 0 of the group table, the column EditCardGroups
    // lists as well.
    for (const std::string *group : {&cg1_, &cg2_}) {
        pxCardGroupNameRecord row;
        if (!group->empty() && groups_.FindWhere(row, {{0, *group}}))
            shown.Add(nstring(group->c_str()));
    }
    showGroups(shown);
    fillTemplates();
}

// Rebuilds the visible list from nothing; cg1_ and cg2_ are not touched, so the caller sets them.
void TokenDefault::showGroups(const StringList &names) {
    auto *list = control<ui::ListBox>(TokenEdit::GroupListId);
    list->ClearList();
    for (const nstring &name : names)
        list->AddString(QString::fromUtf8(name.Text()));
}

void TokenDefault::fillTemplates() {
    TokenEdit::FillTemplateBox(control<ui::ComboBox>(TokenEdit::TemplateId), TBadgingSettings(),
                               cardKey("Template", "0 - sample"));
}

void TokenDefault::EditCardGroups() {
    StringList available, members, additions, removals;
    groups_.GetFieldValues(available, 0);
    for (const std::string *group : {&cg1_, &cg2_})
        if (!group->empty()) {
            // A stored group is put among the members even if the table no longer has it, which
            // lets the operator remove it here. Detaching it from the available names keeps it
            // from appearing on both sides.
            members.Add(nstring(group->c_str()));
            available.Detach(nstring(group->c_str()));
        }
    AddDialog dialog(this, "Card Groups", "Card Groups:", "Card Groups this card is in:", additions, members, available,
                     removals, AddDialog::SortedDialog);
    if (dialog.execute() != ui::IdOk)
        return;
    // The first two members win. With members A, B and C, kept holds A and B, the message appears,
    // and cg1_ and cg2_ become A and B. With A alone, cg2_ becomes empty.
    StringList kept;
    for (const nstring &member : members)
        if (kept.GetItemsInContainer() < 2)
            kept.Add(member);
    if (members.GetItemsInContainer() > 2)
        ProgramMessages().MessageBoxFromResource(this, MessageTwoGroups, ui::BoxOk, ErrorDialog::kObjectGroup);
    showGroups(kept);
    auto it = kept.begin();
    // The iterator moves on only if there was a first name, so the next line tests the second
    // position, or the end again for an empty list.
    cg1_ = it != kept.end() ? std::string((it++)->Text()).substr(0, GroupLength) : std::string();
    cg2_ = it != kept.end() ? std::string(it->Text()).substr(0, GroupLength) : std::string();
}

// The number text is the key of the misc fields, so an empty number opens nothing. The view right
// is tested here too, apart from the hiding done in ApplyViewMode.
void TokenDefault::CmMiscDefaults() {
    if (number_->text().isEmpty() || (LoggedOnRights() & TokenEdit::MiscViewRight) == 0)
        return;
    MiscFieldLink link{number_->text().toStdString()};
    MiscFieldEdit fields(this, link, ModeDefaults);
    fields.execute();
}

// Both dates must pass; one message covers either or both being wrong.
bool TokenDefault::Validate() {
    if (activation_->IsValid() && expiration_->IsValid())
        return true;
    ProgramMessages().MessageBoxFromResource(this, MessageDatesFormat, ui::BoxOk, ErrorDialog::kObjectGroup);
    return false;
}

int TokenDefault::WriteRecord(int) {
    auto write = [](const char *key, const std::string &value) { ini::writeProfileString(CardSection, key, value); };
    auto yesNo = [this](int id) { return std::string(control<QCheckBox>(id)->isChecked() ? "Y" : "N"); };
    const std::string status = CheckedStatusLetter(*this);
    write("Name", name_->text().toStdString());
    write("Number", number_->text().toStdString());
    // No chosen status is stored as "A", the same fallback SetDefaults uses for a missing key.
    write("Status", status.empty() ? "A" : status);
    write("Master", yesNo(TokenEdit::MasterId));
    write("Tracking", yesNo(TokenEdit::TrackingId));
    write("Override AntiPassback", yesNo(TokenEdit::OverrideId));
    write("Start Date", activation_->text().toStdString());
    write("End Date", expiration_->text().toStdString());
    write("CG1", cg1_);
    write("CG2", cg2_);
    // With badging off the Template key keeps its earlier value.
    if (badging_)
        write("Template", control<ui::ComboBox>(TokenEdit::TemplateId)->GetText().left(TemplateLength).toStdString());
    return 1;
}

void RunCardDefaults(QWidget *parent) {
    // Declared before the dialog, which holds a reference to it, so the table is destroyed after
    // the dialog.
    pxCard cards;
    TokenDefault dialog(parent, cards);
    dialog.execute();
}

} // namespace orvessa
