/*
 * Edits the interlocks of one point by moving member texts between an available list and a member
 * list. FillLists reads the candidates, then the existing pairs, and takes those pairs out of the
 * candidates; the arrows move texts through group_, and on OK SaveInterlocks turns them back into
 * rows. The member text is the link between lists and tables: MemberText builds it, and
 * splitMember takes it apart for BuildRow. kind_ decides which side of a pair is this point and
 * which side is listed. Tables have to outlive group_, which works on plain pointers to them.
 */
#include "hardware/interlock_edit.h"

#include "custlib/drawable_button.h"
#include "dbshell/dialog_help.h"
#include "dbshell/error_dialog.h"
#include "dbshell/group_edit.h"
#include "hardware/input_resources.h"
#include "platform/ui/message_box.h"

#include <QLabel>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <cstring>

namespace orvessa {

namespace {

constexpr int MessageEmptyGroup = 729;
constexpr unsigned HelpForInput = 16, HelpForOutput = 29;
constexpr const char *MemberSeparator = " @ ";

using L = pxPointInterlockRecord;

// Outputs that are door strikes or keep the panel's own functions, and the tamper input.
bool neverOffered(const char *listedType, int address) {
    if (std::strcmp(listedType, "Output") == 0)
        return address == 20 || address == 21 || (address >= 301 && address <= 304);
    return address == 9;
}

// network, APM and name of a member text.
void splitMember(const std::string &text, std::string &network, std::string &apm, std::string &name) {
    // The 3 is the length of the separator. In "N1 @ A2 @ Door" the separators start at 2 and 7,
    // so the network is "N1", the APM is the 7 - 2 - 3 = 2 characters from 5, "A2", and the name
    // starts at 10. Only the first two separators cut, so a name may contain one itself.
    const std::size_t first = text.find(MemberSeparator);
    const std::size_t second = first == std::string::npos ? first : text.find(MemberSeparator, first + 3);
    // With fewer than two separators the whole text is taken as the name, and network and APM are
    // left empty.
    if (second == std::string::npos) {
        network.clear(), apm.clear(), name = text;
        return;
    }
    network = text.substr(0, first);
    apm = text.substr(first + 3, second - first - 3);
    name = text.substr(second + 3);
}

} // namespace

std::string PointInterlockEdit::MemberText(const std::string &network, const std::string &apm,
                                           const std::string &name) {
    return network + MemberSeparator + apm + MemberSeparator + name;
}

// The comma expression registers the resources before the base constructor receives the id, since
// the base is built ahead of everything in this class.
PointInterlockEdit::PointInterlockEdit(QWidget *parent, const char *, int mode, const std::string &path, int kind)
    : EditDialog(parent, (RegisterInputResources(), ResourceId), mode, nullptr, nullptr), kind_(kind),
      point_(path.c_str()), interlocks_(std::make_unique<pxPointInterlock>()), points_(std::make_unique<pxPoint>()) {
    SetCaptionTitle((std::string(ThisType()) + " Interlock").c_str());
    respond(AddId, ui::Notify::Clicked, [this] { CmAdd(0); });
    respond(AddId, ui::Notify::DoubleClicked, [this] { CmAdd(DoubleClickCode); });
    respond(RemoveId, ui::Notify::Clicked, [this] { CmRemove(0); });
    respond(RemoveId, ui::Notify::DoubleClicked, [this] { CmRemove(DoubleClickCode); });
}

PointInterlockEdit::~PointInterlockEdit() {
    // group_ belongs to a base class and would be destroyed after this class's own members, while
    // it still holds plain pointers to both tables. Resetting it first keeps it from outliving
    // them.
    group_.reset();
    interlocks_.reset();
    SetHelpContext(this, 0);
}

int PointInterlockEdit::CreateControls() {
    // Needs both tables, which the constructor has already made. The lists and buttons are created
    // with this dialog as parent; group_ is owned by the smart pointer.
    group_ = std::make_unique<GroupEdit>(interlocks_.get(), points_.get(), 0, 0, "?");
    auto *members = new GroupEdit::ListWindow(this, MembersId, *points_);
    auto *available = new GroupEdit::ListWindow(this, AvailableId, *points_);
    group_->SetLists(available, members);
    memberList_ = members;
    availableList_ = available;
    new TDrawableButton(this, AddId);
    new TDrawableButton(this, RemoveId);
    return 0;
}

void PointInterlockEdit::SetupWindow() {
    EditDialog::SetupWindow();
    for (TListBoxWind *list : {memberList_, availableList_}) {
        list->Create();
        // The separator is what spreads a member text over the three columns added below.
        list->SetSeparator(QStringLiteral("@"));
        int column = 0;
        for (const char *title : {"Network", "APM", "Point"})
            list->InsertColumn(column++, QString::fromUtf8(title), TListBoxWind::NewColumnWidth);
        list->AutoSizeColumns(-1);
    }
    SetHelpContext(this, kind_ == 1 ? HelpForInput : HelpForOutput);
}

// ---- the lists ----

void PointInterlockEdit::FillLists() {
    group_->Clear();
    available_.clear();
    // The order matters: FillMembers erases the tied points from available_, so that set has to be
    // filled first and may go into its list box only after both calls.
    FillAvailable();
    FillMembers();
    TListBoxWind *available = availableList_, *members = memberList_;
    for (const std::string &text : available_)
        available->AddString(QString::fromStdString(text));
    available->AutoSizeColumns(-1);
    members->AutoSizeColumns(-1);
    available->SetSelIndex(0);
    members->SetSelIndex(0);
    EnableArrows();
    control<QLabel>(PointTextId)->setText(QString::fromStdString(std::string(ThisType()) + " Name : " + point_.LongName()));
    control<QLabel>(MembersCaptionId)->setText(QString::fromUtf8(ListedType()) + "s Interlocked");
    control<QLabel>(AvailableCaptionId)->setText(QString::fromUtf8(ListedType()) + "s Available");
}

void PointInterlockEdit::FillAvailable() {
    using P = pxPointRecord;
    available_.clear();
    // Candidates come from the point's own APM and network, because an interlock never crosses to
    // another APM.
    const pxConditions where{{P::Index("Type"), ListedType()},
                             {P::Index("APM"), point_.Apm()},
                             {P::Index("Network"), point_.Network()}};
    P row;
    for (bool found = points_->SelectWhere(row, where); found; found = points_->SelectNext(row, where))
        if (!neverOffered(ListedType(), std::atoi(row.Text("Address"))))
            available_.insert(MemberText(row.Text("Network"), row.Text("APM"), row.Text("Name")));
    points_->SelectEnd();
    // The limit belongs to the output, so it is checked per candidate only when outputs are
    // listed. For an output being edited, EnableArrows counts its members instead.
    if (kind_ != 1)
        return;
    // An output takes at most four inputs.
    for (auto it = available_.begin(); it != available_.end();) {
        std::string network, apm, name;
        splitMember(*it, network, apm, name);
        StringList inputs;
        interlocks_->GetFieldValuesWhere(inputs, L::Index("Input Name"),
                                         {{L::Index("Name"), name}, {L::Index("APM"), apm}, {L::Index("Network"), network}});
        // An output with three inputs stays and one with four is dropped. This also drops a full
        // output already tied to this input, but FillMembers still shows it as a member. erase
        // returns the next iterator, so the loop does not advance by itself.
        it = inputs.GetItemsInContainer() >= static_cast<std::size_t>(MaxInputsPerOutput) ? available_.erase(it)
                                                                                           : std::next(it);
    }
}

void PointInterlockEdit::FillMembers() {
    loaded_.clear();
    const bool input = kind_ == 1;
    // The point is matched on its own side of the pair, and the texts below are built from the
    // other side.
    const pxConditions where =
        input ? pxConditions{{L::Index("Input Name"), point_.Point()},
                             {L::Index("Input APM"), point_.Apm()},
                             {L::Index("Input Network"), point_.Network()}}
              : pxConditions{{L::Index("Name"), point_.Point()},
                             {L::Index("APM"), point_.Apm()},
                             {L::Index("Network"), point_.Network()}};
    TListBoxWind *members = memberList_;
    L row;
    for (bool found = interlocks_->SelectWhere(row, where); found; found = interlocks_->SelectNext(row, where)) {
        const std::string text = input ? MemberText(row.Text("Network"), row.Text("APM"), row.Text("Name"))
                                        : MemberText(row.Text("Input Network"), row.Text("Input APM"),
                                                     row.Text("Input Name"));
        // insert tells whether the text is new, so two rows that name the same partner show as one
        // member.
        if (loaded_.insert(text).second)
            members->AddString(QString::fromStdString(text));
    }
    interlocks_->SelectEnd();
    for (const std::string &text : loaded_)
        available_.erase(text);
    members->AutoSizeColumns(-1);
}

int PointInterlockEdit::MemberCount() const { return memberList_->GetCount(); }

// A double click moves nothing here and merely refreshes the arrows; the plain click code does the
// move. CmRemove follows the same rule.
void PointInterlockEdit::CmAdd(int code) {
    if (code != DoubleClickCode)
        group_->AddMember();
    EnableArrows();
}

void PointInterlockEdit::CmRemove(int code) {
    if (code != DoubleClickCode)
        group_->RemoveMember();
    EnableArrows();
}

void PointInterlockEdit::EnableArrows() {
    if (mode_ == ModeView) {
        control(AddId)->setEnabled(false);
        control(RemoveId)->setEnabled(false);
        return;
    }
    const bool someAvailable = availableList_->GetCount() > 0;
    control(RemoveId)->setEnabled(MemberCount() > 0);
    // For an output, the arrow is on with three members and off with four. An input has no such
    // limit, because full outputs were already kept out of the available list.
    control(AddId)->setEnabled(someAvailable && (kind_ == 1 || MemberCount() < MaxInputsPerOutput));
}

// ---- saving ----

bool PointInterlockEdit::Validate() {
    // An empty list is allowed but must be confirmed; an answer other than Yes keeps the dialog
    // open. With at least one member no question is asked.
    if (MemberCount() == 0 &&
        ProgramMessages().MessageBoxFromResource(this, MessageEmptyGroup, ui::BoxYesNo | ui::BoxIconQuestion,
                                                 ErrorDialog::kObjectGroup) != ui::AnswerYes)
        return false;
    SetHelpContext(this, 0);
    return true;
}

int PointInterlockEdit::WriteRecord(int) {
    SaveInterlocks();
    return 1;
}

// Places this point on its own side and the named one on the other. Editing input "Door" with the
// text "N1 @ A2 @ Horn" gives Name "Horn" and Input Name "Door"; editing output "Horn" with "N1 @
// A2 @ Door" gives the same pair.
void PointInterlockEdit::BuildRow(L &row, const std::string &text) const {
    std::string network, apm, name;
    splitMember(text, network, apm, name);
    row = L();
    row.SetText("Type", "0");
    row.SetText("Enabled", "Y");
    const bool input = kind_ == 1;
    row.SetText("Name", input ? name : point_.Point());
    row.SetText("APM", input ? apm : point_.Apm());
    row.SetText("Network", input ? network : point_.Network());
    row.SetText("Input Name", input ? point_.Point() : name);
    row.SetText("Input APM", input ? point_.Apm() : apm);
    row.SetText("Input Network", input ? point_.Network() : network);
}

// The output of the pair changed: the panel learns its interlocks again from its point row.
void PointInterlockEdit::MarkOutputModified(const L &row) {
    pxPointRecord output;
    output.SetText("Name", row.Text("Name"));
    output.SetText("Network", row.Text("Network"));
    output.SetText("APM", row.Text("APM"));
    // Skips the update when the output is already marked, which is usual when several of its pairs
    // change in one save.
    if (points_->Find(output) && std::strcmp(output.Text("Modified"), "Y") != 0) {
        output.SetText("Modified", "Y");
        if (!points_->Update(output))
            std::fprintf(stderr, "orvessa: output \"%s\" could not be marked modified\n", row.Text("Name"));
    }
    const std::string path = std::string(row.Text("Network")) + "@" + row.Text("APM") + "@" + row.Text("Name");
    // Noted even if the row was already marked or could not be updated, and once per output:
    // removing two inputs from one output gives a single path.
    if (std::find(changedOutputs_.begin(), changedOutputs_.end(), path) == changedOutputs_.end())
        changedOutputs_.push_back(path);
}

void PointInterlockEdit::SaveInterlocks() {
    // Deletes come before inserts, so swapping one input of a full output goes from four rows to
    // three and back to four, never to five.
    for (const nstring &text : group_->Removed()) {
        L row;
        BuildRow(row, text.Text());
        // The output is marked only after its row was found and deleted, so a pair that was not in
        // the table causes no command. The inserts below follow the same rule.
        if (interlocks_->Find(row) && interlocks_->Delete(row))
            MarkOutputModified(row);
    }
    for (const nstring &text : group_->Members()) {
        L row;
        BuildRow(row, text.Text());
        if (interlocks_->Insert(row))
            MarkOutputModified(row);
    }
}

} // namespace orvessa
