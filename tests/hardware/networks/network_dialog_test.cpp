// The Networks command as an operator uses it: the list with and without the right to change
// networks, the network last viewed, the type question and its buttons, new, edited and
// cancelled networks, and the deletes the list allows and refuses.
#include "tests/hardware/networks/network_fixture.h"

#include "dbshell/shell/shell_menus.h"
#include "hardware/shell/setup_commands.h"
#include "platform/ini/ini.h"

#include <QAbstractButton>

using namespace orvessa;
using namespace orvessa::test;

namespace {

// Runs the list dialog against the fixture's tables and scripts the modal dialogs it opens. A
// script has to be queued before the click that opens its dialog, because the click returns only
// when that dialog has closed.
class NetworkDialogTest : public NetworkTest {
protected:
    // The reference returned belongs to list_ and dies when a test puts another dialog there.
    NetworkDialog &openList(const std::string &user = "CHANGER") {
        openShell(user);
        list_ = std::make_unique<NetworkDialog>(&window(), tables());
        list_->create();
        QTest::qWait(10);
        return *list_;
    }
    // The list was created with the fixture's window and tables, so it is destroyed before the
    // base class tears down.
    void TearDown() override {
        list_.reset();
        NetworkTest::TearDown();
    }
    // Texts come in display order, so comparing them with a list checks the sorting too.
    QStringList rows() const {
        QStringList out;
        for (int i = 0; i < list_->List()->GetCount(); ++i)
            out << list_->List()->GetString(i);
        return out;
    }
    QString selectedRow() const { return list_->List()->GetString(list_->List()->GetSelIndex()); }
    bool buttonOn(int id) const { return list_->control(id)->isEnabled(); }
    void press(int id) { QTest::mouseClick(list_->control<QAbstractButton>(id), Qt::LeftButton); }

    // The next type question: checks its buttons, then presses one.
    static void nextType(bool directOn, bool dialupOn, int press) {
        // Captured by value, since the driver runs after nextType has returned.
        ui::queueDialogDriver([=](ui::Dialog &d) {
            EXPECT_NE(dynamic_cast<NetworkType *>(&d), nullptr) << "the type question";
            EXPECT_EQ(d.control(NetworkType::DirectId)->isEnabled(), directOn);
            EXPECT_EQ(d.control(NetworkType::DialupId)->isEnabled(), dialupOn);
            QTest::mouseClick(d.control<QAbstractButton>(press), Qt::LeftButton);
        });
    }
    // The next editor: checks its mode, then does what the test says.
    static void nextEditor(int mode, std::function<void(NetworkEdit &)> act) {
        // The ASSERT leaves the driver before a null editor could be used, so act gets a real
        // editor.
        ui::queueDialogDriver([mode, act](ui::Dialog &d) {
            auto *editor = dynamic_cast<NetworkEdit *>(&d);
            ASSERT_NE(editor, nullptr) << "the editor opened";
            EXPECT_EQ(editor->Mode(), mode);
            act(*editor);
        });
    }
    static void typeName(NetworkEdit &e, const char *name) {
        e.control<QLineEdit>(NetworkEdit::NameId)->setText(name);
    }

    std::unique_ptr<NetworkDialog> list_;
};

} // namespace

TEST_F(NetworkDialogTest, WithoutTheRightNetworksOpenOnlyForViewing) {
    addNetwork("Annex");
    NetworkDialog &d = openList("VIEWER");
    EXPECT_EQ(d.windowTitle(), "Networks");
    EXPECT_EQ(d.control<QAbstractButton>(ExamDialog::EditId)->text(), "&View...");
    EXPECT_FALSE(buttonOn(ExamDialog::NewId));
    EXPECT_FALSE(buttonOn(ExamDialog::DeleteId));
    nextEditor(EditDialog::ModeView, [](NetworkEdit &e) { e.closeWindow(ui::IdCancel); });
    press(ExamDialog::EditId);
    // An empty queue proves that the editor did open; otherwise the checks inside the driver would
    // be skipped without a failure.
    EXPECT_EQ(ui::pendingDialogDrivers(), 0u);
    EXPECT_EQ(rows(), QStringList({"Annex"}));
}

