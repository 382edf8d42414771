/*
 * Builds and fills the input point form on a dialog that it refers to but does not own.
 * CreateControls must run first, since BuildTabs and ShowPage use the tab sheet it makes.
 * BuildTabs then assigns control ids to the two pages, and each tab change comes back through
 * ShowPage. The name lists are filled from tables the caller passes in, one table serving the same
 * list of both states.
 */
#include "hardware/inputs/input_form.h"

#include "custlib/filtered_edits.h"
#include "custlib/tab_sheet.h"
#include "hardware/doors/door_points.h"
#include "hardware/shell/editor_controls.h"
#include "hardware/inputs/input_edit.h"
#include "platform/ini/ini.h"
#include "platform/ui/list_controls.h"

#include <QGroupBox>
#include <vector>

namespace orvessa {

namespace {

using E = InputPointEdit;

// Page 0 gets the shunting and status controls; another page number gets ids 118 to 135, the
// unbroken range that holds both state boxes with their labels. A control added to a page must
// have its id here, or the tab sheet is not told of it.
const std::vector<int> &pageControls(int page) {
    static const std::vector<int> input = {102, 103, 104, 114, 115, 116, 117};
    static const std::vector<int> responses = [] {
        std::vector<int> ids;
        for (int id = 118; id <= 135; ++id)
            ids.push_back(id);
        return ids;
    }();
    return page == 0 ? input : responses;
}

} // namespace

void InputForm::CreateControls() {
    name_ = new TNameEdit(&dialog_, E::NameId, 31);
    new TNameEdit(&dialog_, E::OpenMessageId, 31);
    new TNameEdit(&dialog_, E::ClosedMessageId, 31);
    for (int id : {E::NumberId, E::ScheduleId, E::OpenGraphicId, E::OpenResponseId, E::OpenScriptId,
                   E::ClosedGraphicId, E::ClosedResponseId, E::ClosedScriptId})
        ResourceComboBox(dialog_, id);
    tabs_ = new TTabSheet(&dialog_, E::TabsId);
    QObject::connect(tabs_, &QTabBar::currentChanged, &dialog_, [this] { ShowPage(); });
}

void InputForm::BuildTabs() {
    // Pages only show and hide their controls; whether a control is enabled stays with the
    // dialog's own rules.
    tabs_->SetManageEnabling(false);
    const char *titles[] = {"Input", "Responses"};
    for (int page = 0; page < 2; ++page) {
        tabs_->AddPage(titles[page], page, true);
        for (int id : pageControls(page))
            tabs_->AddControl(page, id, true, true);
    }
}

void InputForm::ShowPage() { tabs_->ShowPage(tabs_->currentIndex()); }

void InputForm::LabelStateGroups() {
    // Only the value 1 switches the captions; a missing entry reads as 0 and gives "Open" and
    // "Closed".
    const bool alarmLabels = ini::profileInt("Database Prefs", "Input State Labels", 0) == 1;
    dialog_.control<QGroupBox>(E::OpenBoxId)->setTitle(alarmLabels ? "Alarm" : "Open");
    dialog_.control<QGroupBox>(E::ClosedBoxId)->setTitle(alarmLabels ? "Normal" : "Closed");
}

void InputForm::FillNameLists(pxClass &responses, pxClass &graphics, pxClass &scripts) {
    for (int id : {E::OpenResponseId, E::ClosedResponseId})
        FillTableNames(*List(id), responses);
    for (int id : {E::OpenGraphicId, E::ClosedGraphicId})
        FillTableNames(*List(id), graphics);
    for (int id : {E::OpenScriptId, E::ClosedScriptId})
        FillScriptNames(*List(id), scripts);
}

ui::ComboBox *InputForm::List(int id) const { return dialog_.control<ui::ComboBox>(id); }

} // namespace orvessa
