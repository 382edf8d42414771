// The progress dialog and meter, and the door-card update and card deletion as the operator
// sees them: real widgets, offscreen, run as their callers run them.
#include "tests/dbshell/door_cards/door_card_fixture.h"

#include "dbshell/door_cards/card_progress.h"
#include "dbshell/shell/config_resources.h"
#include "dbshell/dialogs/dialog_work.h"
#include "platform/ui/dialog.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QMetaObject>
#include <QTest>

using namespace shelltest;
using namespace orvessa;

namespace {

std::string textOf(const QLabel *label) { return label ? label->text().toStdString() : "(no control)"; }

} // namespace

TEST(ProgressMeter, PercentageByPosition) {
    struct Case {
        long position, maximum;
        int shown;
    };
    // In this order: the positions refused keep what the one before them showed.
    const Case cases[] = {{1, 3, 33}, {2, 3, 66}, {3, 3, 100}, {5, 4, 100}, {-1, 3, 100}, {1, 0, 100}, {4, 12, 33},
                          {0, 3, 0}};
    QWidget parent;
    TProgressMeter meter(&parent, TProgressDialog::MeterId);
    meter.resize(200, 16);
    for (const Case &c : cases) {
        meter.SetPos(c.position, c.maximum);
        EXPECT_EQ(meter.Percentage(), c.shown) << c.position << " of " << c.maximum;
    }
}

// Half way, a wide meter is grey on its left and white on its right; a tall one grey at its
// bottom and white at its top.
TEST(ProgressMeter, FillsFromTheLeftOrFromTheBottom) {
    struct Case {
        const char *name;
        QSize size;
        QPoint filled, empty;
    };
    const Case cases[] = {{"200 wide, 16 high", {200, 16}, {40, 4}, {160, 4}},
                          {"16 wide, 200 high", {16, 200}, {4, 160}, {4, 40}}};
    for (const Case &c : cases) {
        QWidget parent;
        TProgressMeter meter(&parent, TProgressDialog::MeterId);
        meter.resize(c.size);
        meter.SetPos(1, 2);
        const QImage image = meter.grab().toImage();
        EXPECT_EQ(meter.IsHorizontal(), c.size.width() > c.size.height()) << c.name;
        EXPECT_EQ(QColor(image.pixel(c.filled)), QColor(192, 192, 192)) << c.name;
        EXPECT_EQ(QColor(image.pixel(c.empty)), QColor(Qt::white)) << c.name;
    }
}

class CardProgressTest : public DoorCardTest {
protected:
    void SetUp() override {
        DoorCardTest::SetUp();
        if (IsSkipped())
            return;
        RegisterConfigResources();
        addApm("4420e", "Y");
        addDoors();
        addFloorGroup("F1", "201");
    }
    void TearDown() override {
        ui::clearDialogDrivers();
        DoorCardTest::TearDown();
    }
    // Runs the dialog as its caller does; the work runs once the dialog is shown.
    static int execute(CardUpdate &dialog) {
        ui::queueDialogDriver([](ui::Dialog &) {});
        return dialog.execute();
    }
};

TEST_P(CardProgressTest, TheDialogsTextsAndCount) {
    TProgressDialog dialog(nullptr, kCardProgressTitle, kCardProgressDialog);
    EXPECT_EQ(dialog.windowTitle().toStdString(), "Updating Database...");
    EXPECT_EQ(dialog.cursor().shape(), Qt::WaitCursor);
    EXPECT_TRUE(dialog.IsWorking());
    ASSERT_EQ(dialog.control(TProgressDialog::MeterId), dialog.Meter());
    dialog.SetCountText("\n\nRemoving Card ", 2, 7);
    EXPECT_EQ(textOf(dialog.TextControl()), "\n\nRemoving Card 2 of 7");
    dialog.SetMeterText("0");
    for (int i = 0; i < 3; ++i)
        dialog.AddToCount(1);
    EXPECT_EQ(dialog.Meter()->WindowText(), "3");
    dialog.SetPercent(42);
    EXPECT_EQ(dialog.Meter()->Percentage(), 42);
}

// Kind 5 through the dialog: it works once shown, shows the last door and a full bar, and
// closes itself.
TEST_P(CardProgressTest, AnAccessGroupsCardsOnceShown) {
    const StringList cards = listOf({"1", "2", "3", "4"}), doors = listOf({"101", "102", "201"});
    CardUpdate dialog(cards, doors, nullptr, kReadDoorCardOpcode, true);
    EXPECT_EQ(dialog.Kind(), kAccessGroupCardUpdate);
    EXPECT_EQ(execute(dialog), ui::IdCancel);
    EXPECT_TRUE(dialog.HasRun());
    EXPECT_FALSE(dialog.IsWorking());
    EXPECT_EQ(textOf(dialog.TextControl()), "ADDING CARDS\n\nDoor 3 of 3");
    EXPECT_EQ(dialog.Meter()->Percentage(), 100);
    for (int door : {101, 102, 201})
        EXPECT_EQ(doorRows(door), "F:1/0 F:2/0 F:3/0 F:4/0") << door;
    EXPECT_EQ(queuedCommands(), (std::vector<std::string>{"readdcard N@P@D1", "readdcard N@P@D2", "readdcard N@P"}));
}

