/*
 * Fits the shared editor form to the 4420e and decides which of its door, input and output buttons
 * can be used. The tab pages are built from tables of control ids, and the controls this model
 * lacks are disabled by a fixed list. RefreshPointCounts combines the stored points with the
 * entries in the form's lists, so it gives a true picture only after those lists have been filled.
 */
#include "hardware/apm/apm_edit_4420e.h"

#include "custlib/tab_sheet.h"
#include "dbshell/dialogs/error_dialog.h"
#include "hardware/apm/apm_dialog.h"
#include "hardware/apm/apm_tables.h"
#include "platform/ui/list_controls.h"

#include <cstdlib>

namespace orvessa {

namespace {

// Both id lists are placed on the page; they differ in the flag passed to AddControl.
struct Page {
    const char *title;
    std::vector<int> shown, hidden;
};

// Both ends are included: 200 to 210 gives eleven ids.
std::vector<int> idRange(int first, int last) {
    std::vector<int> ids;
    for (int id = first; id <= last; ++id)
        ids.push_back(id);
    return ids;
}

std::vector<int> joined(std::vector<int> a, const std::vector<int> &b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The later models' controls: on the form, never usable on a 4420e.
constexpr int AlwaysDisabled[] = {243, 211, 220, 228, 203, 214, 223, 206, 204, 230, 242, 278, 279, 281};

} // namespace

Edit4420eAPM::Edit4420eAPM(APMDialog *parent, int doorCount, int mode)
    : Edit4420FamilyAPM(parent, doorCount, mode, &parent->Tables().apm4420e) {
    SetCaptionTitle(ModelTitle().c_str());
}

Edit4420eAPM::~Edit4420eAPM() = default;

// The title depends on the door count: string 5 for a dual-door APM, 6 for a single-door one.
std::string Edit4420eAPM::ModelTitle() const {
    char title[CaptionSize];
    return ProgramMessages().GetTitleResString(title, sizeof title, dualDoor_ ? 5 : 6);
}

// Pages are numbered from 0 in table order, and the controls are attached by that number. The
// elevator page therefore gets 5, after the five visible ones, and a page added to the table moves
// it along.
void Edit4420eAPM::BuildTabPages() {
    tabs_->SetManageEnabling(false);
    const Page pages[] = {
        {"Settings", {232, 233, 234, 235, 236, 287, 278, 237, 238, 239, 243, 252, 253, 254, 281}, {294}},
        {"Options", {229, 230, 231, 279, 280, 240, 241, 242, 255, 256, 259, 244}, {282, 284, 283, 286, 285}},
        {"Doors", idRange(200, 210), {}},
        {"Inputs", joined(joined(idRange(211, 220), idRange(261, 268)), {257}), {}},
        {"Outputs", joined(joined(idRange(221, 228), {277}), joined(idRange(269, 276), {258})), {}},
    };
    int number = 0;
    for (const Page &page : pages) {
        tabs_->AddPage(page.title, number, true);
        for (int id : page.shown)
            tabs_->AddControl(number, id, true, true);
        for (int id : page.hidden)
            tabs_->AddControl(number, id, false, true);
        ++number;
    }
    // No elevator on this model: its page has no tab and is never shown.
    tabs_->AddPage("Elevator", number, false);
    for (int id : idRange(288, 293))
        tabs_->AddControl(number, id, false, true);
}

void Edit4420eAPM::DisableModelControls() {
    for (int id : AlwaysDisabled)
        Enable(id, false);
}

// An existing APM keeps its stored values; defaults are for a new one.
void Edit4420eAPM::SetDefaults() {
    if (mode_ != ModeNew)
        return;
    CommonDefaults();
    RefreshCardCapacity(false);
}

// Counted only while an existing APM is edited; a new one has no points yet.
void Edit4420eAPM::RefreshPointCounts() {
    const bool editable = Editable();
    const bool egress = Checked(EgressId);
    // Looked up in either mode, because the tamper point must not count against the inputs further
    // down.
    pxConditions tamperWhere = PointsOfThisApm();
    tamperWhere.push_back({pxPointRecord::Index("Address"), TamperAddress});
    pxPointRecord row;
    const bool tamper = tables_.points.FindWhere(row, tamperWhere);
    bool door1 = false, door2 = false;
    int inputsDefined = 0, outputsDefined = 0;
    if (mode_ == ModeEdit) {
        StringList addresses;
        tables_.points.GetFieldValuesWhere(addresses, pxPointRecord::Index("Address"), PointsOfThisApm());
        for (const nstring &text : addresses) {
            const int n = std::atoi(text.Text());
            // A door is taken when its own point exists (20 or 21) or when one of the points it
            // needs is in use: 101 and 301 for the first, 102 and 303 for the second. With egress
            // the first also needs 107 on a dual-door APM or 108 on a single-door one, and the
            // second needs 108.
            door1 = door1 || n == 20 || n == 101 || n == 301 || (egress && dualDoor_ && n == 107) ||
                    (egress && !dualDoor_ && n == 108);
            door2 = door2 || n == 21 || n == 102 || n == 303 || (egress && dualDoor_ && n == 108);
            if (n >= 101 && n <= 108)
                ++inputsDefined;
            if (n >= 301 && n <= 304)
                ++outputsDefined;
            // A door uses one output and one input, or two inputs with egress. With egress on,
            // points at 20, 103 and 301 give three inputs and two outputs.
            if (n == 20 || n == 21) {
                ++outputsDefined;
                inputsDefined += egress ? 2 : 1;
            }
        }
    }
    const int d = doors_->GetCount();
    // A dual-door APM can take a new door until both are taken, a single-door one until the first
    // is.
    Enable(NewDoorId, editable && (dualDoor_ ? !(door1 && door2) : !door1));
    const bool someDoor = d == 1 || d == 2;
    Enable(DeleteDoorId, someDoor && editable);
    Enable(EditDoorId, someDoor);

    // The tamper point is left out of the count. If that gives a negative number, the three input
    // buttons keep their state.
    const int inputs = inputs_->GetCount() - (tamper ? 1 : 0);
    if (inputs >= 0) {
        // Doors reserve inputs: with two doors and egress 8 - 2 * 2 leaves four for other use,
        // without egress six.
        Enable(NewInputId, editable && inputs < OnBoardInputs - d * (1 + (egress ? 1 : 0)));
        Enable(DeleteInputId, inputs >= 1 && editable);
        Enable(EditInputId, inputs >= 1);
    }
    const int outputs = outputs_->GetCount();
    // One output is reserved for each door, so two doors leave two of the four.
    Enable(NewOutputId, editable && outputs < OnBoardOutputs - d);
    Enable(DeleteOutputId, outputs >= 1 && editable);
    Enable(EditOutputId, outputs >= 1);

    // The module figures are fixed at 0. For a new APM the defined figures are 0 too, since the
    // stored points were not read.
    SetStatic(InputsOnBoardId, std::to_string(OnBoardInputs));
    SetStatic(InputsModuleId, "0");
    SetStatic(InputsDefinedId, std::to_string(inputsDefined));
    SetStatic(InputsModuleDefinedId, "0");
    SetStatic(OutputsOnBoardId, std::to_string(OnBoardOutputs));
    SetStatic(OutputsModuleId, "0");
    SetStatic(OutputsDefinedId, std::to_string(outputsDefined));
    SetStatic(OutputsModuleDefinedId, "0");
}

} // namespace orvessa