TEST_F(NetworkDialogTest, TheNetworkLastViewedIsSelectedAndOkRemembersTheSelection) {
    addNetwork("Annex");
    addNetwork("Plant");
    writeIni("[Database Prefs]\nLast Network Viewed=Plant\n");
    NetworkDialog &d = openList();
    EXPECT_EQ(rows(), QStringList({"Annex", "Plant"})) << "sorted";
    EXPECT_EQ(selectedRow(), "Plant");
    // Moves the selection away from the remembered "Plant", so the "Annex" read back below can
    // only come from OK.
    d.List()->SetSelIndex(0);
    press(ui::IdOk);
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(ini::profileString("Database Prefs", "Last Network Viewed", "?"), "Annex");

    // The name is looked up when a list is created, hence the second dialog.
    ini::writeProfileString("Database Prefs", "Last Network Viewed", "Gone");
    list_ = std::make_unique<NetworkDialog>(&window(), tables());
    list_->create();
    EXPECT_EQ(selectedRow(), "Annex") << "a name no network has: the first";
    EXPECT_EQ(list_->control<QLabel>(134)->text(), "");
}

TEST_F(NetworkDialogTest, ANewNetworkStartsWithItsKind) {
    addPort("COM1:", "Modem");
    addPort("COM2:", "Modem");
    addPort("COM3:", "Modem");
    addPort("COM4:", "Modem");
    openList();
    // Every one of the four ports a modem's: no direct network can be had.
    nextType(false, true, ui::IdCancel);
    press(ExamDialog::NewId);
    EXPECT_EQ(ui::pendingDialogDrivers(), 0u);
    EXPECT_TRUE(rows().isEmpty()) << "cancelled: nothing made";

    // Drivers are used in the order queued: the type question takes the first and the editor the
    // second.
    nextType(false, true, NetworkType::DialupId);
    nextEditor(EditDialog::ModeNew, [](NetworkEdit &e) {
        EXPECT_EQ(e.Kind(), 1);
        EXPECT_EQ(e.windowTitle(), " New Network - Dialup");
        typeName(e, "Never");
        e.closeWindow(ui::IdCancel);
    });
    press(ExamDialog::NewId);
    EXPECT_TRUE(rows().isEmpty()) << "an editor cancelled: nothing made";

    nextType(false, true, NetworkType::DialupId);
    nextEditor(EditDialog::ModeNew, [](NetworkEdit &e) {
        typeName(e, "Modems");
        e.closeWindow(ui::IdOk);
    });
    press(ExamDialog::NewId);
    EXPECT_EQ(rows(), QStringList({"Modems"}));
    EXPECT_EQ(selectedRow(), "Modems");
    EXPECT_STREQ(network("Modems")->Text("Type"), "Dialup");
    // The entry " 0 Same Time" is stored as its first three characters, " 0 ".
    EXPECT_STREQ(network("Modems")->Text("Time Area"), " 0 ") << "the time zone's first three characters";
    EXPECT_EQ(list_->Items().size(), 1u);
}

TEST_F(NetworkDialogTest, AnEditedNetworkIsListedUnderItsNewName) {
    addNetwork("Annex");
    addNetwork("Plant");
    NetworkDialog &d = openList();
    d.List()->SetSelIndex(0);
    nextEditor(EditDialog::ModeEdit, [](NetworkEdit &e) {
        typeName(e, "Yard");
        // Renaming asks twice, first whether to rename and then whether the operator is sure, so
        // two answers are needed. The recorder has to exist before closeWindow starts the save.
        ui::BoxRecorder boxes;
        boxes.answers = {ui::AnswerYes, ui::AnswerYes};
        e.closeWindow(ui::IdOk);
    });
    press(ExamDialog::EditId);
    // "Yard" sorts after "Plant", so the renamed entry moves from index 0 to 1 and the selection
    // has to follow it.
    EXPECT_EQ(rows(), QStringList({"Plant", "Yard"}));
    EXPECT_EQ(selectedRow(), "Yard");
    EXPECT_EQ(list_->Items().size(), 2u);

    // A row gone meanwhile: the missing-row message, no editor.
    pxNetworkRecord plant = *network("Plant");
    // The row is deleted behind the list's back: "Plant" is still shown at index 0, and only
    // pressing Edit finds that its record is gone.
    ASSERT_TRUE(pxNetwork().Delete(plant));
    d.List()->SetSelIndex(0);
    ui::BoxRecorder boxes;
    press(ExamDialog::EditId);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].caption + ": " + boxes.boxes[0].text, "Missing Data: network record not found.");
}

