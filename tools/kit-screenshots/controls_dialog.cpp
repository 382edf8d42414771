/*
 * Builds a two-page dialog of sample lists, two of which read their lines from real tables.
 * KitTables first makes a temporary data folder with a network and a point table; the list
 * controls are then constructed over those tables and the dialog's control ids. When the window is
 * set up, the controls are shared out between the pages and filled, the points according to the
 * chosen network.
 */
#include "controls_dialog.h"

#include "common/pxclass.h"
#include "common/pxmanager.h"
#include "common/pxrecord.h"
#include "common/strlist.h"
#include "custlib/check_list_box.h"
#include "custlib/colored_list_box.h"
#include "custlib/edit_list.h"
#include "custlib/list_wind_box.h"
#include "custlib/pxbox.h"
#include "custlib/tab_sheet.h"
#include "platform/resources/resources.h"
#include "platform/ui/dialog.h"

#include <QApplication>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>

namespace orvessa {

namespace {

using ui::ControlKind;

// These numbers tie three places together: the resource below, the control objects made in the
// constructor, and the page lists in buildPages. A new control on a page needs its id in the
// resource and in buildPages.
enum : int {
    Tabs = 300,
    NetworkLabel = 301, Network = 302,
    PointsLabel = 303, Points = 304,
    Events = 305,
    LoopsLabel = 306, Loops = 307,
    PrioritiesLabel = 308, Priorities = 309,
    TemplatesLabel = 310, Templates = 311,
    Status = 312,
    Beep = 320, Minimize = 321,
};

// The entries between TabControl and EndTabs belong to the tab sheet; OK and Cancel follow EndTabs
// and are given to no page, so they stay in view on both. Events is only a placeholder, whose
// place the TListWindBox takes.
const ui::DialogResource kResource{
    7900,
    "Kit Controls",
    {
        {Tabs, ControlKind::TabControl},
        {NetworkLabel, ControlKind::Label, "&Network:"},
        {Network, ControlKind::ComboBox, "", ui::StyleNone, 0, 260},
        {PointsLabel, ControlKind::Label, "&Points:"},
        {Points, ControlKind::ListBox, "", ui::StyleSorted, 0, 260, 72},
        {Events, ControlKind::Placeholder, "", ui::StyleNone, 0, 606, 118},
        {LoopsLabel, ControlKind::Label, "Default Connected &Loops:"},
        {Loops, ControlKind::ListBox, "", ui::StyleSorted | ui::StyleMultiSelect, 0, 260, 72},
        {PrioritiesLabel, ControlKind::Label, "P&riorities:"},
        {Priorities, ControlKind::ListBox, "", ui::StyleNone, 0, 260, 62},
        {TemplatesLabel, ControlKind::Label, "&Templates:"},
        {Templates, ControlKind::ListBox, "", ui::StyleNone, 0, 260, 62},
        {Status, ControlKind::Text, "Status"},
        {Beep, ControlKind::CheckBox, "&Beep on urgent events"},
        {Minimize, ControlKind::CheckBox, "&Minimize event window when empty"},
        {ui::IdNone, ControlKind::EndTabs},
        {ui::IdOk, ControlKind::DefaultButton, "OK"},
        {ui::IdCancel, ControlKind::PushButton, "Cancel"},
    }};

// A private data folder with two small tables: "network" (Name) and "point" (Name, Network).
const res::StringEntry kStrings[] = {
    {65000, "network"}, {65001, "Name"}, {65010, "point"}, {65011, "Name"}, {65012, "Network"},
};

// Takes its names from consecutive string ids: the table's own, then one for each field.
// pxNames(65010, 2) is "point" with field 0 "Name" (65011) and field 1 "Network" (65012), so the
// strings must be registered before a table is made.
class pxNames : public pxClass {
public:
    pxNames(int stringId, int fields) : pxClass(stringId, fields, fields) {
        for (int i = 0; i < fields; ++i)
            SetField(i, stringId + 1 + i, 'A', 30);
    }
};

// Each field is bound to its own buffer in Text, so writing to Text fills the row. There are two
// buffers, so fields may be 1 or 2; each has room for the 30 characters of a column and the
// closing zero.
class pxNamesRecord : public pxRecord {
public:
    char Text[2][31] = {};
    explicit pxNamesRecord(int fields) : pxRecord(fields) {
        for (int i = 0; i < fields; ++i)
            SetField(i, Text[i], sizeof Text[i], 'A');
    }
};

// Members are destroyed in reverse order, so the tables go first, then the manager, and the folder
// with their files last. Keep the folder declared first.
struct KitTables {
    QTemporaryDir folder;
    std::unique_ptr<pxManager> manager;
    std::unique_ptr<pxNames> networks, points;

