/*
 * Builds the output point form inside a dialog that the caller owns and fills its name lists.
 * CreateControls has to run first, since BuildTabs and ShowPage work on the tab sheet it makes and
 * FillNameLists on its combo boxes. The controls are tied to their pages by the numeric ids of the
 * dialog resource, so an id changed there must change here too.
 */
#include "hardware/outputs/output_form.h"

#include "custlib/filtered_edits.h"
#include "custlib/tab_sheet.h"
#include "hardware/doors/door_points.h"
#include "hardware/shell/editor_controls.h"
#include "hardware/outputs/output_edit.h"
#include "platform/ui/list_controls.h"

#include <vector>

namespace orvessa {

namespace {

using E = OutputPointEdit;

// Ids in neither list, such as those of the name, number, network and APM, belong to no page. A
// page other than 0 gets the response controls.
const std::vector<int> &pageControls(int page) {
    static const std::vector<int> output = {102, 103, 104, 111, 112, 115, 116, 117, 118};
    static const std::vector<int> responses = {119, 120, 121, 122, 125, 126, 127, 128, 129, 130, 131, 132, 133,
                                               136, 137, 138};
    return page == 0 ? output : responses;
}

// Never shown on an elevator APM: its outputs 1-4 serve the floors.
bool hiddenOnElevator(int id) {
    // These are the DIP switch box, the interlock button and, for both states, the script's label
    // and list.
    return id == 102 || id == 104 || id == 126 || id == 127 || id == 137 || id == 138;
}

} // namespace

void OutputForm::CreateControls() {
    name_ = new TNameEdit(&dialog_, E::NameId, 31);
    new TNameEdit(&dialog_, E::OpenMessageId, 31);
    new TNameEdit(&dialog_, E::ClosedMessageId, 31);
    for (int id : {E::NumberId, E::ScheduleId, E::PulseId, E::OpenGraphicId, E::OpenScriptId, E::ClosedGraphicId,
                   E::ClosedScriptId, E::ResponseId})
        ResourceComboBox(dialog_, id);
    tabs_ = new TTabSheet(&dialog_, E::TabsId);
    // With the dialog as the connection's context, Qt drops the connection when the dialog is
    // destroyed.
    QObject::connect(tabs_, &QTabBar::currentChanged, &dialog_, [this] { ShowPage(); });
}

void OutputForm::BuildTabs(bool elevator) {
    tabs_->SetManageEnabling(false);
    const char *titles[] = {"Output", "Response"};
    for (int page = 0; page < 2; ++page) {
        tabs_->AddPage(titles[page], page, true);
        for (int id : pageControls(page))
            tabs_->AddControl(page, id, !(elevator && hiddenOnElevator(id)), true);
    }
}

void OutputForm::ShowPage() { tabs_->ShowPage(tabs_->currentIndex()); }

void OutputForm::FillNameLists(pxClass &responses, pxClass &graphics, pxClass &scripts) {
    for (int id : {E::OpenGraphicId, E::ClosedGraphicId})
        FillTableNames(*List(id), graphics);
    for (int id : {E::OpenScriptId, E::ClosedScriptId})
        FillScriptNames(*List(id), scripts);
    FillTableNames(*List(E::ResponseId), responses);
}

ui::ComboBox *OutputForm::List(int id) const { return dialog_.control<ui::ComboBox>(id); }

} // namespace orvessa
