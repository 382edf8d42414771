/*
 * Tests the main frame's place and size, how they are stored, and how F1 finds its help. Geometry
 * passes through the options object that the fixture installs with SetProgramOptions: creating a
 * frame reads it and closing the frame writes it. F1 requests land in a HelpRecorder, which has to
 * exist before the key is pressed, and the tests then read file, command and context from it.
 */
#include "custlib/access_frame.h"
#include "custlib/general_options.h"
#include "platform/ini/ini.h"
#include "platform/ui/dialog.h"
#include "platform/ui/test_hooks.h"
#include "platform/ui/window.h"
#include "tests/custlib/kit_fixture.h"

#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QScreen>
#include <QTest>

using namespace orvessa;

namespace {

class Frame : public TAccessFrame {
public:
    // "BravocHelp" is the name of the window property that holds a control's help context. The F1
    // tests set it under the same name, so the two must agree.
    explicit Frame(const std::string &title = "Commander")
        : TAccessFrame(title, new ui::Window, "BravocHelp") {
        setMenu({{0, "&File", {{101, "&About"}, {102, "E&xit"}}}});
    }
    // As derived frames do: a help context per menu command.
    void EvMenuSelect(int id, bool popup) override {
        TAccessFrame::EvMenuSelect(id, popup);
        if (id == 101)
            menuHelpId_ = 77;
    }
};

} // namespace

// Gives each test its own options object and installs it for the time of the test.
class AccessFrame : public test::KitTest {
protected:
    void SetUp() override {
        test::KitTest::SetUp();
        SetProgramOptions(&options);
    }
    void TearDown() override {
        // Takes the pointer back before the fixture and its options member are destroyed, so the
        // program is not left pointing at a dead object.
        SetProgramOptions(nullptr);
        test::KitTest::TearDown();
    }
    TGeneralOptions options{"Commander"};
};

TEST_F(AccessFrame, FirstStartUsesTheDefaultPlaceWithTheFixedWidth) {
    Frame f;
    f.create();
    EXPECT_EQ(f.pos(), QPoint(10, 10));
    EXPECT_EQ(f.width(), TAccessFrame::FixedWidth) << "width 93 is widened to the fixed width";
    // Equal limits keep the user from changing the width; the height may vary within 48 pixels.
    EXPECT_EQ(f.minimumWidth(), f.maximumWidth());
    EXPECT_EQ(f.maximumHeight() - f.minimumHeight(), 48);
    EXPECT_FALSE(f.windowFlags() & Qt::WindowMaximizeButtonHint);
}

TEST_F(AccessFrame, AFrameShownWithoutCreateStaysShown) {
    Frame f;
    // Shown without create() first, so the set-up happens on the way to being visible. Qt hides a
    // widget when its window flags are set, so the frame has to end up shown in spite of that.
    f.show();
    EXPECT_TRUE(f.isVisible()) << "setting the window's flags in its set-up hid it again";
    EXPECT_FALSE(f.windowFlags() & Qt::WindowMaximizeButtonHint);
}

TEST_F(AccessFrame, NegativeStoredValuesBecomeTen) {
    // Stored as unsigned, -5 is 4294967291 and has to be read back as signed to be seen as
    // negative. Y is valid and stays at 40, so each value is judged by itself.
    options.SetDWord("X", static_cast<std::uint32_t>(-5));
    options.SetDWord("Y", 40);
    Frame f;
    f.create();
    EXPECT_EQ(f.pos(), QPoint(10, 40));
}

TEST_F(AccessFrame, APositionOffEveryScreenComesBackOnScreen) {
    // Both values are positive, so the rule for negative ones does not catch them. The check below
    // is on the top left corner.
    options.SetDWord("X", 30000);
    options.SetDWord("Y", 20000);
    Frame f;
    f.create();
    const QRect avail = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_TRUE(avail.contains(f.pos())) << f.pos().x() << "," << f.pos().y();
}