    KitTables() {
        const std::string ini = folder.filePath("PRAXON32.INI").toStdString();
        if (std::FILE *f = std::fopen(ini.c_str(), "w")) {
            std::fprintf(f, "[Commander]\nDataBaseDir=%s\n", folder.path().toLocal8Bit().constData());
            std::fclose(f);
        }
        // The settings file and the strings must be ready before the manager and tables are made:
        // the file names the data folder, the strings name the tables and fields.
        setenv("ORVESSA_INI", ini.c_str(), 1);
        res::registerStrings(kStrings);
        manager = std::make_unique<pxManager>("Kit");
        networks = std::make_unique<pxNames>(65000, 1);
        points = std::make_unique<pxNames>(65010, 2);
        networks->Create();
        points->Create();
        for (const char *n : {"North Campus", "South Campus", "Warehouse"})
            add(*networks, n, nullptr);
        for (const char *p : {"Door 1 Main Entrance", "Door 2 Loading Dock", "Input 101 Fire Exit",
                              "Input 102 Server Room", "Output 301 Siren"})
            add(*points, p, "North Campus");
        add(*points, "Door 7 Rear Gate", "South Campus");
    }
    // Serves both tables, because the record takes its field count from the table it is meant for.
    // Pass a null network for the one-column table, which has no second field; names longer than
    // 30 characters are cut.
    static void add(pxNames &table, const char *name, const char *network) {
        pxNamesRecord row(table.FieldCount);
        std::snprintf(row.Text[0], sizeof row.Text[0], "%s", name);
        if (network)
            std::snprintf(row.Text[1], sizeof row.Text[1], "%s", network);
        table.Insert(row);
    }
};

class ControlsDialog : public ui::Dialog {
public:
    ControlsDialog()
        : ui::Dialog(nullptr, kResource), sheet_(new TTabSheet(this, Tabs)),
          network_(new TpxBox<ui::ComboBox, StringList>(this, Network, *tables_.networks)),
          points_(new TpxBox<ui::ListBox, StringList>(this, Points, *tables_.points)),
          events_(new TListWindBox(this, Events)), loops_(new TCheckListBox(this, Loops)),
          priorities_(new TColoredListBox(this, Priorities)), templates_(new TEditList(this, Templates)),
          status_(new TSmallStatic(this, Status, 80)) {
        // Choosing a tab only changes the sheet's index; this shows the controls that belong to
        // it.
        respond(Tabs, ui::Notify::SelectionChanged, [this] { sheet_->ShowPage(sheet_->currentIndex()); });
    }

protected:
    // The base sets up the window first, and only then are its controls put on pages and filled.
    void setupWindow() override {
        ui::Dialog::setupWindow();
        buildPages();
        fill();
    }

private:
    // Pages are numbered from 1 when controls are added but from 0 when one is shown:
    // AddControl(1, ...) and ShowPage(0) both mean "General". The first page is shown by a direct
    // call, so it does not depend on a notice of a changed selection.
    void buildPages() {
        sheet_->AddPage("General", 1, true);
        sheet_->AddPage("Events", 2, true);
        for (int id : {NetworkLabel, Network, PointsLabel, Points, Events, LoopsLabel, Loops, PrioritiesLabel, Priorities,
                       TemplatesLabel, Templates, Status})
            sheet_->AddControl(1, id, true, true);
        for (int id : {Beep, Minimize})
            sheet_->AddControl(2, id, true, true);
        sheet_->setCurrentIndex(0);
        sheet_->ShowPage(0);
    }

    void fill() {
        network_->FillAll();
        // Field 1 of the point table is "Network", so only the chosen network's points are listed:
        // five for "North Campus", one for "South Campus". The networks must be filled first, or
        // there is no selection to filter by.
        points_->FillWhere(1, network_->GetSelString().toUtf8().constData());
        points_->SetSelIndex(1);

        // Tabs part the six columns of each line. Inserting at the current count appends, which
        // keeps the events in order of time.
        for (const char *line : {"North Campus\tAPM 1\tDoor 1\tValid Access\t03/14/24 08:02\tCard 10442",
                                 "North Campus\tAPM 1\tInput 101\tAlarm\t03/14/24 08:05\tFire Exit",
                                 "South Campus\tAPM 4\tDoor 7\tDoor Forced\t03/14/24 08:11\tRear Gate",
                                 "Warehouse\tAPM 9\tDoor 2\tInvalid Card\t03/14/24 08:17\tCard 20871"})
            events_->InsertString(line, events_->GetCount());
        events_->SetSelIndex(1);

        loops_->AddStrings({"North Campus", "South Campus", "Warehouse", "Visitor Centre"});
        // The indexes count the list's own lines. Loops has the sorted style, so the order of the
        // names in the call need not be the order shown.
        loops_->SetSel(0, true);
        loops_->SetSel(2, true);

        // Two stops make three columns. "Medium" and "Low" have no third part, which shows how a
        // shorter line looks.
        const int stops[] = {90, 170};
        priorities_->SetTabStops(stops);
        priorities_->SetTextColor(QColor(0x00, 0x00, 0x80));
        priorities_->SetHiliteBkColor(QColor(0x00, 0x80, 0x80));
        priorities_->AddStrings({"Urgent\tRed\tBeep", "High\tBlue\tBeep", "Medium\tGreen", "Low\tYellow"});
        priorities_->SetSelIndex(0);

        templates_->AddStrings({"Template 00 : Employee", "Template 01 : Contractor", "Template 02 : Visitor",
                                "Template 03 : "});
        // "Template 00 : " is 14 characters long, so the number and colon are protected and only
        // the name after them is open to editing. "Template 03 : " is exactly that long and shows
        // a template without a name.
        templates_->SetProtectedLength(14);
        templates_->SetSelIndex(2);

        status_->setText("Alarms: 2      Troubles: 0      Cards: 10,442      Operator: ADMIN");
    }

    // Must stay ahead of the list pointers: members are initialised in this order, and network_
    // and points_ are constructed from the tables made here.
    KitTables tables_;
    TTabSheet *sheet_;
    TpxBox<ui::ComboBox, StringList> *network_;
    TpxBox<ui::ListBox, StringList> *points_;
    TListWindBox *events_;
    TCheckListBox *loops_;
    TColoredListBox *priorities_;
    TEditList *templates_;
    TSmallStatic *status_;
};

} // namespace

// The tables and their temporary folder are members of the dialog, so they last just as long as
// the caller keeps it.
std::unique_ptr<ui::Dialog> makeControlsDialog() { return std::make_unique<ControlsDialog>(); }

} // namespace orvessa
