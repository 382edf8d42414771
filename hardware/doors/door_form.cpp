/*
 * Builds the controls shared by the dialogs that show a door form, sorts their ids into three tab
 * pages and fills in the point numbers of a chosen door. CreateControls must run first, because
 * BuildTabs and ShowPage use the tab sheet it makes. After that a tab change leads to ShowPage,
 * which shows the controls listed for the current page. The form keeps a reference to its dialog
 * and finds controls there by id, so the dialog must outlive its use.
 */
#include "hardware/doors/door_form.h"

#include "custlib/filtered_edits.h"
#include "custlib/tab_sheet.h"
#include "hardware/doors/door_edit.h"
#include "hardware/doors/door_points.h"
#include "platform/ui/list_controls.h"

#include <QLabel>
#include <vector>

namespace orvessa {

namespace {

using E = AccessPointEdit;

// Page 0 "Door", 1 "Responses", 2 "Scripts".
const std::vector<int> &pageControls(int page) {
    // The ids include labels and group boxes. A control added to a page of the dialog resource
    // must be listed here too, or its tab will not show and hide it.
    static const std::vector<int> door = {100, 101, 104, 105, 106, 107, 110, 120, 121, 122, 125, 126, 127, 128, 131, 132, 168};
    static const std::vector<int> responses = [] {
        std::vector<int> ids;
        for (int id = 133; id <= 152; ++id)
            ids.push_back(id);
        ids.push_back(169);
        ids.push_back(170);
        return ids;
    }();
    static const std::vector<int> scripts = [] {
        std::vector<int> ids;
        for (int id = 153; id <= 167; ++id)
            ids.push_back(id);
        return ids;
    }();
    return page == 0 ? door : page == 1 ? responses : scripts;
}

// Seconds from 0 to 99: two digits as typed; a value the program puts in is shown whole (a
// default of "150" shows as read, and the save brings it to 99).
class SecondsEdit : public TNumEdit {
public:
    SecondsEdit(ui::Dialog *parent, int id) : TNumEdit(parent, id, 0) {}
    // The base class decides first. A digit then passes only if fewer than two characters stay
    // beside it: "12" with nothing selected refuses a third, while with one character selected it
    // takes the replacement.
    bool EvChar(QChar c) override {
        if (!TNumEdit::EvChar(c))
            return false;
        return !c.isDigit() || TypingText().size() - TypingSelected() < 2;
    }
};

} // namespace

void DoorForm::CreateControls() {
    name_ = new TNameEdit(&dialog_, E::NameId, 31);
    new SecondsEdit(&dialog_, E::StrikeTimeId);
    new SecondsEdit(&dialog_, E::AjarTimeId);
    for (int id : {static_cast<int>(E::NumberId), static_cast<int>(E::OpenScheduleId),
                   static_cast<int>(E::ShuntScheduleId), static_cast<int>(E::StrikeTypeId),
                   static_cast<int>(E::GraphicId)})
        new ui::ComboBox(&dialog_, id);
    for (int id : E::ResponseIds)
        new ui::ComboBox(&dialog_, id);
    for (int id : E::ScriptIds)
        new ui::ComboBox(&dialog_, id);
    tabs_ = new TTabSheet(&dialog_, E::TabsId);
    // The lambda holds this form's address, so the form must stay in place while the tabs can
    // still change.
    QObject::connect(tabs_, &QTabBar::currentChanged, &dialog_, [this] { ShowPage(); });
}

void DoorForm::BuildTabs() {
    tabs_->SetManageEnabling(false);
    const char *titles[] = {"Door", "Responses", "Scripts"};
    for (int page = 0; page < 3; ++page) {
        tabs_->AddPage(titles[page], page, true);
        for (int id : pageControls(page))
            tabs_->AddControl(page, id, true, true);
    }
}

void DoorForm::ShowPage() { tabs_->ShowPage(tabs_->currentIndex()); }

void DoorForm::FillStrikeTypes() {
    for (const char *type : StrikeTypes)
        List(E::StrikeTypeId)->AddString(type);
}

// The match is exact: "01" or "1 " gives 0.
int DoorForm::DoorNumber(const std::string &text) { return text == "1" ? 1 : text == "2" ? 2 : 0; }

// Door "1" on a two-door APM shows strike 1, contact 1 and exit 7.
bool DoorForm::ShowPointNumbers(const std::string &number, int doorCount) {
    const int door = DoorNumber(number);
    if (door == 0)
        return false;
    const DoorPointNumbers points = DoorPointsFor(door, doorCount);
    dialog_.control<QLabel>(E::StrikeId)->setText(QString::number(points.strike));
    dialog_.control<QLabel>(E::ContactId)->setText(QString::number(points.contact));
    dialog_.control<QLabel>(E::ExitId)->setText(QString::number(points.exit));
    return true;
}

ui::ComboBox *DoorForm::List(int id) const { return dialog_.control<ui::ComboBox>(id); }

} // namespace orvessa