TEST_F(NetworkDialogTest, DeleteKeepsNetworksWithApmsOrInUseAndSharedPortRows) {
    addPort("COM2:", "Serial");
    addPort("COM3:", "Serial");
    // Each network covers one case: Annex and Dock share COM2:, Plant is in use and Yard has an
    // APM.
    addNetwork("Annex", {{"Comm Port", "COM2:"}});
    addNetwork("Dock", {{"Comm Port", "COM2:"}});
    addNetwork("Plant", {{"Comm Port", "COM3:"}, {"In Use", "Y"}});
    addNetwork("Yard", {{"Comm Port", "COM3:"}});
    addApm("A1", "Yard");
    NetworkDialog &d = openList();
    ui::BoxRecorder boxes;
    // Returns the last box as "caption: text", or an empty string if none came up. Clearing the
    // recorder first keeps a box from an earlier delete out of the result.
    const auto deleteRow = [&](const char *name, ui::BoxAnswer answer = ui::AnswerYes) {
        d.List()->SetSelIndex(d.List()->FindString(name, -1));
        boxes.boxes.clear();
        boxes.answers = {answer};
        press(ExamDialog::DeleteId);
        return boxes.boxes.empty() ? std::string() : boxes.boxes.back().caption + ": " + boxes.boxes.back().text;
    };

    EXPECT_EQ(deleteRow("Annex", ui::AnswerNo), "Delete: Do you wish to delete this Item?");
    EXPECT_TRUE(network("Annex").has_value());
    EXPECT_EQ(deleteRow("Yard"),
              "Network: To DELETE this Network you must first : \n    a) Delete all APMs from it.");
    EXPECT_TRUE(network("Yard").has_value());
    EXPECT_EQ(deleteRow("Plant"), "Network: Please disconnect from this Network before deleting it.");
    EXPECT_TRUE(network("Plant").has_value());

    // Annex was at index 0 with no entry before it, so the selection falls to the new first row,
    // Dock. The COM2: row has to outlive this delete and go with the next one.
    deleteRow("Annex");
    EXPECT_FALSE(network("Annex").has_value());
    EXPECT_TRUE(port("COM2:").has_value()) << "Dock still uses it";
    EXPECT_EQ(selectedRow(), "Dock") << "the entry before, or the first";
    deleteRow("Dock");
    EXPECT_FALSE(port("COM2:").has_value()) << "gone with its last user";
    EXPECT_EQ(rows(), QStringList({"Plant", "Yard"}));
    EXPECT_EQ(selectedRow(), "Plant");
}

// Menu command 109 of the main window runs the list.
TEST_F(NetworkDialogTest, TheNetworksCommandOpensTheList) {
    addNetwork("Annex");
    openShell();
    // The commands must be connected before frame()->command below, or nothing would open the
    // list.
    RespondToSetupCommands(window()); // as the program wires its commands
    bool shown = false;
    ui::queueDialogDriver([&shown](ui::Dialog &d) {
        shown = dynamic_cast<NetworkDialog *>(&d) != nullptr;
        // OK also stores the selected row, which is why the ini entry checked at the end reads
        // "Annex" although the test never selects it.
        QTest::mouseClick(d.control<QAbstractButton>(ui::IdOk), Qt::LeftButton);
    });
    frame()->command(shell::CmNetworks);
    EXPECT_TRUE(shown);
    EXPECT_EQ(ini::profileString("Database Prefs", "Last Network Viewed", "?"), "Annex");
}
