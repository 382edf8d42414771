// What a network save does to other tables: the network's row of table "comport", a rename
// carried into every table that names networks (and undone whole when one table refuses it),
// and the re-initialisation of the network's APMs with their downloads queued.
#include "tests/hardware/networks/network_fixture.h"
#include "tests/hardware/network_rows.h"
#include "tests/hardware/read_only_file.h"

#include "dbshell/dialogs/dialog_work.h"
#include "platform/ini/ini.h"


using namespace orvessa;
using namespace orvessa::test;

namespace {

using N = NetworkEdit;

// The seven line settings and UseDefaults of a port row, in table order.
std::string lineSettings(const pxComportRecord &row) {
    // An empty field prints as "_", so a row whose settings were never written reads "_ _ _ _ _ _
    // _ _" and can't be confused with one holding zeros.
    std::string out = row.Text("UseDefaults")[0] ? row.Text("UseDefaults") : "_";
    // Walks by field index, both ends included, so it relies on these fields lying side by side in
    // the table. A field added between them would lengthen every expected string below.
    for (int flag = pxComportRecord::Index("fOutxCtsFlow"); flag <= pxComportRecord::Index("fRtsControl"); ++flag)
        out += std::string(" ") + (pxText(row, flag)[0] ? pxText(row, flag) : "_");
    return out;
}

std::string portRow(const std::string &id) {
    pxComportRecord row;
    row.SetText("Id", id);
    if (!pxComport().Find(row))
        return "<none>";
    return std::string(row.Text("Type")) + " " + row.Text("Max Baud Rate") + " [" + row.Text("IPAddress") + "] " +
           lineSettings(row);
}

// Prints as "N 1 0 2 0 1 0 2", unlike the "N 0 0 1 0 0 0 1" that a checked Digi box gives a new
// row, so the expected strings tell kept settings from fresh ones. The names must match the
// table's own spelling exactly, since setFields fails the test on a name it can't find.
const Fields kOldSettings{{"UseDefaults", "N"}, {"fOutxCtsFlow", "1"}, {"fOutxDsrFlow", "0"}, {"fDtrContol", "2"},
                          {"fDsrSensitivity", "0"}, {"fOutX", "1"},        {"fInX", "0"},        {"fRtsControl", "2"}};

class NetworkSaveTest : public NetworkTest {
protected:
    // Renames as the operator does: the new name, OK, Yes twice.
    bool rename(const std::string &from, const std::string &to, ui::BoxRecorder &boxes) {
        editExisting(from);
        setText(N::NameId, to);
        // Assigning replaces any answers left from an earlier save. They must be in place before
        // OK, because the questions come up inside pressOk.
        boxes.answers = {ui::AnswerYes, ui::AnswerYes};
        return pressOk();
    }
};

} // namespace