TEST_F(AccessFrame, ClosingStoresGeometryInTheIniAndUnderTheOperator) {
    options.SetOperator("ADMIN");
    {
        // The inner block destroys the first frame before the stored values are read and a second
        // frame is made.
        Frame f;
        f.show();
        f.move(120, 80);
        ASSERT_TRUE(f.close());
    }
    EXPECT_EQ(ini::profileString("Commander", "X", ""), "120");
    EXPECT_EQ(ini::profileString("Commander", "Y", ""), "80");
    EXPECT_EQ(ini::profileString("Commander", "W", ""), std::to_string(TAccessFrame::FixedWidth));
    EXPECT_EQ(options.GetDWord("X"), 120);
    EXPECT_EQ(options.GetDWord("Y"), 80);
    EXPECT_GT(options.GetDWord("H"), 0);

    Frame again;
    again.create();
    EXPECT_EQ(again.pos(), QPoint(120, 80)) << "the operator's own place comes back";
    // Without an operator the options read the Default key, where X was not written, and the
    // answer is -1.
    options.SetOperator(nullptr);
    EXPECT_EQ(options.GetDWord("X"), -1) << "Default's key was not touched";
}

TEST_F(AccessFrame, F1InADialogOpensTheHelpOfTheControlOrItsParent) {
    ui::HelpRecorder help;
    Frame f;
    f.show();
    ui::Dialog d(&f, ui::DialogResource{900, "Door", {{ui::IdNone, ui::ControlKind::GroupBox, "Door"},
                                                      {901, ui::ControlKind::Edit},
                                                      {902, ui::ControlKind::Edit},
                                                      {ui::IdNone, ui::ControlKind::EndGroup}}});
    // 901 has a context of its own, while 902 has none and the search must go on to its parent,
    // which holds 121.
    ui::setWindowProperty(d.control(901), "BravocHelp", 120);
    ui::setWindowProperty(d.control(902)->parentWidget(), "BravocHelp", 121);
    d.show();
    QTest::keyClick(d.control(901), Qt::Key_F1);
    QTest::keyClick(d.control(902), Qt::Key_F1);
    // Lets queued events run, so that a request sent through the event queue has arrived before it
    // is counted.
    QApplication::processEvents();
    ASSERT_EQ(help.requests.size(), 2u);
    EXPECT_EQ(help.requests[0].file, "ZND_HELP.HLP");
    EXPECT_EQ(help.requests[0].command, ui::HelpCommand::Context);
    EXPECT_EQ(help.requests[0].context, 120u);
    EXPECT_EQ(help.requests[1].context, 121u);

    // A context of 0 counts as no property, so the count stays at the two earlier requests.
    ui::setWindowProperty(d.control(902)->parentWidget(), "BravocHelp", 0);
    QTest::keyClick(d.control(902), Qt::Key_F1);
    QApplication::processEvents();
    EXPECT_EQ(help.requests.size(), 2u) << "no property anywhere: nothing";
}

TEST_F(AccessFrame, F1InAMenuOpensTheRememberedMenuHelp) {
    ui::HelpRecorder help;
    Frame f;
    f.show();
    auto *menu = qobject_cast<QMenu *>(f.menuAction(101)->parent());
    ASSERT_NE(menu, nullptr);
    menu->popup(QPoint(20, 20));
    QTest::keyClick(menu, Qt::Key_F1);
    QApplication::processEvents();
    EXPECT_TRUE(help.requests.empty()) << "no item remembered yet";

    // Hovering selects the item without triggering it. That reaches EvMenuSelect, where Frame sets
    // the 77 that the next F1 has to use.
    f.menuAction(101)->hover();
    QTest::keyClick(menu, Qt::Key_F1);
    QApplication::processEvents();
    ASSERT_EQ(help.requests.size(), 1u);
    EXPECT_EQ(help.requests[0].context, 77u);
    // Closes the popup while the frame that owns it is still alive.
    menu->hide();
}
