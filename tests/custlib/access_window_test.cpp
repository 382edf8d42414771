/*
 * Exercises program starting, the help commands and the about dialog through a TAccessWindow.
 * Failed starts are judged by the recorded message boxes and by LastStartError; successful ones by
 * a file that a small shell script writes under the fixture's site folder. The script runs as a
 * separate process, so the tests poll for its output instead of reading it at once. Box hooks and
 * dialog drivers have to be in place before the call that opens a box or dialog, because they
 * answer it while that call is still running.
 */
#include "custlib/access_window.h"
#include "custlib/program_window.h"
#include "platform/ui/dialog.h"
#include "platform/ui/test_hooks.h"
#include "tests/custlib/kit_fixture.h"

#include <QLabel>
#include <QTest>
#include <fstream>

using namespace orvessa;

class AccessWindow : public test::KitTest {
protected:
    void TearDown() override {
        // A driver left over from a test whose dialog did not open could answer a dialog in a
        // later test, so the queue is emptied before the base fixture goes down.
        ui::clearDialogDrivers();
        test::KitTest::TearDown();
    }
};

TEST_F(AccessWindow, StartingAMissingProgramSaysItWasNotFound) {
    ui::BoxRecorder boxes;
    TAccessWindow w("Commander");
    w.StartProgram("Hardware Class", "C:\\x.exe", "Hardware Setup", 0, ShowNormal, false, nullptr);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, "File:  C:\\x.exe  was not found");
    EXPECT_EQ(boxes.boxes[0].caption, "Hardware Setup");
    EXPECT_EQ(w.LastStartError(), 2);
}

TEST_F(AccessWindow, WithTheCloseFlagTheGivenWindowClosesBeforeTheBox) {
    QWidget toClose;
    toClose.show();
    bool closedBeforeBox = false;
    // The order can be observed only from inside the hook: once StartProgram has returned, the
    // widget is hidden whichever came first. The hook's return value takes the place of a user's
    // click.
    auto previous = ui::setMessageBoxHook([&](const ui::BoxRequest &) {
        closedBeforeBox = !toClose.isVisible();
        return ui::AnswerOk;
    });
    TAccessWindow w("Commander");
    w.StartProgram("Hardware Class", "tarvik.EXE", "Hardware Setup", 0, ShowNormal, true, &toClose);
    // The hook holds references to locals of this test, so the previous one goes back before they
    // are destroyed.
    ui::setMessageBoxHook(previous);
    EXPECT_TRUE(closedBeforeBox);
}

TEST_F(AccessWindow, ARunningProgramIsBroughtForwardNotStartedAgain) {
    ui::BoxRecorder boxes;
    QWidget cardProgram;
    cardProgram.setWindowTitle("Access Control");
    // A running program is found by its registered class name together with the window title, here
    // "Mervane Class" and "Access Control".
    ProgramWindow registration(&cardProgram, "Mervane Class");
    ASSERT_TRUE(registration.isRegistered());

    TAccessWindow w("Commander");
    // There is no lunmar.EXE to start, so an attempted start would leave a box; an empty recorder
    // shows that the running window was found instead.
    w.StartProgram("Mervane Class", "lunmar.EXE", "Access Control", 0, ShowNormal, false, nullptr);
    EXPECT_TRUE(QTest::qWaitFor([&] { return cardProgram.isVisible(); }, 3000));
    EXPECT_TRUE(boxes.boxes.empty()) << "no start was attempted";

    // A title that changed (a user name behind it) no longer matches: a start is attempted.
    cardProgram.setWindowTitle("Access Control - ADMIN");
    w.StartProgram("Mervane Class", "lunmar.EXE", "Access Control", 0, ShowNormal, false, nullptr);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, "File:  lunmar.EXE  was not found");
}

