// The Point States and System Configuration reports as a person sees them: a small plant's
// configuration (two networks, three APMs of different models, doors, inputs and outputs, a
// point group), each report's form in the main frame and a page of its print preview.
#include "common/pxtables/pxtables.h"
#include "platform/ui/print_dialogs.h"
#include "reports/app/main_frame.h"
#include "reports/app/report_frame.h"
#include "reports/app/report_table.h"
#include "reports/print_view.h"
#include "tools/report-screenshots/screens.h"

#include <QPrintPreviewDialog>

namespace orvessa::reports::screens {

namespace {

using Values = std::initializer_list<std::pair<const char *, const char *>>;

// Inserts one row into the table named by the template argument. Fields are found by name in the
// table's layout, so the names must be spelled as they are there, and fields not listed keep what
// a new record holds. Create() runs on each call, also for a second row of the same table.
template <class Table> void Add(const Values &values) {
    Table table;
    table.Create();
    pxRecordOf<Table::Layout> row;
    for (const auto &[name, text] : values)
        pxSetText(row, schema::fieldIndex(Table::Layout.fields, name), text);
    table.Insert(row);
}

// The other tables refer to these networks by Name, so Main Plant and Warehouse must be spelled
// the same way in every row below.
void AddNetworks() {
    Add<pxNetwork>({{"Name", "Main Plant"}, {"Type", "Serial"}, {"Protocol", "Velcor"}, {"Time Area", "EST"},
                    {"Site Code", "120"}, {"Connect Schedule", "Always"}, {"Baud Rate", "9600"},
                    {"Comm Port", "COM1"}, {"Description", "Production hall and offices"}});
    Add<pxNetwork>({{"Name", "Warehouse"}, {"Type", "Modem"}, {"Protocol", "Velcor"}, {"Time Area", "EST"},
                    {"Site Code", "121"}, {"Connect Schedule", "Nights"}, {"Baud Rate", "2400"},
                    {"Comm Port", "COM2"}, {"Phone Number", "555-0142"}, {"Description", "Dock and yard"}});
}

// Each APM takes two rows: a general one in pxAPM and one in the table of its model. The Type text
// tells which: Hall APM has Type 4420k and its second row in pxAPM4420k. Name and Network are
// repeated in both and must agree.
void AddApms() {
    Add<pxAPM>({{"Name", "Hall APM"}, {"Network", "Main Plant"}, {"Address", "1"}, {"Type", "4420k"},
                {"Dual Door", "Y"}, {"Card Capacity", "10000"}, {"Anti Passback", "N"}});
    Add<pxAPM4420k>({{"Name", "Hall APM"}, {"Network", "Main Plant"}, {"Egress", "Y"}, {"Exit Keypad", "N"},
                     {"Event Buffer Size", "2048"}, {"Card Format", "ABA Track 2"}, {"Site Codes", "120,122"}});
    Add<pxAPM>({{"Name", "Office APM"}, {"Network", "Main Plant"}, {"Address", "2"}, {"Type", "4420"},
                {"Dual Door", "N"}, {"Card Capacity", "5000"}, {"Anti Passback", "Y"}});
    Add<pxAPM4420>({{"Name", "Office APM"}, {"Network", "Main Plant"}, {"Egress", "N"}, {"Exit Keypad", "Y"},
                    {"Event Buffer Size", "512"}});
    // Address 1 is used by Hall APM too, but on the other network.
    Add<pxAPM>({{"Name", "Dock APM"}, {"Network", "Warehouse"}, {"Address", "1"}, {"Type", "4410"},
                {"Dual Door", "N"}, {"Card Capacity", "2000"}, {"Anti Passback", "N"}});
    Add<pxAPM4410>({{"Name", "Dock APM"}, {"Network", "Warehouse"}, {"Egress", "Y"}, {"Exit Keypad", "N"}});
}

struct PointRow {
    const char *name, *network, *apm, *type, *address, *state;
};

// Each point has a row in pxPoint and one in the table for its Type, Access, Input or Output.
// Siren, for example, is an Output in pxPoint and gets its state names from pxOutputPoint. A point
// added to the array needs its second row below, with the same name, network and APM.
void AddPoints() {
    const PointRow points[] = {
        {"Dock Door", "Warehouse", "Dock APM", "Access", "20", "17"},
        {"Front Entrance", "Main Plant", "Hall APM", "Access", "20", "16"},
        {"Hall Motion", "Main Plant", "Hall APM", "Input", "101", "1"},
        {"Office Door", "Main Plant", "Office APM", "Access", "21", "19"},
        {"Office Window", "Main Plant", "Office APM", "Input", "102", "2"},
        {"Siren", "Main Plant", "Hall APM", "Output", "301", "1"},
        {"Yard Lights", "Warehouse", "Dock APM", "Output", "302", "2"},
    };
    // Fields that are the same for every point are written here, and the array holds only what
    // differs.
    for (const PointRow &p : points)
        Add<pxPoint>({{"Name", p.name}, {"Network", p.network}, {"APM", p.apm}, {"Type", p.type},
                      {"Address", p.address}, {"Current State", p.state}, {"Interlock Point", "0"},
                      {"Time Schedule", "Always"}, {"Shunted", "N"}});
    Add<pxAccessPoint>({{"Name", "Front Entrance"}, {"Network", "Main Plant"}, {"APM", "Hall APM"},
                        {"Contact Schedule", "Weekdays"}});
    Add<pxAccessPoint>({{"Name", "Office Door"}, {"Network", "Main Plant"}, {"APM", "Office APM"},
                        {"Contact Schedule", "Always"}});
    Add<pxAccessPoint>({{"Name", "Dock Door"}, {"Network", "Warehouse"}, {"APM", "Dock APM"},
                        {"Contact Schedule", "Nights"}});
    // Inputs and outputs carry their own words for open and closed, and each point here has
    // different ones, so a picture shows whose words were used.
    Add<pxInputPoint>({{"Name", "Hall Motion"}, {"Network", "Main Plant"}, {"APM", "Hall APM"},
                       {"Open Name", "Movement"}, {"Closed Name", "Quiet"}});
    Add<pxInputPoint>({{"Name", "Office Window"}, {"Network", "Main Plant"}, {"APM", "Office APM"},
                       {"Open Name", "Window open"}, {"Closed Name", "Window shut"}});
    Add<pxOutputPoint>({{"Name", "Siren"}, {"Network", "Main Plant"}, {"APM", "Hall APM"},
                        {"Open Name", "Sounding"}, {"Closed Name", "Silent"}});
    Add<pxOutputPoint>({{"Name", "Yard Lights"}, {"Network", "Warehouse"}, {"APM", "Dock APM"},
                        {"Open Name", "On"}, {"Closed Name", "Off"}});
    // The group has one row for itself and one for each member, tied by the name Perimeter. Its
    // members are a door and an input, hence the type Mixed.
    Add<pxPointGroupType>({{"Name", "Perimeter"}, {"Type", "Mixed"}, {"Network", "Main Plant"}});
    Add<pxPointGroup>({{"Name", "Perimeter"}, {"Point", "Front Entrance"}, {"APM", "Hall APM"},
                       {"Network", "Main Plant"}, {"Type", "Access"}});
    Add<pxPointGroup>({{"Name", "Perimeter"}, {"Point", "Office Window"}, {"APM", "Office APM"},
                       {"Network", "Main Plant"}, {"Type", "Input"}});
}

// Opens the report alone in the main frame, saves the frame with its form and a page of its
// print preview.
bool ShootReport(CMainFrame &frame, int report, const QDir &dir, const char *formName, const char *previewName) {
    // Reports left from an earlier shot are closed first, so the frame's picture and the preview
    // command concern the new report alone.
    for (CRptChildFrame *open : frame.ReportFrames())
        open->close();
    // Gives the closing frames time to go before the next one is opened.
    settle();
    // The report number is an index into kReports, so it must be one of the table's own entries.
    frame.command(kReports[static_cast<std::size_t>(report)].commandId);
    settle();
    bool ok = savePicture(frame.grab(), dir, formName);
    // Queued ahead of the preview command so that it is waiting when the preview opens. It changes
    // ok by reference, which is why ok is answered only after the command and the last settle().
    ui::queuePreviewDriver([&](QPrintPreviewDialog &preview) {
        preview.resize(820, 740);
        // Lets the preview lay itself out at the new size before it is pictured.
        settle();
        // Saving stands first in the condition, so the preview is saved even when the form's
        // picture failed, and that failure is still kept in ok.
        ok = savePicture(preview.grab(), dir, previewName) && ok;
    });
    frame.command(ID_FILE_PRINT_PREVIEW);
    settle();
    return ok;
}

} // namespace

// Goes from networks to APMs to points, each step naming rows of the steps before it.
void AddConfiguration() {
    AddNetworks();
    AddApms();
    AddPoints();
}

bool ShootConfigurationReports(CMainFrame &frame, const QDir &dir) {
    bool ok = ShootReport(frame, RptPointStates, dir, "kindrel-pointstates.png", "kindrel-pointstates-preview.png");
    // The second report is shot whatever became of the first, and the answer is true only when all
    // four pictures were saved.
    return ShootReport(frame, RptSystem, dir, "kindrel-config.png", "kindrel-config-preview.png") && ok;
}

} // namespace orvessa::reports::screens