TEST_F(NetworkSaveTest, ThePortRowFollowsTheNetworksPort) {
    openShell();
    // A new direct network on COM2.
    editNew(NetworkData::kDirect);
    setText(N::NameId, "Net1");
    combo(N::ComPortId).SetSelString("COM2:");
    ASSERT_TRUE(pressOk());
    // With the Digi box left alone, a new port row gets its type and baud rate only, and all eight
    // settings stay empty.
    EXPECT_EQ(portRow("COM2:"), "Serial 9600 [] _ _ _ _ _ _ _ _") << "new direct on COM2";
    EXPECT_STREQ(network("Net1")->Text("Comm Port"), "COM2:");

    // The same on a Digi board.
    editNew(NetworkData::kDirect);
    setText(N::NameId, "Net2");
    combo(N::ComPortId).SetSelString("COM3:");
    click(N::DigiBoardId);
    ASSERT_TRUE(pressOk());
    EXPECT_EQ(portRow("COM3:"), "Serial 9600 [] N 0 0 1 0 0 0 1") << "new on a Digi board";

    // Moving from a port nobody else uses to one without a row: the settings go along.
    addPort("COM5:", "Serial", kOldSettings);
    // The port row was added without a baud rate and addNetwork gives the network 9600, so the
    // 9600 expected on COM4: can only have been written by the save.
    addNetwork("Net3", {{"Comm Port", "COM5:"}});
    editExisting("Net3");
    EXPECT_TRUE(checked(N::DigiBoardId)) << "UseDefaults N";
    combo(N::ComPortId).SetSelString("COM4:");
    ASSERT_TRUE(pressOk());
    EXPECT_EQ(portRow("COM5:"), "<none>") << "the old row goes";
    // The old line's 1 0 2 0 1 0 2 does not arrive here. What carries over is the checked box, and
    // the new row gets the values that box stands for.
    EXPECT_EQ(portRow("COM4:"), "Serial 9600 [] N 0 0 1 0 0 0 1") << "Digi box checked: its settings";

    // A shared row is never changed or deleted, whether a network comes or goes.
    addPort("COM6:", "Serial", kOldSettings);
    addNetwork("Net4", {{"Comm Port", "COM6:"}});
    // The second network on COM6: is what makes the row shared. Without Net5, moving Net4 away
    // would delete the row, as happened to COM5: above.
    addNetwork("Net5", {{"Comm Port", "COM6:"}});
    editExisting("Net4");
    combo(N::ComPortId).SetSelString("COM7:");
    ASSERT_TRUE(pressOk());
    // The blank baud rate is part of the proof: a row rewritten by the save would show 9600
    // between "Serial" and the brackets.
    EXPECT_EQ(portRow("COM6:"), "Serial  [] N 1 0 2 0 1 0 2") << "left shared by Net5";
    editExisting("Net4");
    combo(N::ComPortId).SetSelString("COM6:");
    ASSERT_TRUE(pressOk());
    EXPECT_EQ(portRow("COM6:"), "Serial  [] N 1 0 2 0 1 0 2") << "joined by Net4 again";
    EXPECT_EQ(portRow("COM7:"), "<none>") << "left by its only network";

    // Clearing the Digi box on an unchanged port: UseDefaults only.
    editExisting("Net4");
    // click toggles, so the starting state matters. The box opens checked because the row's
    // UseDefaults is N.
    ASSERT_TRUE(checked(N::DigiBoardId));
    click(N::DigiBoardId);
    ASSERT_TRUE(pressOk());
    // Net5 still uses this row, so the change of UseDefaults reaches both networks. The seven line
    // settings stay in the row although UseDefaults is now Y, which is what allows the next step
    // to bring them back.
    EXPECT_EQ(portRow("COM6:"), "Serial  [] Y 1 0 2 0 1 0 2");
    // Checking it again keeps what the line had, 1 and 2 where they may stay.
    editExisting("Net4");
    click(N::DigiBoardId);
    ASSERT_TRUE(pressOk());
    EXPECT_EQ(portRow("COM6:"), "Serial  [] N 1 0 2 0 1 0 2");
}

TEST_F(NetworkSaveTest, ATcpLinkTakesTheLowestFreeIdEverySave) {
    openShell();
    addPort("1", "Remote");
    // Ids 1 and 3 are taken, leaving a gap at 2, so the test tells the lowest free id from the one
    // after the highest.
    addPort("3", "Remote");
    editNew(NetworkData::kDirect);
    setText(N::NameId, "Net1");
    click(N::UseTcpId);
    setText(N::IpAddressId, "10.0.0.5");
    setText(N::PortNumberId, "3001");
    ASSERT_TRUE(pressOk());
    EXPECT_STREQ(network("Net1")->Text("Comm Port"), "2");
    // For a TCP link the port number is kept in the row's "Max Baud Rate" field, which is why 3001
    // stands where a serial row shows 9600.
    EXPECT_EQ(portRow("2"), "Remote 3001 [10.0.0.5] _ _ _ _ _ _ _ _");

    editExisting("Net1");
    setText(N::PortNumberId, "3002");
    ASSERT_TRUE(pressOk());
    // The network's own row still counts as taken while the new id is chosen: 1, 2 and 3 are in
    // use, so it gets 4, and row 2 is gone once the save is done.
    EXPECT_STREQ(network("Net1")->Text("Comm Port"), "4") << "never the id it held";
    EXPECT_EQ(portRow("2"), "<none>");
    EXPECT_EQ(portRow("4"), "Remote 3002 [10.0.0.5] _ _ _ _ _ _ _ _");

    // Every id taken: refused, rather than share another network's row.
    {
        pxComport ports;
        ports.BeginChanges();
        for (int id = 1; id <= 1024; ++id) {
            pxComportRecord row;
            row.SetText("Id", std::to_string(id));
            row.SetText("Type", "Remote");
            // Ids 1, 3 and 4 already have rows, so the result of each insert is not checked. The
            // loop only needs every id from 1 to 1024 to end up taken.
            ports.Insert(row);
        }
        ASSERT_TRUE(ports.EndChanges());
    }
    ui::BoxRecorder boxes;
    editExisting("Net1");
    EXPECT_FALSE(pressOk());
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].caption, "COM Port");
    EXPECT_NE(boxes.boxes[0].text.find("1 to 1024"), std::string::npos) << boxes.boxes[0].text;
    // A refused save leaves the network pointing at the port row it had before.
    EXPECT_STREQ(network("Net1")->Text("Comm Port"), "4");
}

