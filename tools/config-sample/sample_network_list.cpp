/*
 * Provides a list of networks with an editor for one of them, on the shared list and edit dialog
 * bases. For each edit the list fills row_ and texts_ in PrepareEdit, and CreateEditor hands both
 * to the editor. The editor copies the row but binds its controls to the list's texts, from which
 * GetListTexts later takes the new name. Saving goes through WriteRecord, while deletion is done
 * by the list itself.
 */
#include "tools/config-sample/sample_network_list.h"

#include "dbshell/shell/config_resources.h"
#include "dbshell/dialogs/dialog_help.h"
#include "dbshell/dialogs/error_dialog.h"
#include "platform/ui/message_box.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <mutex>

namespace orvessa::sample {

namespace {

constexpr int TitleNetworks = 113, TitleDirect = 15, TitleDialup = 16;
constexpr int BitmapNetworks = 1871;
constexpr int MessageNoName = 561, MessageDelete = 401;

// Tries the single-line edit first and then the multi-line one, so callers need not know which
// kind an id has. An id that is neither gives an empty string.
std::string text(const ui::Dialog &d, int id) {
    if (const auto *edit = d.control<QLineEdit>(id))
        return edit->text().toStdString();
    if (const auto *edit = d.control<QPlainTextEdit>(id))
        return edit->toPlainText().toStdString();
    return {};
}

} // namespace

// Each list constructor calls this, so the once flag keeps the dialog from being registered again
// when a second list is opened.
void RegisterSampleResources() {
    static std::once_flag once;
    std::call_once(once, [] {
        RegisterConfigResources();
        using ui::ControlKind;
        ui::registerDialogResource({kEditorResource,
                                    "Network",
                                    {
                                        {ui::IdNone, ControlKind::Label, "&Name :"},
                                        {kNameEdit, ControlKind::Edit, "", ui::StyleNone, 30},
                                        {ui::IdNone, ControlKind::Label, "Sit&e Code :"},
                                        {kSiteCodeEdit, ControlKind::Edit, "", ui::StyleNone, 10},
                                        {ui::IdNone, ControlKind::Label, "&Description "},
                                        {kDescriptionEdit, ControlKind::MultiLineEdit, "", ui::StyleNone, 250},
                                        {ui::IdNone, ControlKind::Text, "APMs of this network :"},
                                        {kApmList, ControlKind::Placeholder, "", ui::StyleNone, 0, 360, 110},
                                        {ui::IdOk, ControlKind::DefaultButton, "&OK"},
                                        {ui::IdCancel, ControlKind::PushButton, "&Cancel"},
                                        {EditDialog::HelpId, ControlKind::PushButton, "&Help"},
                                    }});
    });
}

// ---- the editor ----

SampleNetworkEdit::SampleNetworkEdit(QWidget *parent, int mode, pxNetwork &table, const pxNetworkRecord &row,
                                     NetworkTexts &texts)
    : EditDialog(parent, kEditorResource, mode, &table, nullptr), loaded_(row) {
    // Only the exact type "Dialup" picks the dial-up title; every other value, including the
    // "Direct" of a new network, gets the direct one.
    char title[CaptionSize];
    const bool dialup = std::string(row.Text("Type")) == "Dialup";
    ProgramMessages().GetTitleResString(title, sizeof title, dialup ? TitleDialup : TitleDirect);
    SetCaptionTitle(title);
    // The texts belong to the list, not to this editor, so they have to outlive it.
    transferBuffer().bind(kNameEdit, texts.name);
    transferBuffer().bind(kDescriptionEdit, texts.description);
    transferBuffer().bind(kSiteCodeEdit, texts.siteCode);
}

// Takes back the help context that SetupWindow set for this window.
SampleNetworkEdit::~SampleNetworkEdit() { SetHelpContext(this, 0); }

void SampleNetworkEdit::SetupWindow() {
    SetHelpContext(this, kNetworkHelp);
    EditDialog::SetupWindow();
}

int SampleNetworkEdit::CreateControls() {
    apms_ = new TListBoxWind(this, kApmList);
    apms_->Create();
    // The column order has to match the tab-separated fields that LoadControls builds: name,
    // address, type.
    apms_->InsertColumn(0, QStringLiteral("APM"), 160);
    apms_->InsertColumn(1, QStringLiteral("Address"), 80, TListBoxWind::AlignRight);
    apms_->InsertColumn(2, QStringLiteral("Type"), 80);
    return 0;
}

void SampleNetworkEdit::LoadControls() {
    pxAPM apms;
    pxAPMRecord apm;
    // Column 1 is compared with the name as it was loaded, so typing a new name does not change
    // which APMs are shown.
    for (bool found = apms.SelectWhere(apm, {{1, loaded_.Text("Name")}}); found; found = apms.SelectNext(apm))
        apms_->AddString(QString::fromUtf8(apm.Text("Name")) + '\t' + apm.Text("Address") + '\t' + apm.Text("Type"));
    // Ends the selection even when no row was found.
    apms.SelectEnd();
}

// Only an empty name is refused; the description and site code may stay empty.
bool SampleNetworkEdit::Validate() {
    if (!text(*this, kNameEdit).empty())
        return true;
    ProgramMessages().MessageBoxFromResource(this, MessageNoName, ui::BoxOk, ErrorDialog::kObjectGroup);
    return false;
}

int SampleNetworkEdit::WriteRecord(int mode) {
    // Starts from the loaded row so that fields without a control keep their values, for instance
    // the "Type" and "In Use" that PrepareEdit gives a new network.
    pxNetworkRecord row = loaded_;
    row.SetText("Name", text(*this, kNameEdit));
    row.SetText("Description", text(*this, kDescriptionEdit));
    row.SetText("Site Code", text(*this, kSiteCodeEdit));
    row.SetText("Modified", "Y");
    // The cast holds because the constructor accepts only a pxNetwork as its table.
    auto &table = static_cast<pxNetwork &>(*table_);
    // Replace gets the loaded row as well as the new one, because the name may have been edited
    // and would no longer find the stored row.
    return mode == ModeNew ? table.Insert(row) : table.Replace(loaded_, row);
}

// ---- the list ----

SampleNetworkList::SampleNetworkList(QWidget *parent, pxNetwork &table) : ExamDialog(parent, kListDialog, &table, nullptr) {
    // The editor's dialog resource has to be registered before CreateEditor can build an editor
    // from it.
    RegisterSampleResources();
    rightMask_ = kNetworkRight;
    bitmapId_ = BitmapNetworks;
    titleId_ = TitleNetworks;
}

bool SampleNetworkList::PrepareEdit(const char *key, int mode) {
    // Both are cleared first so that nothing from the previously edited network remains.
    row_ = pxNetworkRecord();
    texts_ = {};
    if (mode == EditDialog::ModeNew) {
        row_.SetText("Type", "Direct");
        row_.SetText("In Use", "N");
        return true;
    }
    row_.SetText("Name", key);
    if (!table_->Find(row_)) {
        ShowMissingRecord(table_->FullPath());
        return false;
    }
    // Find has filled the rest of row_, which gives the editor its starting texts.
    texts_ = {row_.Text("Name"), row_.Text("Description"), row_.Text("Site Code")};
    return true;
}

void SampleNetworkList::CreateEditor(const char *, int mode) {
    editor_ = std::make_unique<SampleNetworkEdit>(this, mode, static_cast<pxNetwork &>(*table_), row_, texts_);
}

// row_ still holds the name from before the edit and texts_ the one after it: renaming "Plant" to
// "Yard" gives "Plant" as old text and "Yard" as new.
void SampleNetworkList::GetListTexts(char *oldText, char *newText) {
    CopyText(oldText, ListTextSize, row_.Text("Name"));
    CopyText(newText, ListTextSize, texts_.name.c_str());
}

void SampleNetworkList::CmDelete() {
    if (ProgramMessages().MessageBoxFromResource(this, MessageDelete, ui::BoxYesNo | ui::BoxIconQuestion,
                                                 ErrorDialog::kQuestionGroup) != ui::AnswerYes)
        return;
    const int selected = list_->GetSelIndex();
    GetSelectedName();
    pxNetworkRecord row;
    row.SetText("Name", key_);
    // The index is tested first, so without a selection no delete is tried. The list row goes only
    // after the table row has gone.
    if (selected < 0 || !table_->Delete(row))
        return;
    list_->DeleteString(selected);
    // Selects the row above the deleted one: after deleting row 3, row 2 is selected. After row 0
    // it stays at 0, where the next row has moved up.
    list_->SetSelIndex(selected > 0 ? selected - 1 : 0);
    EnableButtons();
    SelectionChanged();
}

} // namespace orvessa::sample
