// The Test Event dialog as a person sees it, on a door and an input point of an APM made for
// the purpose.
#include "tools/tarvik-screenshots/test_event_shots.h"

#include "common/pxtables/pxtables.h"
#include "dbshell/shell/data_window.h"
#include "hardware/responses/test_event_dialog.h"
#include "tools/screenshot-kit/shot_kit.h"

#include <QDir>
#include <QTest>

namespace orvessa {

namespace {

using namespace shots;

// Creates a network, an APM, a door and an input point, then selects the door and afterwards the
// input in one Test Event dialog, saving a picture of each. The rows must exist before the dialog
// is created. These two names tie the rows together and are also the text looked up in the network
// box, so they are kept in one place.
constexpr const char *Network = "Visitor Centre";
constexpr const char *Apm = "Reception";

// Writes only the general point row. The caller adds the door or input row under the same name,
// network and APM.
void addPoint(const char *name, const char *type, const char *address) {
    pxPointRecord point;
    point.SetText("Name", name);
    point.SetText("Network", Network);
    point.SetText("APM", Apm);
    point.SetText("Type", type);
    point.SetText("Address", address);
    pxPoint().Insert(point);
}

// Goes from the network to the APM to the points. The door names a response for commands, while
// the input names one for opening and one for closing, so the two pictures have different events
// behind them.
void addPlant() {
    pxNetworkRecord network;
    network.SetText("Name", Network);
    network.SetText("Type", "Direct");
    pxNetwork().Insert(network);
    pxAPMRecord apm;
    apm.SetText("Name", Apm);
    apm.SetText("Network", Network);
    pxAPM().Insert(apm);

    addPoint("Reception Door", "Access", "20");
    pxAccessPointRecord door;
    door.SetText("Name", "Reception Door");
    door.SetText("Network", Network);
    door.SetText("APM", Apm);
    door.SetText("Command Exception", "Door Commanded");
    pxAccessPoint().Insert(door);

    addPoint("Fire Exit", "Input", "101");
    pxInputPointRecord input;
    input.SetText("Name", "Fire Exit");
    input.SetText("Network", Network);
    input.SetText("APM", Apm);
    input.SetText("Open Exception", "Fire Exit Opened");
    input.SetText("Closed Exception", "Fire Exit Closed");
    pxInputPoint().Insert(input);
}

// Looks for the whole text, not a prefix, so the text must equal the box's line exactly. The wait
// lets the dialog react before the next choice or picture.
void choose(TrigSimDialog &dialog, int id, const char *text) {
    auto *box = dialog.control<ui::ComboBox>(id);
    box->setCurrentIndex(box->FindExactString(QString::fromUtf8(text)));
    QTest::qWait(50); // the kind chosen runs as a click would
}

} // namespace

bool SaveTestEventShots(DataWindow &window, const QDir &dir) {
    addPlant();
    TrigSimDialog dialog(&window);
    dialog.create();
    // The network is chosen before the point, so the point is looked up with the network already
    // set.
    choose(dialog, TrigSimDialog::NetworkId, Network);
    choose(dialog, TrigSimDialog::PointId, "Reception Door");
    bool ok = saveFramed(dialog, dir, "tarvik-test-event-door.png");
    // The same dialog is used again, with the network choice still in place.
    choose(dialog, TrigSimDialog::PointId, "Fire Exit");
    ok = saveFramed(dialog, dir, "tarvik-test-event-input.png") && ok;
    dialog.closeWindow(ui::IdOk);
    return ok;
}

} // namespace orvessa
