/*
 * Runs the list of card groups and the steps around editing or deleting one. For an edit,
 * PrepareEdit loads the record and the name, CreateEditor builds the editor on them, and
 * GetListTexts reads both back to give the list its old and new text. A delete goes through
 * confirmation and a check for uses before it touches the table, and the list follows only when
 * the table has changed.
 */
#include "card/cards/card_group_dialog.h"

#include "card/cards/card_group_resources.h"
#include "dbshell/shell/config_resources.h"
#include "dbshell/dialogs/dialog_help.h"
#include "dbshell/queue/dispatch_queue.h"
#include "dbshell/dialogs/error_dialog.h"
#include "dbshell/dialogs/wait_cursor.h"
#include "platform/ui/message_box.h"

#include <cstdio>
#include <memory>

namespace orvessa {

namespace {

constexpr int MessageDelete = 401, MessageInUse = 765;
constexpr int NameLength = 30;

using L = pxAGCGRecord;
using M = pxCardGroupsRecord;

// Cuts a text that is too long and always ends it with a null, so a buffer of 31 bytes holds at
// most 30.
void copyText(char *buffer, int size, const std::string &text) {
    std::snprintf(buffer, static_cast<std::size_t>(size), "%s", text.c_str());
}

} // namespace

CardGroupDialog::CardGroupDialog(QWidget *parent, CardGroupTables &tables)
    : ExamDialog(parent, (RegisterCardGroupResources(), kListDialog), &tables.groups, nullptr), tables_(tables) {
    rightMask_ = Right;
    bitmapId_ = kCardGroupListPicture;
    titleId_ = TitleCardGroups;
}

CardGroupDialog::~CardGroupDialog() {
    // The editor was built on nameBuffer_ and record_, which are destroyed before the base class's
    // members, so it has to go first.
    editor_.reset();
    SetHelpContext(this, 0);
}

void CardGroupDialog::SetupWindow() {
    ExamDialog::SetupWindow();
    SetHelpContext(this, HelpContext);
}

// Whatever the edit queued goes now, or waits for the next connection; Cancel included.
void CardGroupDialog::EditRecord(int mode) {
    ExamDialog::EditRecord(mode);
    if (TDispatchQueue *queue = ProgramDispatchQueue())
        queue->Commit();
}

// A null key is looked up as an empty name. A name that is not found is an error only when an
// existing group is edited.
bool CardGroupDialog::PrepareEdit(const char *key, int mode) {
    nameBuffer_.clear();
    record_ = pxCardGroupNameRecord();
    record_.SetText("Name", key ? key : "");
    if (tables_.groups.Find(record_)) {
        nameBuffer_ = record_.Text("Name");
        return true;
    }
    if (mode == EditDialog::ModeNew) {
        // Starts from a blank record again, so the name that was searched for does not stay in the
        // new group.
        record_ = pxCardGroupNameRecord();
        return true;
    }
    ShowMissingRecord(tables_.groups.FullPath());
    return false;
}

void CardGroupDialog::CreateEditor(const char *, int mode) {
    editor_ = std::make_unique<CardGroupEdit>(this, mode, nameBuffer_, record_, tables_);
}

void CardGroupDialog::GetListTexts(char *oldText, char *newText) {
    copyText(oldText, ListTextSize, record_.Text("Name"));
    copyText(newText, ListTextSize, nameBuffer_);
}

void CardGroupDialog::CmDelete() {
    ErrorDialog &messages = ProgramMessages();
    const int entry = list_->GetSelIndex();
    if (entry < 0)
        return;
    if (messages.MessageBoxFromResource(this, MessageDelete, ui::BoxYesNo | ui::BoxIconQuestion,
                                        ErrorDialog::kQuestionGroup) != ui::AnswerYes)
        return;
    GetSelectedName();
    const std::string name = std::string(key_).substr(0, NameLength);
    {
        WaitCursor wait;
        pxAGCGRecord link;
        pxCardGroupsRecord member;
        // One access group link or one card in the group is enough to refuse the delete; the
        // members are searched only when no link is found.
        if (tables_.links.FindWhere(link, {{L::Index("CGName"), name}}) ||
            tables_.members.FindWhere(member, {{M::Index("Name"), name}})) {
            messages.MessageBoxFromResource(this, MessageInUse, ui::BoxOk, ErrorDialog::kObjectGroup);
            return;
        }
        pxCardGroupNameRecord row;
        row.SetText("Name", name);
        // On failure the entry stays in the list, which still matches the table.
        if (!tables_.groups.Delete(row)) {
            std::fprintf(stderr, "orvessa: %s: \"%s\" was not deleted (no such row, or the table refused)\n",
                         TitleText(), name.c_str());
            return;
        }
    }
    list_->DeleteString(entry);
    // The entry above is selected next: deleting entry 3 selects 2, and deleting entry 0 selects
    // the new first one. An emptied list gets no selection.
    if (list_->GetCount() > 0)
        list_->SetSelIndex(entry > 0 ? entry - 1 : 0);
    EnableButtons();
}

void RunCardGroupList(QWidget *parent) {
    auto cards = std::make_unique<pxCard>();
    auto members = std::make_unique<pxCardGroups>();
    auto groups = std::make_unique<pxCardGroupName>();
    auto links = std::make_unique<pxAGCG>();
    {
        // The inner block ends the dialog before the tables it refers to are released below.
        CardGroupTables tables{*cards, *members, *groups, *links};
        CardGroupDialog dialog(parent, tables);
        dialog.execute();
    }
    members.reset();
    cards.reset();
    groups.reset();
    links.reset();
}

} // namespace orvessa
