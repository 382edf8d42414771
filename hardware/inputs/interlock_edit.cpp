/*
 * Edits the interlocks between inputs and outputs from either end: kind 1 opens an input and lists
 * outputs, any other kind opens an output and lists inputs. FillLists loads the members and the
 * points still available, the arrow commands move points between the two lists, and saving writes
 * only the differences. Each stored row names one output and one input, whichever end was opened.
 * Outputs whose rows changed are marked modified and their paths collected in changedOutputs_ for
 * the opener.
 */
#include "hardware/inputs/interlock_edit.h"

#include "common/objectpath.h"
#include "custlib/drawable_button.h"
#include "dbshell/dialogs/dialog_help.h"
#include "dbshell/dialogs/error_dialog.h"
#include "hardware/inputs/input_resources.h"
#include "platform/ui/message_box.h"

#include <QLabel>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace orvessa {

namespace {

constexpr int MessageEmptyGroup = 729;
constexpr unsigned HelpForInput = 16, HelpForOutput = 29;

using L = pxPointInterlockRecord;

// Outputs that are door strikes or keep the panel's own functions, and the tamper input.
bool neverOffered(const char *listedType, int address) {
    // Addresses mean different things for the two types, so outputs are tested against their own
    // set and only inputs against 9, the tamper input's address.
    if (std::strcmp(listedType, "Output") == 0)
        return address == 20 || address == 21 || (address >= 301 && address <= 304);
    return address == 9;
}

} // namespace

// The member list's name "?" is never empty, so its members are always read.
PointInterlockEdit::PointInterlockEdit(QWidget *parent, const char *, int mode, const std::string &path, int kind)
    : EditDialog(parent, (RegisterInputResources(), ResourceId), mode, nullptr, nullptr),
      PointMemberLists(nullptr, nullptr, "?"), kind_(kind), point_(path.c_str()),
      interlocks_(std::make_unique<pxPointInterlock>()), points_(std::make_unique<pxPoint>()) {
    // Both bases are constructed before the table members exist, so they were given null and get
    // their tables here. The unique pointers keep ownership; the bases only borrow.
    groupTable_ = interlocks_.get();
    memberTable_ = points_.get();
    SetCaptionTitle((std::string(ThisType()) + " Interlock").c_str());
}

PointInterlockEdit::~PointInterlockEdit() { SetHelpContext(this, 0); }

int PointInterlockEdit::CreateControls() {
    CreateMemberControls(*this, *points_, [this](int code) { CmAdd(code); }, [this](int code) { CmRemove(code); });
    return 0;
}

void PointInterlockEdit::SetupWindow() {
    EditDialog::SetupWindow();
    SetupPointColumns();
    SetHelpContext(this, kind_ == 1 ? HelpForInput : HelpForOutput);
}

// ---- the lists ----

void PointInterlockEdit::FillLists() {
    // The order matters: the lists are emptied and loaded before lines are selected, and the
    // arrows come after that because they depend on the member count.
    Clear();
    Load(mode_);
    ShowAvailable();
    SelectFirstLines();
    EnableArrows();
    control<QLabel>(PointTextId)->setText(QString::fromStdString(std::string(ThisType()) + " Name : " + point_.LongName()));
    SetCaptions(std::string(ListedType()) + "s Interlocked", std::string(ListedType()) + "s Available");
}

void PointInterlockEdit::FillAvailable(int) {
    using P = pxPointRecord;
    available_.Flush();
    // Only points of the same APM and network are offered, and of the type opposite to the opened
    // one.
    const pxConditions where{{P::Index("Type"), ListedType()},
                             {P::Index("APM"), point_.Apm()},
                             {P::Index("Network"), point_.Network()}};
    P row;
    for (bool found = points_->SelectWhere(row, where); found; found = points_->SelectNext(row, where))
        if (!neverOffered(ListedType(), std::atoi(row.Text("Address"))))
            AddAvailable(StringTrio(row.Text("Network"), row.Text("APM"), row.Text("Name")));
    points_->SelectEnd();
    // The limit belongs to the output. When an output is opened, EnableArrows enforces it on the
    // member count, so only an opened input needs the filter below.
    if (kind_ != 1)
        return;
    // An output takes at most four inputs.
    std::vector<std::string> full;
    // Full outputs are collected as copies and removed after the loop, because removing while
    // iterating would disturb the list being walked and the views into it.
    for (const std::string_view text : available_) {
        const StringTrio output{std::string(text)};
        StringList inputs;
        interlocks_->GetFieldValuesWhere(
            inputs, L::Index("Input Name"),
            {{L::Index("Name"), output.Point()}, {L::Index("APM"), output.Apm()}, {L::Index("Network"), output.Network()}});
        if (inputs.GetItemsInContainer() >= static_cast<unsigned>(MaxInputsPerOutput))
            full.emplace_back(text);
    }
    for (const std::string &text : full)
        available_.Remove(text);
}