TEST_F(NetworkSaveTest, ARenameReachesEveryTableThatNamesTheNetwork) {
    openShell();
    addNetwork("Net1");
    addNetwork("Other");
    addNamedRows("Net1", "A1");
    addNamedRows("Other", "B1");
    addInterlock("Both sides", "Net1", "Net1");
    // This row belongs to both networks, one in each field, so the rename has to change one field
    // and leave the other naming "Other".
    addInterlock("Input side", "Other", "Net1");
    const std::vector<std::string> before = rowsNaming("Net1");
    const std::vector<std::string> others = rowsNaming("Other");
    // References are counted, not rows: "Both sides" names Net1 twice and "Input side" once, which
    // makes three, and the other tables add 13. The network's own row is not among them and is
    // checked separately below.
    ASSERT_EQ(before.size(), 16u) << "one row in each table, three of the interlock fields";

    ui::BoxRecorder boxes;
    ASSERT_TRUE(rename("Net1", "Net2", boxes));
    EXPECT_TRUE(rowsNaming("Net1").empty());
    EXPECT_EQ(rowsNaming("Net2").size(), before.size());
    EXPECT_EQ(rowsNaming("Other"), others) << "other networks' rows untouched";
    EXPECT_FALSE(network("Net1").has_value());
    EXPECT_TRUE(network("Net2").has_value());
    // Checked before the second rename because the recorder keeps adding to the same list.
    EXPECT_EQ(boxes.boxes.size(), 2u) << "the two questions, nothing else";

    // A change of letter case only is a rename like any other.
    ASSERT_TRUE(rename("Net2", "NET2", boxes));
    EXPECT_TRUE(rowsNaming("Net2").empty());
    EXPECT_EQ(rowsNaming("NET2").size(), before.size());
}

// The rename window is up, and the editor marked as working, while the tables change.
TEST_F(NetworkSaveTest, TheRenameWindowShowsWhileTheTablesChange) {
    openShell();
    addNetwork("Net1");
    addNamedRows("Net1", "A1");
    editExisting("Net1");
    QStringList seen;
    bool working = false;
    QTimer watch;
    // A timer fires only when events are processed, so whatever it sees also proves that
    // RenameRipple lets the event loop run during its work. Both results are kept in locals
    // because the window and the working mark are gone by the time it returns.
    QObject::connect(&watch, &QTimer::timeout, [&] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->windowTitle() == "Updating Data...")
                seen << w->windowTitle();
        working = working || IsDialogWorking(editor_.get());
    });
    watch.start(0);
    pxNetworkRecord oldRow = *network("Net1"), newRow = oldRow;
    newRow.SetText("Name", "Net2");
    // RenameRipple is called directly here, so the test first renames the network's own row
    // itself. Both copies are taken beforehand, and oldRow goes on holding the name that the other
    // tables still use.
    ASSERT_TRUE(pxNetwork().Replace(oldRow, newRow));
    EXPECT_TRUE(editor_->RenameRipple(oldRow, newRow));
    watch.stop();
    EXPECT_FALSE(seen.isEmpty()) << "\"Renaming Network...\" under \"Updating Data...\"";
    EXPECT_TRUE(working);
    EXPECT_TRUE(editor_->isEnabled()) << "the window gone, the editor takes input again";
}


TEST_F(NetworkSaveTest, ATableThatRefusesTheRenameUndoesAllOfIt) {
    openShell();
    addNetwork("Net1", {{"Description", "as it was"}});
    addNamedRows("Net1", "A1");
    addInterlock("Both sides", "Net1", "Net1");
    const std::vector<std::string> before = rowsNaming("Net1");
    ui::BoxRecorder boxes;
    {
        // The lock covers the save only and ends with this block, before the tables are compared.
        // Other tables are renamed before this one, so there is finished work to undo.
        ReadOnlyFile locked(pxPointGroup().FullPath());
        if (!locked.refusesWrites())
            GTEST_SKIP() << "this file system cannot make a file refuse root's writes";
        editExisting("Net1");
        setText(N::NameId, "Net2");
        setText(N::DescriptionId, "changed");
        boxes.answers = {ui::AnswerYes, ui::AnswerYes};
        EXPECT_FALSE(pressOk()) << "the editor stays open";
    }
    EXPECT_EQ(rowsNaming("Net1"), before) << "the tables done are named back";
    EXPECT_TRUE(rowsNaming("Net2").empty());
    ASSERT_TRUE(network("Net1").has_value()) << "and the network's own row";
    EXPECT_STREQ(network("Net1")->Text("Description"), "as it was");
    EXPECT_FALSE(network("Net2").has_value());
    ASSERT_EQ(boxes.boxes.size(), 4u) << "the two questions, the table that refused, the engine's error";
    EXPECT_EQ(boxes.boxes[2].caption, "Network");
    EXPECT_NE(boxes.boxes[2].text.find("\"ptgroup\""), std::string::npos) << boxes.boxes[2].text;
    // rfind with position 0 tests for a prefix, so the error number and text after it may vary.
    EXPECT_EQ(boxes.boxes[3].text.rfind("Database error #: ", 0), 0u) << boxes.boxes[3].text;
    EXPECT_EQ(text(N::NameId), "Net2") << "the form as the operator left it";
}

