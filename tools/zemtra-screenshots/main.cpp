// Shows the I/O server's dialogs as a person sees them and saves PNGs: the diagnostics dialog
// (zemtra-diagnostics.png), the module monitor tracing a module (zemtra-monitor.png), and the
// state dialogs of a 4420e (zemtra-apm.png), a 4420p (zemtra-apm4420p.png), a 4420k
// (zemtra-apm4420k.png) and an elevator (zemtra-elevator.png). The server runs on a private
// site made for the purpose, its network against simulated panels on a pseudo-terminal.
// Run under a real X server (scripts/screenshot uses xvfb-run): zemtra-screenshots <folder>
#include "custlib/general_options.h"
#include "ioserver/ecl/ecl_modules.h"
#include "ioserver/ecl/ecl_monitor.h"
#include "ioserver/panels/apm.h"
#include "ioserver/networks/network.h"
#include "ioserver/app/server_app.h"
#include "ioserver/windows/server_window.h"
#include "ioserver/windows/port_window.h"
#include "platform/ui/list_controls.h"
#include "tools/panelsim/sim/network_panels.h"
#include "tools/panelsim/sim/pty_far_end.h"
#include "tools/panelsim/sim/simulator.h"
#include "tools/screenshot-kit/shot_kit.h"

#include <QCheckBox>
#include <QFile>

#include <functional>
#include <typeinfo>
#include <map>

using namespace orvessa;

