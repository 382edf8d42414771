/*
 * Edits one point group: its name and the points that belong to it. FillLists loads the sets
 * inherited from PointMemberLists and shows them, and the arrow commands then move points between
 * the two lists. On a save, Validate checks the name and puts its questions to the operator, and
 * WriteRecord hands the old row, the new row and the added and removed sets to SavePointGroup as
 * one change. start_ keeps the row the editor opened with, so a rename can be told from an
 * unchanged name.
 */
#include "hardware/point_groups/point_group_edit.h"

#include "custlib/filtered_edits.h"
#include "dbshell/dialogs/dialog_help.h"
#include "dbshell/dialogs/error_dialog.h"
#include "hardware/doors/door_points.h"
#include "hardware/point_groups/point_group_resources.h"
#include "hardware/point_groups/point_group_save.h"
#include "platform/resources/resources.h"
#include "platform/ui/message_box.h"

#include <cstdio>
#include <cstring>

namespace orvessa {

namespace {

constexpr int MessageNoName = 721, MessageNameTaken = 722, MessageRename = 416, MessageEmpty = 729;
constexpr int CaptionGroup = 720;

using H = pxPointGroupTypeRecord;
using M = pxPointGroupRecord;
using P = pxPointRecord;

} // namespace

PointGroupEdit::PointGroupEdit(QWidget *parent, const PointGroupEditArgs &args, PointGroupTables &tables, int mode,
                               const char *groupName)
    : EditDialog(parent, (RegisterPointGroupResources(), ResourceId), mode, &tables.headers, &tables.points),
      PointMemberLists(&tables.members, &tables.points, groupName), nameBuffer_(args.nameBuffer), start_(args.row),
      data_(args.data), tables_(tables) {
    char title[CaptionSize];
    ProgramMessages().GetTitleResString(title, sizeof title, data_.editorTitle);
    SetCaptionTitle(title);
    transferBuffer().bind(NameId, nameBuffer_);
}

PointGroupEdit::~PointGroupEdit() { SetHelpContext(this, 0); }

int PointGroupEdit::CreateControls() {
    nameEdit_ = new TNameEdit(this, NameId, NameLength + 1);
    CreateMemberControls(
        *this, tables_.points, [this](int code) { CmAdd(code); }, [this](int code) { CmRemove(code); });
    return 0;
}

void PointGroupEdit::SetupWindow() {
    EditDialog::SetupWindow();
    SetupPointColumns();
    SetHelpContext(this, static_cast<unsigned>(data_.editorHelp));
}

std::string PointGroupEdit::Name() const { return nameEdit_->text().left(NameLength).toStdString(); }

// ---- the lists ----

void PointGroupEdit::FillLists() {
    // The order matters: Clear drops what an earlier fill left, Load fills the sets, ShowAvailable
    // draws from the available set, and the selection and the arrows depend on the lines then
    // present.
    Clear();
    Load(mode_);
    ShowAvailable();
    SelectFirstLines();
    EnableArrows();
    SetCaptions(res::loadString(data_.membersCaption), res::loadString(data_.availableCaption));
}

void PointGroupEdit::FillAvailable(int) {
    available_.Flush();
    // The elevator's own rows only: the same rows as skipping the others, read fewer.
    pxConditions where{{P::Index("Type"), data_.pointType}};
    // Without a network the points of all networks are offered. An APM narrows the rows only
    // together with its network.
    if (!data_.network.empty()) {
        where.push_back({P::Index("Network"), data_.network});
        if (!data_.apm.empty())
            where.push_back({P::Index("APM"), data_.apm});
    }
    // The address is read only where the kind takes a range of them.
    const bool bounded = data_.lowestAddress != -1 || data_.highestAddress != -1;
    // This order fixes the column numbers used below: 0 network, 1 APM, 2 name. The address comes
    // last, as 3, so leaving it out shifts nothing.
    std::vector<int> fields{P::Index("Network"), P::Index("APM"), P::Index("Name")};
    if (bounded)
        fields.push_back(P::Index("Address"));
    pxFieldTexts rows;
    tables_.points.ReadFieldTextsWhere(fields, where, rows);
    TextRun texts;
    // Room for the most the loop can add: every field text plus two separators of three characters
    // per row, so 100 rows reserve 600 bytes beyond their texts. Skipped rows only leave some of
    // it unused.
    texts.chars.reserve(rows.chars.size() + rows.Rows() * 2 * std::strlen(StringTrio::Separator));
    texts.ends.reserve(rows.Rows());
    for (std::size_t row = 0; row < rows.Rows(); ++row) {
        if (bounded) {
            const long address = LeadingNumber(std::string(rows.Text(row, 3)).c_str());
            // Both bounds are inclusive and a negative one is not tested: with 305 and -1, address
            // 304 is skipped while 305 and 400 stay.
            if ((data_.lowestAddress >= 0 && address < data_.lowestAddress) ||
                (data_.highestAddress >= 0 && address > data_.highestAddress))
                continue;
        }
        texts.AddPoint(rows.Text(row, 0), rows.Text(row, 1), rows.Text(row, 2));
    }
    AddAvailable(texts);
}

void PointGroupEdit::FillMembers(int) {
    loaded_.Flush();
    pxFieldTexts rows;
    // The rows are looked up by the name in start_, not by the text in the name field, which the
    // operator may have changed since.
    tables_.members.ReadFieldTextsWhere({M::Index("Network"), M::Index("APM"), M::Index("Point")},
                                        {{M::Index("Name"), start_.Text("Name")}, {M::Index("Point Status"), ""}},
                                        rows);
    TextRun members;
    for (std::size_t row = 0; row < rows.Rows(); ++row)
        members.AddPoint(rows.Text(row, 0), rows.Text(row, 1), rows.Text(row, 2));
    AddLoadedMembers(members);
    // This needs both sets filled, so FillAvailable has to run before FillMembers. In the other
    // order the members would still be in the available set when ShowAvailable draws it.
    DropLoadedFromAvailable();
}

void PointGroupEdit::CmAdd(int code) {
    // Acting on this code too would move a second point on a double click.
    if (code == DoubleClicked)
        return;
    AddSelected();
    // A move can take the last line of one list and give the other its first, so both arrows are
    // set again.
    EnableArrows();
}

void PointGroupEdit::CmRemove(int code) {
    if (code == DoubleClicked)
        return;
    RemoveSelected();
    EnableArrows();
}

// ---- the save ----

bool PointGroupEdit::Refuse(int message) {
    ProgramMessages().MessageBoxFromResource(this, message, ui::BoxOk, ErrorDialog::kObjectGroup);
    return false;
}

bool PointGroupEdit::Validate() {
    const std::string name = Name();
    if (name.empty())
        return Refuse(MessageNoName);
    // An edited group that keeps its name is not looked up, since it would find its own row and be
    // refused. For a changed name the lookup comes first, so the rename question is asked only
    // about a free name.
    if (mode_ == ModeNew || (mode_ == ModeEdit && name != start_.Text("Name"))) {
        H taken;
        taken.SetText("Name", name);
        if (tables_.headers.Find(taken))
            return Refuse(MessageNameTaken);
        if (mode_ == ModeEdit &&
            ProgramMessages().MessageBoxFromResource(this, MessageRename, ui::BoxYesNo | ui::BoxDefaultButton2,
                                                     ErrorDialog::kQuestionGroup) != ui::AnswerYes) {
            // A declined rename puts the old name back in the field and stops the save.
            nameEdit_->setText(QString::fromUtf8(start_.Text("Name")));
            return false;
        }
    }
    if (membersList_->GetCount() == 0 &&
        ProgramMessages().MessageBoxFromResource(this, MessageEmpty, ui::BoxYesNo | ui::BoxIconQuestion,
                                                 ErrorDialog::kObjectGroup) != ui::AnswerYes)
        return false;
    // The number is not kept here: this tells the operator early that none is left, and
    // WriteRecord asks for one again.
    if (mode_ == ModeNew && DatabasePoints().NextHashNumber(data_.groupKind, 0) == DatabasePoints::kRangeFull) {
        ui::messageBox(this, "Every hash number a group of this kind can take is in use: the group cannot be saved.",
                       res::loadString(CaptionGroup), ui::BoxOk | ui::BoxIconExclamation);
        return false;
    }
    // Reached only when every check has passed; a refused save returns earlier and keeps the
    // editor's help context.
    SetHelpContext(this, 0);
    return true;
}

// A new group whose lists did not change stores "N": the row buffer it starts from may still
// hold the Modified of the group the list loaded last.
void PointGroupEdit::BuildRecord(pxPointGroupTypeRecord &row) const {
    row.SetText("Name", Name());
    row.SetText("Type", data_.groupType);
    row.SetText("Network", data_.network);
    row.SetText("APM", data_.apm);
    // An edited group without added or removed points keeps the Modified it was loaded with, so a
    // mere rename does not turn an earlier "Y" into "N".
    if (!added_.IsEmpty() || !removedSet_.IsEmpty())
        row.SetText("Modified", "Y");
    else if (mode_ == ModeNew)
        row.SetText("Modified", "N");
}

int PointGroupEdit::WriteRecord(int mode) {
    PointGroupChanges changes;
    changes.mode = mode;
    // Both rows start as the loaded one: fields BuildRecord does not set carry over, and oldRow
    // still has the old name after a rename.
    changes.oldRow = start_;
    changes.newRow = start_;
    // The sets are passed by address, not copied, so they must stay unchanged until SavePointGroup
    // returns.
    changes.removed = &removedSet_;
    changes.added = &added_;
    BuildRecord(changes.newRow);
    // Only a new group takes a hash number; an edited one keeps the number copied from start_. A
    // result of 12 is stored as "12", zero or below as an empty text.
    if (mode == ModeNew) {
        const long hash = DatabasePoints().NextHashNumber(data_.groupKind, 0);
        if (hash == DatabasePoints::kRangeFull) // taken since Validate looked
            return 0;
        changes.newRow.SetText("Hash Number", hash > 0 ? std::to_string(hash) : "");
    }
    std::string failed;
    if (!SavePointGroup(changes, data_, failed)) {
        std::fprintf(stderr, "orvessa: the group \"%s\" was not saved: table \"%s\" refused; nothing was written\n",
                     changes.newRow.Text("Name"), failed.c_str());
        return 0;
    }
    return 1;
}

} // namespace orvessa
