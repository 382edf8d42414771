// A termination signal as the programs take it: the window's own close on the window thread,
// with nobody asked anything from then on; a modal dialog or box open at the signal does not
// hold it, and a close that waits for work in hand is tried again until it is done.
#include "platform/ui/operator_presence.h"
#include "platform/ui/termination_signals.h"
#include "platform/ui/window.h"

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <csignal>
#include <gtest/gtest.h>

using namespace orvessa;

namespace {

// A main window whose close is refused while it is busy.
class MainWindow : public ui::Window {
public:
    int asked = 0;
    int busyFor = 0; // closes refused before one is accepted

protected:
    bool canClose() override {
        ++asked;
        return busyFor-- <= 0;
    }
};

class TerminationSignalsTest : public ::testing::Test {
protected:
    void SetUp() override { window.show(); }
    void TearDown() override { ui::setUnattended(false); }
    bool closed(int ms = 5000) {
        return QTest::qWaitFor([&] { return !window.isVisible(); }, ms);
    }

    MainWindow window;
};

TEST_F(TerminationSignalsTest, EitherSignalClosesTheWindowByItsOwnCloseAndLeavesNobodyToAsk) {
    for (int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal);
        window.show();
        window.asked = 0;
        ui::setUnattended(false);
        ui::CloseOnSignals close("test", [this] { return &window; });
        std::raise(signal);
        EXPECT_TRUE(window.isVisible()) << "not inside the handler";
        EXPECT_TRUE(closed());
        EXPECT_EQ(window.asked, 1);
        EXPECT_FALSE(ui::hasOperator()) << "boxes from now on take their default answers";
    }
}

TEST_F(TerminationSignalsTest, AGivenCloseTakesThePlaceOfTheWindowsClose) {
    int own = 0;
    ui::CloseOnSignals close("test", [this] { return &window; }, [&] {
        ++own;
        window.hide();
    });
    std::raise(SIGTERM);
    EXPECT_TRUE(closed());
    EXPECT_EQ(own, 1);
    EXPECT_EQ(window.asked, 0);
}

TEST_F(TerminationSignalsTest, ACloseThatWaitsForWorkInHandIsTriedAgainUntilItIsDone) {
    window.busyFor = 3;
    ui::CloseOnSignals close("test", [this] { return &window; });
    std::raise(SIGTERM);
    EXPECT_TRUE(closed(20 * ui::CloseOnSignals::kRetryMs));
    EXPECT_EQ(window.asked, 4);
    QTest::qWait(3 * ui::CloseOnSignals::kRetryMs);
    EXPECT_EQ(window.asked, 4) << "no more tries once closed";
}

TEST_F(TerminationSignalsTest, AModalDialogOrBoxOpenAtTheSignalIsCancelledFirst) {
    struct Case {
        const char *name;
        std::function<void()> run; // a modal loop, ended only by the signal here
    };
    const Case cases[] = {
        {"a dialog", [this] {
             QDialog dialog(&window);
             dialog.exec();
         }},
        // Yes and No only: its close box does nothing.
        {"a Yes/No box", [this] {
             QMessageBox box(QMessageBox::Question, "Close", "Are you sure?", QMessageBox::Yes | QMessageBox::No,
                             &window);
             box.exec();
         }},
        {"a box over a dialog", [this] {
             QDialog dialog(&window);
             QTimer::singleShot(0, &dialog, [&] {
                 QMessageBox box(QMessageBox::Warning, "Note", "Saved.", QMessageBox::Ok, &dialog);
                 box.exec();
             });
             dialog.exec();
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        window.show();
        window.asked = 0;
        ui::setUnattended(false);
        ui::CloseOnSignals close("test", [this] { return &window; });
        QTimer::singleShot(200, [] { std::raise(SIGTERM); });
        QTimer failsafe;
        failsafe.setSingleShot(true);
        bool heldUp = false;
        QObject::connect(&failsafe, &QTimer::timeout, [&] {
            heldUp = true;
            if (QWidget *modal = QApplication::activeModalWidget())
                modal->hide();
        });
        failsafe.start(5000);
        c.run();
        EXPECT_FALSE(heldUp) << "the modal loop did not end";
        EXPECT_TRUE(closed());
        EXPECT_EQ(window.asked, 1);
    }
}

// Only boxes, no main window: the box open is answered, and the program goes on to its end.
TEST_F(TerminationSignalsTest, WithoutAMainWindowOnlyTheBoxIsAnswered) {
    ui::CloseOnSignals close("test", {});
    QMessageBox box(QMessageBox::Information, "saltrin", "Board report", QMessageBox::Ok);
    QTimer::singleShot(100, [] { std::raise(SIGTERM); });
    QTimer::singleShot(5000, &box, [&] { box.done(-1); });
    EXPECT_NE(box.exec(), -1);
    EXPECT_TRUE(window.isVisible()) << "no window was named";
}

} // namespace