namespace {

// Builds a temporary site with a database, settings and a script, starts the I/O server against
// simulated panels, and saves pictures of its dialogs. One table of APMs feeds both the database
// rows and the simulated panels, so addresses and types agree on the two sides. The order matters:
// the site comes first, then the rows and settings, then the simulator, and the server window
// last. If the network does not start, the run goes on and reports what it could not show. The
// exit code is 0 only if all pictures were saved.
struct Apm {
    const char *name;
    int address;
    const char *type;
    panelsim::PanelKind kind;
};
// The states list in main uses these addresses to pick its dialogs, and main waits for address 8.
// Dock and Lift share a type; Lift becomes the elevator through the "Floors" value in its 4420k
// row.
const Apm kApms[] = {{"Lobby", 5, "4420e", panelsim::PanelKind::Apm4420e},
                     {"Gate", 6, "4420p", panelsim::PanelKind::Apm4420p},
                     {"Dock", 7, "4420k", panelsim::PanelKind::Apm4420k},
                     {"Lift", 8, "4420k", panelsim::PanelKind::Apm4420k}};

// Turns field names into positions through the row's layout and sets the values as text. A name
// that the layout does not have is passed over without a message, so spelling matters. A failed
// insert is printed, and the run continues.
template <class Table, class Row> void insert(const std::map<std::string, std::string> &fields) {
    Row row;
    const auto &layout = Row::Layout.fields;
    for (const auto &[field, value] : fields)
        for (std::size_t i = 0; i < layout.size(); ++i)
            if (field == layout[i].name)
                pxSetText(row, static_cast<int>(i), value);
    if (!Table().Insert(row))
        std::printf("a row of %s was not inserted\n", typeid(Table).name());
}

// Writes two rows for one point: the general one, and a detail row in the table for its type. Any
// type other than "Input" or "Output" goes to the access points.
void point(const char *apm, const char *name, const char *address, const char *type, const char *state,
           const std::map<std::string, std::string> &detail = {}) {
    insert<pxPoint, pxPointRecord>({{"Name", name}, {"Network", "North"}, {"APM", apm}, {"Address", address},
                                    {"Type", type}, {"Enabled", "Y"}, {"Current State", state},
                                    {"Initialized", "Y"}, {"Modified", "N"}});
    std::map<std::string, std::string> row = detail;
    // The map's insert does not replace existing keys, so a Name, Network or APM given in the
    // detail would win over these.
    row.insert({{"Name", name}, {"Network", "North"}, {"APM", apm}});
    if (std::string(type) == "Input")
        insert<pxInputPoint, pxInputPointRecord>(row);
    else if (std::string(type) == "Output")
        insert<pxOutputPoint, pxOutputPointRecord>(row);
    else
        insert<pxAccessPoint, pxAccessPointRecord>(row);
}

// Fills the database from the port down to the points and writes the script file. The names "COM1"
// and "North" are used again in the settings main writes, so they must match there.
void makeSite(const std::string &root) {
    pxManager manager("IOServer");
    insert<pxComport, pxComportRecord>({{"Id", "COM1"}, {"Type", "Serial"}, {"UseDefaults", "Y"}});
    insert<pxNetwork, pxNetworkRecord>({{"Name", "North"}, {"Type", "Direct"}, {"Protocol", "4420"},
                                        {"Time Area", "0"}, {"Baud Rate", "9600"}, {"Comm Port", "COM1"},
                                        {"In Use", "N"}, {"Modified", "N"}, {"Site Code", "123"}});
    for (const Apm &apm : kApms)
        insert<pxAPM, pxAPMRecord>({{"Name", apm.name}, {"Network", "North"}, {"Address", std::to_string(apm.address)},
                                    {"Type", apm.type}, {"Dual Door", "N"}, {"Anti Passback", "N"},
                                    {"Enabled", "Y"}, {"Reserved", "N"}, {"Initialized", "Y"}, {"Modified", "N"}});
    insert<pxAPM4420e, pxAPM4420eRecord>({{"Name", "Lobby"}, {"Network", "North"}});
    insert<pxAPM4420p, pxAPM4420pRecord>({{"Name", "Gate"}, {"Network", "North"}});
    insert<pxAPM4420k, pxAPM4420kRecord>({{"Name", "Dock"}, {"Network", "North"}});
    insert<pxAPM4420k, pxAPM4420kRecord>({{"Name", "Lift"}, {"Network", "North"}, {"Floors", "8"}});
    // The three APMs get points with the same names. The APM field tells them apart.
    for (const char *apm : {"Lobby", "Gate", "Dock"}) {
        point(apm, "Front Door", "20", "Access", "3");
        point(apm, "Hall Motion", "101", "Input", "1", {{"Closed Name", "Normal"}, {"Open Name", "Motion"}});
        point(apm, "Vault Contact", "102", "Input", "2", {{"Closed Name", "Closed"}, {"Open Name", "Open"}});
        point(apm, "Siren", "301", "Output", "7", {{"Closed Name", "Off"}, {"Open Name", "On"}});
        point(apm, "Yard Lights", "302", "Output", "1", {{"Closed Name", "Off"}, {"Open Name", "On"}});
    }
    // Floor outputs are numbered from 305, as "Floors" is 8 the last is 312, which is the roof.
    point("Lift", "Lobby Floor", "305", "Output", "2", {{"Closed Name", "Secured"}, {"Open Name", "Released"}});
    point("Lift", "Parking", "306", "Output", "1", {{"Closed Name", "Secured"}, {"Open Name", "Released"}});
    point("Lift", "Offices", "307", "Output", "1", {{"Closed Name", "Secured"}, {"Open Name", "Released"}});
    point("Lift", "Roof", "312", "Output", "2", {{"Closed Name", "Secured"}, {"Open Name", "Released"}});
    insert<pxScript, pxScriptRecord>({{"Name", "Night Watch"}, {"File", "night.ecl"}, {"Resident", "N"}});
    // The folder is made first, because opening a file for writing does not create its folders.
    QDir(QString::fromStdString(root)).mkpath("c/cordex32/modules");
    QFile file(QString::fromStdString(root + "/c/cordex32/modules/night.ecl"));
    // The script names an output as network, APM and point, so "North@Lobby@Yard Lights" has to
    // match the rows above.
    if (file.open(QIODevice::WriteOnly))
        file.write(":startup\r\nresident\r\nsettimer 10,600\r\n; lights on after dark\r\n:loop\r\n"
                   "incrementcounter 1\r\niftimerexpired 10,1\r\n[open(North@Lobby@Yard Lights)]\r\nendif\r\n");
}

// Checks the condition before each short settle, for at most seconds * 20 rounds, which is 400 by
// default. The last call after the loop gives the result, so a condition that comes true during
// the final settle still counts.
bool waitFor(const std::function<bool()> &done, int seconds = 20) {
    for (int i = 0; i < seconds * 20 && !done(); ++i)
        shots::settle(5);
    return done();
}

// Null when no modal dialog is open, which grab reports as a failure.
QWidget *openedDialog() { return QApplication::activeModalWidget(); }

bool grab(QWidget *dialog, const QDir &dir, const char *name) {
    if (!dialog) {
        std::printf("FAILED %s: no dialog\n", name);
        return false;
    }
    // The picture is taken from the screen, so the dialog is moved to a fixed place and given time
    // to be drawn there.
    dialog->move(60, 60);
    shots::settle(20);
    return shots::savePicture(shots::screenAround(dialog), dir, name);
}

} // namespace