// The opened point is matched against the input fields or the output fields of the interlock rows,
// and the other half of each row becomes the member.
void PointInterlockEdit::FillMembers(int) {
    loaded_.Flush();
    const bool input = kind_ == 1;
    const pxConditions where =
        input ? pxConditions{{L::Index("Input Name"), point_.Point()},
                             {L::Index("Input APM"), point_.Apm()},
                             {L::Index("Input Network"), point_.Network()}}
              : pxConditions{{L::Index("Name"), point_.Point()},
                             {L::Index("APM"), point_.Apm()},
                             {L::Index("Network"), point_.Network()}};
    L row;
    for (bool found = interlocks_->SelectWhere(row, where); found; found = interlocks_->SelectNext(row, where))
        AddLoadedMember(input ? StringTrio(row.Text("Network"), row.Text("APM"), row.Text("Name"))
                              : StringTrio(row.Text("Input Network"), row.Text("Input APM"), row.Text("Input Name")));
    interlocks_->SelectEnd();
    // A point that is already interlocked must not be offered a second time.
    DropLoadedFromAvailable();
    MembersList()->AutoSizeColumns(-1);
}

int PointInterlockEdit::MemberCount() const { return MembersList()->GetCount(); }

// A double click moves nothing here; the arrows are still refreshed, as after a move.
void PointInterlockEdit::CmAdd(int code) {
    if (code != DoubleClicked)
        AddSelected();
    EnableArrows();
}

void PointInterlockEdit::CmRemove(int code) {
    if (code != DoubleClicked)
        RemoveSelected();
    EnableArrows();
}

// An opened output stops taking inputs once it has MaxInputsPerOutput of them, while an opened
// input has no limit of its own. View mode comes last so that it overrides what the shared lists
// enabled.
void PointInterlockEdit::EnableArrows() {
    PointMemberLists::EnableArrows(kind_ == 1 || MemberCount() < MaxInputsPerOutput);
    if (mode_ == ModeView) {
        AddButton()->setEnabled(false);
        RemoveButton()->setEnabled(false);
    }
}

// ---- saving ----

bool PointInterlockEdit::Validate() {
    // An empty member list is allowed but has to be confirmed; any answer other than yes keeps the
    // dialog open.
    if (MemberCount() == 0 &&
        ProgramMessages().MessageBoxFromResource(this, MessageEmptyGroup, ui::BoxYesNo | ui::BoxIconQuestion,
                                                 ErrorDialog::kObjectGroup) != ui::AnswerYes)
        return false;
    SetHelpContext(this, 0);
    return true;
}

// The mode plays no part, since added and removed members alone decide what is written.
int PointInterlockEdit::WriteRecord(int) {
    SaveInterlocks();
    return 1;
}

// Name, APM and Network always hold the output, and the three Input fields the input. With an
// input "A" opened and the output "B" in the list, Name is "B" and Input Name is "A"; opening "B"
// and listing "A" builds the same row. Starting from a blank record keeps values of an earlier row
// out.
void PointInterlockEdit::BuildRow(L &row, const std::string &text) const {
    const StringTrio other(text);
    row = L();
    row.SetText("Type", "0");
    row.SetText("Enabled", "Y");
    const bool input = kind_ == 1;
    row.SetText("Name", input ? other.Point() : point_.Point());
    row.SetText("APM", input ? other.Apm() : point_.Apm());
    row.SetText("Network", input ? other.Network() : point_.Network());
    row.SetText("Input Name", input ? point_.Point() : other.Point());
    row.SetText("Input APM", input ? point_.Apm() : other.Apm());
    row.SetText("Input Network", input ? point_.Network() : other.Network());
}

// The output of the pair changed: its point row says so, and the opening editor has the I/O
// server send its interlocks again.
void PointInterlockEdit::MarkOutputModified(const L &row) {
    pxPointRecord output;
    output.SetText("Name", row.Text("Name"));
    output.SetText("Network", row.Text("Network"));
    output.SetText("APM", row.Text("APM"));
    // An output already marked is not written again.
    if (points_->Find(output) && std::strcmp(output.Text("Modified"), "Y") != 0) {
        output.SetText("Modified", "Y");
        if (!points_->Update(output))
            std::fprintf(stderr, "orvessa: output \"%s\" could not be marked modified\n", row.Text("Name"));
    }
    // The path is recorded once per output, however many of its interlocks changed, and also when
    // its point row could not be found or updated.
    const std::string path = JoinAtFields(row.Text("Network"), row.Text("APM"), row.Text("Name"));
    if (std::find(changedOutputs_.begin(), changedOutputs_.end(), path) == changedOutputs_.end())
        changedOutputs_.push_back(path);
}

// Failed deletes and inserts report nothing and leave the other rows to go on.
void PointInterlockEdit::SaveInterlocks() {
    // Removals go before additions, and an output is marked only when its row was really deleted
    // or inserted, so a failed change does not have it sent again.
    for (const std::string_view text : RemovedSet()) {
        L row;
        BuildRow(row, std::string(text));
        if (interlocks_->Find(row) && interlocks_->Delete(row))
            MarkOutputModified(row);
    }
    for (const std::string_view text : Added()) {
        L row;
        BuildRow(row, std::string(text));
        if (interlocks_->Insert(row))
            MarkOutputModified(row);
    }
}

} // namespace orvessa
