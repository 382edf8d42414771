// The Connect to Network dialog against table "network" as the I/O server keeps it: the two
// lists and their types, the connect and disconnect commands read off the I/O server's
// mailslot, the refusal of a port in use, the operator's right, and the lists following the
// "ChangeOfState" advises of a real DDE service.
#include "client/commands/connect_network_dialog.h"
#include "custlib/drawable_button.h"
#include "tests/client/commands/command_fixture.h"
#include "tests/client/commands/state_service.h"

namespace orvessa::test {
namespace {

using namespace client;
using Commands = std::vector<std::string>;
using Names = std::vector<std::string>;

// Two networks are off and two connected, each with a port of its own, so a clash exists only
// where a test makes one. They are added out of order, while the lists are expected by name.
class ConnectNetwork : public ListDialogTest<ConnectToNetworkDialog> {
protected:
    ConnectNetwork() {
        setNetwork("Plant", "N", "COM1", "Direct");
        setNetwork("Yard", "N", "COM2", "Dial-Up");
        setNetwork("Depot", "Y", "COM3", "TCP/IP");
        setNetwork("Annex", "Y", "COM4", "Direct");
    }

    // Adds the network or changes the one already there. The fields are set after Find, so these
    // values are written whatever Find left in the row. A call that leaves out the type makes it
    // "Direct".
    static void setNetwork(const std::string &name, const std::string &inUse, const std::string &port,
                           const std::string &type = "Direct") {
        pxNetwork table;
        pxNetworkRecord row;
        row.SetText("Name", name);
        const bool found = table.Find(row);
        row.SetText("In Use", inUse);
        row.SetText("Comm Port", port);
        row.SetText("Type", type);
        ASSERT_TRUE(found ? table.Update(row) : table.Insert(row)) << name;
    }

    using ListDialogTest::doubleClick;
    // Looks the row up by name at the time of the click, since rows shift as networks leave their
    // list. Without the using declaration above, this overload would hide the base class's version
    // by index, which it calls.
    void doubleClick(int id, const std::string &name) {
        const int index = list(id)->FindExactString(QString::fromStdString(name));
        ASSERT_GE(index, 0) << name;
        doubleClick(id, index);
    }
};

TEST_F(ConnectNetwork, ListsBothSidesWithTheirTypesAndSendsConnectAndDisconnect) {
    open();
    EXPECT_EQ(dialog->windowTitle().toStdString(), "Connect to Network");
    EXPECT_EQ(lines(OfflineListId), (Names{"Plant", "Yard"}));
    EXPECT_EQ(lines(ConnectedListId), (Names{"Annex", "Depot"}));
    EXPECT_EQ(selected(OfflineListId), "Plant") << "the first of each list";
    EXPECT_EQ(text(*dialog, OfflineTypeId), "Direct");
    EXPECT_EQ(text(*dialog, ConnectedTypeId), "Direct");
    EXPECT_TRUE(dialog->control<TDrawableButton>(ConnectButtonId));
    choose(OfflineListId, "Yard");
    choose(ConnectedListId, "Depot");
    EXPECT_EQ(text(*dialog, OfflineTypeId), "Dial-Up");
    EXPECT_EQ(text(*dialog, ConnectedTypeId), "TCP/IP");

    press(*dialog, ConnectButtonId);
    EXPECT_EQ(takeSent(1), Commands{"[connect(Yard`0`<now>`0`0`OP1`)]"});
    // The table still says "N" for Yard at this point; the row leaves the list on the press alone,
    // nothing is chosen afterwards and the button goes off.
    EXPECT_EQ(lines(OfflineListId), Names{"Plant"}) << "taken off its list until the server tells";
    EXPECT_EQ(text(*dialog, OfflineTypeId), "");
    EXPECT_FALSE(enabled(*dialog, ConnectButtonId));

    press(*dialog, DisconnectButtonId);
    EXPECT_EQ(takeSent(1), Commands{"[disconnect(Depot`0`<now>`0`0`OP1`)]"});
    EXPECT_EQ(lines(ConnectedListId), Names{"Annex"});

    // A press with nothing chosen acts on no network, not on the one before.
    dialog->ConnectNetwork();
    // Both methods are called directly, so they have to refuse by themselves; a click on a button
    // that is off would not get that far.
    dialog->DisconnectNetwork();
    EXPECT_EQ(takeSent(0), Commands{});
}

TEST_F(ConnectNetwork, ADoubleClickConnectsOrDisconnects) {
    open();
    doubleClick(OfflineListId, "Plant");
    EXPECT_EQ(takeSent(1), Commands{"[connect(Plant`0`<now>`0`0`OP1`)]"});
    doubleClick(ConnectedListId, "Annex");
    EXPECT_EQ(takeSent(1), Commands{"[disconnect(Annex`0`<now>`0`0`OP1`)]"});
}

TEST_F(ConnectNetwork, AnActivePortRefusesAnotherNetwork) {
    // Annex moves from COM4 to COM1 before the dialog opens, and Plant, the first offline row, is
    // chosen on opening, so the press below tries COM1.
    setNetwork("Annex", "Y", "COM1"); // connected on Plant's port
    ui::BoxRecorder boxes;
    open();
    press(*dialog, ConnectButtonId);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, "You cannot connect a Network to a port which is active.");
    EXPECT_EQ(boxes.boxes[0].caption, "Network");
    EXPECT_EQ(boxes.boxes[0].style & ui::BoxIconMask, ui::BoxIconInformation);
    EXPECT_EQ(takeSent(0), Commands{});
    EXPECT_EQ(lines(OfflineListId), (Names{"Plant", "Yard"})) << "nothing taken off";