int main(int argc, char **argv) {
    QTemporaryDir site;
    // The site is set before the database is made and the settings are written, so that they go
    // into the temporary folder, which is removed when main ends.
    shots::useSite(site);
    const std::string root = site.path().toStdString();
    shots::makeDatabase("IOServer");

    makeSite(root);
    ini::writeProfileString("IOServer", "COM1", "North");
    ini::writeProfileString("IOServer", "Script Delay", "0");

    // The options are registered by address and declared before the application, so they outlive
    // it.
    TGeneralOptions options(IOServerWindow::kTitle);
    SetProgramOptions(&options);
    IOServerApp app(argc, argv);
    QDir dir(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("screenshots"));
    dir.mkpath(QStringLiteral("."));
    auto model = std::make_unique<panelsim::NetworkPanels>();
    // One simulated panel for each APM row, with the same address.
    for (const Apm &apm : kApms)
        model->addPanel(apm.address, false, apm.kind);
    panelsim::PtyFarEnd far;
    // The device path is known only once the pseudo-terminal exists, and it must be in the
    // settings before the server window is created.
    ini::writeProfileString("Ports", "COM1", far.devicePath());
    // The model is moved into the simulator and must not be used here afterwards.
    panelsim::PanelSimulator sim(far, std::move(model), 11);
    IOServerWindow *window = app.CreateServerWindow();
    window->show();
    IONetwork *net = nullptr;
    // The check also sets net, which is used further down. It passes once the network runs, has
    // finished starting and has the APM at address 8.
    const bool started = waitFor([&] {
        PortWindow *port = window->FindPortWindow("COM1");
        net = port ? port->network() : nullptr;
        return net && net->isRunning() && !net->isStarting() && net->ApmAt(8);
    });
    if (!started)
        std::printf("the network did not start; the dialogs show what there is\n");
    bool ok = true;

    window->SetOperator(std::string("1"));
    window->OpenDiagnostics();
    QWidget *diagnostics = openedDialog();
    ok = grab(diagnostics, dir, "zemtra-diagnostics.png") && ok;
    // The cast gives null for a null widget, so nothing is closed if the dialog did not open.
    if (auto *d = qobject_cast<ui::Dialog *>(diagnostics))
        d->closeWindow(ui::IdCancel);

    // The module is started and stepped once before the monitor opens, so it is there to be
    // listed.
    window->Modules().Start("Night Watch");
    window->StepModules();
    window->OpenModuleMonitor();
    if (ScriptMonitoring *monitor = ScriptMonitoring::Current()) {
        // Tracing is turned on and the module selected before the two further steps, so that those
        // steps can appear in the trace. The selection is made in code, so its notification is
        // sent by hand.
        monitor->control<QCheckBox>(ScriptMonitoring::ID_TRACE_ON)->click();
        monitor->Modules().SetSelIndex(0);
        monitor->notify(ScriptMonitoring::ID_MODULES, ui::Notify::SelectionChanged);
        window->StepModules();
        window->StepModules();
        ok = grab(monitor, dir, "zemtra-monitor.png") && ok;
        monitor->Close();
    } else {
        ok = false;
    }

    const std::pair<int, const char *> states[] = {
        {5, "zemtra-apm.png"}, {6, "zemtra-apm4420p.png"}, {7, "zemtra-apm4420k.png"}, {8, "zemtra-elevator.png"}};
    for (const auto &[address, name] : states) {
        // Without a network, or without an APM at this address, the picture is reported as failed
        // and the loop goes on to the next.
        IOApm *apm = net ? net->ApmAt(address) : nullptr;
        if (!apm) {
            std::printf("FAILED %s: no APM at %d\n", name, address);
            ok = false;
            continue;
        }
        apm->OpenStateDialog();
        QWidget *dialog = openedDialog();
        ok = grab(dialog, dir, name) && ok;
        // Each state dialog is closed and events are settled before the next opens, so
        // openedDialog finds the new one.
        if (auto *d = qobject_cast<ui::Dialog *>(dialog))
            d->closeWindow(ui::IdOk);
        shots::settle(5);
    }
    window->close();
    shots::settle(5);
    return ok ? 0 : 1;
}