// During the work: a second close request, Escape, the close command and the operator's
// log-off at the commander station neither close the dialog nor start the work again; the
// dialog closes once, when the work is done.
TEST_P(CardProgressTest, CloseRequestsDuringTheWork) {
    bool runningWhenAsked = false;
    std::vector<bool> doneWhenClosed;
    const StringList cards = listOf({"7"}), doors = listOf({"101"});
    CardUpdate pumping(cards, doors, nullptr, kReadDoorCardOpcode, true);
    QObject::connect(&pumping, &ui::Dialog::closedWith, [&](int) { doneWhenClosed.push_back(pumping.HasRun()); });
    ui::postMessage(&pumping, ui::MsgClose); // before the set-up's own: the work starts here
    QMetaObject::invokeMethod(
        &pumping,
        [&] {
            runningWhenAsked = pumping.IsRunning();
            ui::postMessage(&pumping, ui::MsgClose);
            CloseDialogWhenIdle(&pumping);
            QTest::keyClick(&pumping, Qt::Key_Escape);
            pumping.close();
        },
        Qt::QueuedConnection);
    EXPECT_EQ(execute(pumping), ui::IdCancel);
    EXPECT_TRUE(runningWhenAsked);
    EXPECT_EQ(doneWhenClosed, std::vector<bool>{true}) << "closed once, after the work";
    EXPECT_EQ(doorRows(101), "F:7/0");

    // Afterwards the rows change again; a late close request does not redo the work.
    pxDoorCard(101).ChangeFieldValue(0, "F", "I");
    ui::postMessage(&pumping, ui::MsgClose);
    QApplication::processEvents();
    EXPECT_EQ(doorRows(101), "I:7/0");
    EXPECT_EQ(doneWhenClosed.size(), 1u);
}

// A program without an operator cancels a dialog before it is shown: the work is done anyway.
TEST_P(CardProgressTest, WithoutAnOperatorTheWorkIsDoneAllTheSame) {
    const StringList cards = listOf({"1"}), doors = listOf({"101"});
    CardUpdate dialog(cards, doors, nullptr, 0, true);
    EXPECT_EQ(dialog.execute(), ui::IdCancel);
    EXPECT_TRUE(dialog.HasRun());
    EXPECT_EQ(doorRows(101), "F:1/0");
    QApplication::processEvents(); // the set-up's close request comes late, and does nothing
    EXPECT_EQ(doorRows(101), "F:1/0");
}

TEST_P(CardProgressTest, ACardDeletedOnceShown) {
    addGroupOnDoors("G17", 17, {"101", "201"}, {"5000"});
    addCardGroupMember("CG", "5000");
    setDoorRows(101, "I:5000/1");
    setDoorRows(201, "F:5000/2");
    CardDelete dialog("5000", nullptr);
    EXPECT_EQ(dialog.Kind(), kCardDeleteUpdate);
    EXPECT_EQ(execute(dialog), ui::IdCancel);
    EXPECT_EQ(doorRows(101), "D:5000/1");
    EXPECT_EQ(doorRows(201), "D:5000/2");
    EXPECT_EQ(agHashOf("G17"), "-17");
    EXPECT_EQ(textOf(dialog.TextControl()), "") << "a deletion shows the dialog's own text";
    EXPECT_EQ(queuedCommands(), (std::vector<std::string>{"readdcard N@P@D1", "readdcard N@P"}));
}

// Kinds 0 and 8 as the APM and door editors run them.
TEST_P(CardProgressTest, AnApmAndADoorOnceShown) {
    for (int door : {101, 102, 201})
        setDoorRows(door, "I:1");
    pxAPMRecord apm;
    apm.SetText("Name", kApm);
    apm.SetText("Network", kNet);
    apm.SetText("Dual Door", "Y");
    CardUpdate reinitialised(apm, nullptr, 0);
    EXPECT_EQ(execute(reinitialised), ui::IdCancel);
    for (int door : {101, 102, 201})
        EXPECT_EQ(doorRows(door), "F:1/0") << door;
    pxPointRecord point;
    point.SetText("Hash Number", "102");
    CardUpdate saved(point, nullptr, 1);
    pxDoorCard(102).ChangeFieldValue(0, "F", "I");
    EXPECT_EQ(execute(saved), ui::IdCancel);
    EXPECT_EQ(doorRows(102), "D:1/0");
}

INSTANTIATE_TEST_SUITE_P(TableFiles, CardProgressTest, ::testing::Values(Engine::tables), engineName);