    // Yard is on COM2, while the connected networks hold COM1 and COM3, so the refusal is shown to
    // depend on the port and not on there being a connection.
    choose(OfflineListId, "Yard");
    press(*dialog, ConnectButtonId);
    EXPECT_EQ(takeSent(1), Commands{"[connect(Yard`0`<now>`0`0`OP1`)]"}) << "its own port is free";
}

TEST_F(ConnectNetwork, WithoutTheConnectRightEverythingShowsButNothingActs) {
    mask = 0x4000;
    open();
    EXPECT_EQ(lines(OfflineListId), (Names{"Plant", "Yard"}));
    EXPECT_EQ(lines(ConnectedListId), (Names{"Annex", "Depot"}));
    EXPECT_EQ(text(*dialog, OfflineTypeId), "Direct");
    EXPECT_EQ(text(*dialog, ConnectedTypeId), "Direct");
    for (int id : {OfflineListId, ConnectedListId, ConnectButtonId, DisconnectButtonId})
        EXPECT_FALSE(enabled(*dialog, id)) << id;
    // The buttons are off, so only a direct call shows that the methods check the right
    // themselves.
    dialog->ConnectNetwork();
    dialog->DisconnectNetwork();
    EXPECT_EQ(takeSent(0), Commands{});

    // Now the mask is wide but there is no operator, which must stop the command as well.
    mask = 0x1FFFF;
    user = ""; // nobody logged on
    dialog->UpdateControls();
    dialog->ConnectNetwork();
    EXPECT_EQ(takeSent(0), Commands{});
    EXPECT_FALSE(enabled(*dialog, ConnectButtonId));
}

TEST_F(ConnectNetwork, WithNoNetworksBothSidesAreEmptyAndOff) {
    pxNetwork table;
    for (const char *name : {"Plant", "Yard", "Depot", "Annex"}) {
        pxNetworkRecord row;
        row.SetText("Name", name);
        ASSERT_TRUE(table.Delete(row)) << name;
    }
    open();
    EXPECT_EQ(text(*dialog, OfflineTypeId), "");
    EXPECT_EQ(text(*dialog, ConnectedTypeId), "");
    EXPECT_FALSE(enabled(*dialog, ConnectButtonId));
    EXPECT_FALSE(enabled(*dialog, DisconnectButtonId));
}

TEST_F(ConnectNetwork, ANetworksStateChangeRefillsBothListsAndOtherTextsDoNot) {
    DDEApplication app{"ConnectNetworkTest"};
    ASSERT_EQ(app.InitializeDDE(), 0u);
    // On the heap so that it can be deleted by hand at the end: after the dialog that is linked to
    // it and before app goes out of scope.
    auto *service = new StateService;
    open();
    // Without a finished link the advises below could go out before the dialog listens, and the
    // check that nothing changes would pass for the wrong reason.
    ASSERT_TRUE(QTest::qWaitFor([&] { return service->Conversations().size() == 1; }, 2000)) << "linked";
    press(*dialog, ConnectButtonId);
    EXPECT_EQ(takeSent(1), Commands{"[connect(Plant`0`<now>`0`0`OP1`)]"});
    EXPECT_EQ(lines(OfflineListId), Names{"Yard"});

    // The table changes before the advises, which carry only a name; the dialog reads the new
    // state from the table.
    setNetwork("Plant", "Y", "COM1");
    for (const char *other : {"Plant@APM1", "eclmodule", "Plant@APM1@Door1"})
        service->advise(other);
    // An absence of change gives no event to wait for, so the test waits a fixed time before it
    // looks.
    QTest::qWait(300);
    EXPECT_EQ(lines(ConnectedListId), (Names{"Annex", "Depot"})) << "an APM, a point or a module: not a network";

    service->advise("Plant");
    EXPECT_TRUE(QTest::qWaitFor([&] { return lines(ConnectedListId).size() == 3; }, 2000));
    EXPECT_EQ(lines(ConnectedListId), (Names{"Annex", "Depot", "Plant"})) << "moved across";
    EXPECT_EQ(lines(OfflineListId), Names{"Yard"});
    // Nothing was chosen after Plant was sent; the refill chooses the first row again.
    EXPECT_TRUE(enabled(*dialog, ConnectButtonId)) << "Yard chosen again";

    press(*dialog, ui::IdOk);
    EXPECT_TRUE(QTest::qWaitFor([&] { return service->Conversations().empty(); }, 2000)) << "link dropped";
    dialog.reset();
    delete service;
}

} // namespace
} // namespace orvessa::test