TEST_F(NetworkSaveTest, ReinitialisingTheApmsMarksThemAndQueuesTheirInitialize) {
    writeIni("[Database Prefs]\nLoop Init=1\n");
    openShell();
    addNetwork("Net1");
    addApm("A1", "Net1");
    addApm("A2", "Net1");
    // A3 and B1 are the controls: A3 is on the network but not initialized, and B1 is initialized
    // but on another network. Neither may appear in the rebuild or command lists.
    addApm("A3", "Net1", {{"Initialized", "N"}});
    addApm("B1", "Other");
    for (const char *apmName : {"A1", "A2", "A3"}) {
        pxAPMZoneRecord zone;
        zone.SetText("Name", apmName);
        zone.SetText("Network", "Net1");
        zone.SetText("Door", "1");
        zone.SetText("Zone", "Z");
        // Starts as N so that a later Y can only come from the save.
        zone.SetText("Modified", "N");
        ASSERT_TRUE(pxAPMZone().Insert(zone));
    }
    std::vector<std::string> rebuilt;
    const ApmCardRebuild previous = SetApmCardRebuild([&](const pxAPMRecord &row, QWidget *parent) {
        // Initialized is recorded as it stands at the moment of the call, so "Net1@A1 N" shows
        // that the row handed over was already marked.
        rebuilt.push_back(std::string(row.Text("Network")) + "@" + row.Text("Name") + " " + row.Text("Initialized") +
                          (parent == editor_.get() ? " over the editor" : ""));
    });
    const auto zoneModified = [](const char *apmName) {
        pxAPMZoneRecord zone;
        zone.SetText("Name", apmName);
        zone.SetText("Network", "Net1");
        zone.SetText("Door", "1");
        zone.SetText("Zone", "Z");
        return pxAPMZone().Find(zone) ? std::string(zone.Text("Modified")) : "<none>";
    };

    ui::BoxRecorder boxes;
    // No to either question: nothing changes.
    for (const auto &answers : {std::deque{ui::AnswerNo}, std::deque{ui::AnswerYes, ui::AnswerNo}}) {
        editExisting("Net1");
        boxes.answers = answers;
        ASSERT_TRUE(pressOk());
        EXPECT_STREQ(apm("A1", "Net1")->Text("Initialized"), "Y");
        EXPECT_TRUE(rebuilt.empty());
    }

    // The two rounds above left their own boxes in the recorder, which would spoil the count of
    // two below.
    boxes.boxes.clear();
    editExisting("Net1");
    setText(N::DescriptionId, "Reloaded");
    boxes.answers = {ui::AnswerYes, ui::AnswerYes};
    ASSERT_TRUE(pressOk());
    ASSERT_EQ(boxes.boxes.size(), 2u);
    EXPECT_EQ(boxes.boxes[0].caption + ": " + boxes.boxes[0].text,
              "Network: Would you like to ReInitialize all of the network's APMs?");
    EXPECT_EQ(boxes.boxes[1].caption, "Caution - Be Carefull");
    for (const char *apmName : {"A1", "A2"}) {
        EXPECT_STREQ(apm(apmName, "Net1")->Text("Initialized"), "N") << apmName;
        EXPECT_STREQ(apm(apmName, "Net1")->Text("Modified"), "Y") << apmName;
        EXPECT_EQ(zoneModified(apmName), "Y") << apmName;
    }
    EXPECT_STREQ(apm("A3", "Net1")->Text("Modified"), "N") << "not initialized: left alone";
    EXPECT_EQ(zoneModified("A3"), "N");
    EXPECT_EQ(rebuilt, (std::vector<std::string>{"Net1@A1 N over the editor", "Net1@A2 N over the editor"}));

    // The slot is read only after this, since the commands may still be waiting in the queue until
    // the shell closes.
    frame()->close(); // sends what the queue holds
    std::vector<std::string> initialize;
    for (const std::string &command : commands())
        if (command.rfind("initialize ", 0) == 0)
            initialize.push_back(command);
    EXPECT_EQ(initialize, (std::vector<std::string>{"initialize Net1@A1", "initialize Net1@A2"}));
    // The hook refers to this test's local list and must not stay installed after the test ends.
    SetApmCardRebuild(previous);
}
