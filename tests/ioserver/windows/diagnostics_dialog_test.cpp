// The diagnostics dialog of the server window (command 100): only the privilege mask opens
// it; "&Done" writes the switches and removes an empty trace file name, "&Cancel" writes
// nothing; and the server's clock goes on while it is open.
#include "common/pxmanager.h"
#include "ioserver/windows/diagnostics_dialog.h"
#include "platform/ini/ini.h"
#include "tests/ioserver/app/server_fixture.h"

#include <QCheckBox>
#include <QLineEdit>

#include <fstream>
#include <sstream>

namespace orvessa::test {
namespace {

// Reads the file in one go for comparing it before and after. A file that cannot be opened gives
// an empty string.
std::string fileText(const std::filesystem::path &path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class Diagnostics : public ::testing::Test {
protected:
    // The ini lines every test starts from: debug off, trace on and a trace file named. The checks
    // of the dialog's first contents rely on them.
    Diagnostics() : rig("Debug=0\nTrace=1\nTraceFile=C:\\OLD.LOG") {}
    ~Diagnostics() override { ui::clearDialogDrivers(); }
    // Command 100 with a driver that acts as the operator; true when the dialog was run.
    bool run(const std::function<void(ui::Dialog &)> &operatorActs) {
        bool ran = false;
        // The driver refers to this call's local variables, so it must not stay queued after run()
        // returns.
        ui::queueDialogDriver([&](ui::Dialog &d) {
            ran = true;
            EXPECT_EQ(d.resourceId(), DiagnosticsDialog::kResourceId);
            operatorActs(d);
        });
        rig.window->command(IOServerWindow::CM_DIAGNOSTICS);
        // When the command is refused, no dialog takes the driver; it is dropped here so that it
        // cannot act on a later dialog.
        if (!ran)
            ui::clearDialogDrivers();
        return ran;
    }
    ServerRig rig;
};

TEST_F(Diagnostics, OnlyThePrivilegeMaskOpensIt) {
    IOServerWindow &w = rig.start();
    struct Case {
        const char *mask;
        bool opens;
    };
    // Either bit 1 or bit 1024 is enough, and 1025 has both. 8 shows that having some other
    // privilege does not open the dialog.
    for (const Case &c : {Case{"0", false}, Case{"8", false}, Case{"1", true}, Case{"1024", true}, Case{"1025", true}}) {
        w.SetOperator(std::string(c.mask));
        // Cancel closes the dialog in the cases where it opens, so the next mask starts without
        // one.
        EXPECT_EQ(run([](ui::Dialog &d) { d.notify(ui::IdCancel, ui::Notify::Clicked); }), c.opens) << c.mask;
    }
}

// Goes through the dialog twice, first switching debug on and clearing the file name, then the
// reverse, so both the removal of the key and its return are seen.
TEST_F(Diagnostics, DoneWritesTheSwitchesAndAnEmptyFileNameRemovesTheKey) {
    IOServerWindow &w = rig.start();
    w.SetOperator(std::string("1"));
    ASSERT_TRUE(run([](ui::Dialog &d) {
        EXPECT_FALSE(d.control<QCheckBox>(DiagnosticsDialog::ID_DEBUG)->isChecked());
        EXPECT_TRUE(d.control<QCheckBox>(DiagnosticsDialog::ID_TRACE)->isChecked());
        EXPECT_EQ(d.control<QLineEdit>(DiagnosticsDialog::ID_TRACE_FILE)->text().toStdString(), "C:\\OLD.LOG");
        EXPECT_EQ(d.control<QLineEdit>(DiagnosticsDialog::ID_TRACE_FILE)->maxLength(),
                  DiagnosticsDialog::kTraceFileEditLength);
        d.control<QCheckBox>(DiagnosticsDialog::ID_DEBUG)->setChecked(true);
        d.control<QLineEdit>(DiagnosticsDialog::ID_TRACE_FILE)->clear();
        d.notify(ui::IdOk, ui::Notify::Clicked);
    }));
    EXPECT_EQ(ini::profileString("IOServer", "Debug", "?"), "1");
    EXPECT_EQ(ini::profileString("IOServer", "Trace", "?"), "1");
    EXPECT_EQ(ini::profileString("IOServer", "TraceFile", "<none>"), "<none>") << "the next start traces to the default";
    // The running server's settings change too, not just the ini file.
    EXPECT_TRUE(pxSettings().debug);

    ASSERT_TRUE(run([](ui::Dialog &d) {
        d.control<QCheckBox>(DiagnosticsDialog::ID_DEBUG)->setChecked(false);
        d.control<QCheckBox>(DiagnosticsDialog::ID_TRACE)->setChecked(false);
        d.control<QLineEdit>(DiagnosticsDialog::ID_TRACE_FILE)->setText("D:\\NEW.LOG");
        d.notify(ui::IdOk, ui::Notify::Clicked);
    }));
    EXPECT_EQ(ini::profileString("IOServer", "Debug", "?"), "0");
    EXPECT_EQ(ini::profileString("IOServer", "Trace", "?"), "0");
    EXPECT_EQ(ini::profileString("IOServer", "TraceFile", "?"), "D:\\NEW.LOG");
}

TEST_F(Diagnostics, CancelWritesNothing) {
    IOServerWindow &w = rig.start();
    w.SetOperator(std::string("1024"));
    // The whole text is compared, so a key that was merely rewritten in another form would also be
    // noticed.
    const std::string before = fileText(rig.site.ini());
    ASSERT_TRUE(run([](ui::Dialog &d) {
        d.control<QCheckBox>(DiagnosticsDialog::ID_DEBUG)->setChecked(true);
        d.control<QLineEdit>(DiagnosticsDialog::ID_TRACE_FILE)->clear();
        d.notify(ui::IdCancel, ui::Notify::Clicked);
    }));
    EXPECT_EQ(fileText(rig.site.ini()), before);
}

TEST_F(Diagnostics, TheClockGoesOnWhileTheDialogIsOpen) {
    IOServerWindow &w = rig.start();
    w.SetOperator(std::string("1"));
    QPointer<ui::Dialog> open;
    // The driver only keeps a pointer and presses nothing, so the dialog is still open when the
    // command returns.
    ASSERT_TRUE(run([&](ui::Dialog &d) { open = &d; })) << "the operator leaves it open";
    ASSERT_TRUE(open && open->isRunning()) << "the command returned with the dialog still open";
    EXPECT_TRUE(open->isModal());
    const int ticks = w.TickCounter();
    rig.tick(2);
    // The counter wraps at 4: from 3, two ticks lead to 1, not 5.
    EXPECT_EQ(w.TickCounter(), (ticks + 2) % 4) << "ticks run while it is open";
    open->closeWindow(ui::IdCancel);
}

} // namespace
} // namespace orvessa::test