TEST_F(AccessWindow, AProgramThatExistsIsStartedWithTheShowCommand) {
    // The drive letter becomes a lower-case folder and the .EXE ending is dropped:
    // C:\tools\sibling.EXE runs c/tools/sibling under the site root.
    const auto script = site.root() / "c" / "tools" / "sibling";
    std::filesystem::create_directories(script.parent_path());
    const auto marker = site.root() / "started";
    test::writeFile(script, "#!/bin/sh\necho \"$ORVESSA_SHOW_COMMAND $1\" > '" + marker.string() + "'\n");
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);

    ui::BoxRecorder boxes;
    TAccessWindow w("Commander");
    w.StartProgram("Sibling Class", "C:\\tools\\sibling.EXE /auto", "Sibling", 0, ShowMaximized, false, nullptr);
    // Waits for the complete text, not for the file to exist, because the shell creates the file
    // before echo fills it. ShowMaximized arrives as 3 in the environment and /auto as the first
    // argument.
    EXPECT_TRUE(QTest::qWaitFor([&] { return test::readFile(marker) == "3 /auto\n"; }, 5000)) << test::readFile(marker);
    EXPECT_TRUE(boxes.boxes.empty());

    std::filesystem::permissions(script, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    EXPECT_FALSE(w.ExecProgram("C:\\tools\\sibling.exe", ShowNormal));
    EXPECT_EQ(w.LastStartError(), 5) << "a file that cannot run is not a missing file";
}

// Bytes that are not UTF-8, shell marks and an empty word all reach the program as given.
TEST_F(AccessWindow, AProgramGetsItsArgumentBytesExactly) {
    const auto program = site.root() / "argv-writer";
    const auto received = site.root() / "received";
    // Writes a zero byte after each argument, so an empty word still leaves a trace. The output is
    // renamed into place at the end, which means that once the file exists it is complete.
    test::writeFile(program, "#!/bin/sh\nfor a; do printf '%s\\000' \"$a\"; done > '" + received.string() +
                                 ".part'\nmv '" + received.string() + ".part' '" + received.string() + "'\n");
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    const std::vector<std::string> arguments = {"caf\xe9", "\xff\xfe", "a|b", "&&", "$(x)", "", "two words", "last"};
    std::string expected;
    for (const std::string &a : arguments)
        expected += a + '\0';

    ASSERT_EQ(StartProgramFile(program.string(), arguments, ShowNormal), 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return std::filesystem::exists(received); }, 5000));
    EXPECT_EQ(test::readFile(received), expected);

    // Executable but no program the system can run: the failed start is reported, not hidden.
    const auto garbage = site.root() / "garbage";
    // With no "#!" line and no binary header the system refuses to execute the file, although its
    // permissions allow it.
    test::writeFile(garbage, "not a program\n");
    std::filesystem::permissions(garbage, std::filesystem::perms::owner_all);
    EXPECT_EQ(StartProgramFile(garbage.string(), {}, ShowNormal), 31);
}

TEST_F(AccessWindow, HelpCommandsAndF1OpenTheHelpFile) {
    ui::HelpRecorder help;
    {
        TAccessWindow w("Commander");
        w.command(TAccessWindow::CmHelpContentsId);
        w.command(TAccessWindow::CmHelpSearchId);
        w.command(TAccessWindow::CmHelpUsingId);
        QTest::keyClick(&w, Qt::Key_F1);
    }
    // Four actions give four requests; the fifth, Quit, comes when the window is destroyed at the
    // end of the block above.
    ASSERT_EQ(help.requests.size(), 5u);
    const ui::HelpCommand expected[] = {ui::HelpCommand::Contents, ui::HelpCommand::PartialKey,
                                        ui::HelpCommand::HelpOnHelp, ui::HelpCommand::Contents, ui::HelpCommand::Quit};
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(help.requests[i].command, expected[i]) << i;
        EXPECT_EQ(help.requests[i].file, "ZND_HELP.HLP");
    }
}

TEST_F(AccessWindow, AboutShowsVersionAndDate) {
    std::string version, date;
    ui::queueDialogDriver([&](ui::Dialog &d) {
        EXPECT_EQ(d.windowTitle(), "About Velcor Access");
        version = d.control<QLabel>(123)->text().toStdString();
        date = d.control<QLabel>(125)->text().toStdString();
        QTest::keyClick(&d, Qt::Key_Return);
    });
    TAccessWindow w("Commander");
    w.command(TAccessWindow::CmAboutId);
    EXPECT_EQ(version, "Version :  NT ");
    EXPECT_EQ(date, "Date : 2/24/2000");
    // Zero pending drivers shows that the dialog really opened and used the one queued above.
    EXPECT_EQ(ui::pendingDialogDrivers(), 0u);
}
