// The dialog family's Escape, the message pump's respect for a waiting quit, and the find-file
// dialog over the common file dialog.
#include "dbshell/dialogs/dialog_bases.h"
#include "dbshell/dialogs/find_file_dialog.h"
#include "dbshell/dialogs/message_pump.h"
#include "platform/ui/application.h"
#include "platform/ui/common_dialogs.h"

#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace orvessa;

// The resource holds one text and no Cancel button, so the result 2 has to come from the dialog
// classes' own handling of Escape.
TEST(DialogBases, EscapeClosesADialogWithoutACancelButtonWithTwo) {
    const ui::DialogResource notice{9102, "Renaming", {{ui::IdNone, ui::ControlKind::Text, "Renaming APM..."}}};
    for (int coloured = 0; coloured < 2; ++coloured) {
        std::unique_ptr<T_XDialog> d = coloured ? std::make_unique<TColoredDialog>(nullptr, notice)
                                                : std::make_unique<T_XDialog>(nullptr, notice);
        // Queued before execute(), which does not return until the dialog has closed; the driver
        // presses the key while it is open.
        ui::queueDialogDriver([](ui::Dialog &dialog) { QTest::keyClick(&dialog, Qt::Key_Escape); });
        EXPECT_EQ(d->execute(), 2) << (coloured ? "TColoredDialog" : "T_XDialog");
    }
}

TEST(MessagePump, AWaitingQuitStopsTheWorkAndStillEndsTheLoop) {
    int argc = 1;
    char name[] = "pump";
    char *argv[] = {name, nullptr};
    ui::Application app(argc, argv, "pump");
    bool firstPump = false, pumpAfterQuit = true, laterEvent = false;
    // Started from a zero timer so that both pumps run inside exec(). The inner timer is already
    // due when the first pump runs, which gives that pump something to dispatch.
    QTimer::singleShot(0, [&] {
        QTimer::singleShot(0, [&] { laterEvent = true; });
        firstPump = PumpWaitingMessages();
        ui::Application::quit(0);
        // With the quit waiting, this pump must answer false and leave the quit in place, because
        // exec() below still has to end with its code 0.
        pumpAfterQuit = PumpWaitingMessages();
    });
    // Were the quit lost, exec() would run on; the guard then ends it after five seconds with 7,
    // so the test fails instead of hanging.
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(7); });
    guard.start(5000);
    EXPECT_EQ(QCoreApplication::exec(), 0) << "the loop ended by the quit, not by the guard";
    EXPECT_TRUE(firstPump);
    EXPECT_TRUE(laterEvent) << "the pump dispatched what waited";
    EXPECT_FALSE(pumpAfterQuit);
}

TEST(FindFile, TheFilterTextBecomesTheDialogsFilter) {
    struct Case {
        const char *text;
        std::vector<std::pair<std::string, std::string>> entries;
        const char *dialogFilter;
    };
    // Bars separate descriptions from patterns, and the last bar starts no further entry. In the
    // dialog's form "Pictures" with "*.bmp;*.pcx" becomes "Pictures (*.bmp *.pcx)", while a
    // description that already ends in its pattern is not given it twice.
    const Case cases[] = {
        {"Bitmap Files (*.bmp)|*.bmp|", {{"Bitmap Files (*.bmp)", "*.bmp"}}, "Bitmap Files (*.bmp)"},
        {"Text (*.txt)|*.txt|All Files|*.*|",
         {{"Text (*.txt)", "*.txt"}, {"All Files", "*.*"}},
         "Text (*.txt);;All Files (*.*)"},
        {"Pictures|*.bmp;*.pcx|", {{"Pictures", "*.bmp;*.pcx"}}, "Pictures (*.bmp *.pcx)"},
        {"Script Files", {{"Script Files", ""}}, "Script Files ()"},
        {"", {}, ""},
    };
    for (const Case &c : cases) {
        std::vector<std::pair<std::string, std::string>> got;
        for (const FileFilterEntry &e : ParseFileFilter(c.text))
            got.emplace_back(e.description, e.pattern);
        EXPECT_EQ(got, c.entries) << '"' << c.text << '"';
        EXPECT_EQ(FileDialogFilter(ParseFileFilter(c.text)), c.dialogFilter) << '"' << c.text << '"';
    }
}

TEST(FindFile, CancelEmptiesTheNameAndAChosenPathComesBackWhole) {
    // Starts with a text so that a cancel which left the name untouched would show.
    std::string file = "*.BMP";
    ui::queueCommonDialogAnswer({ui::CommonDialog::OpenFile, std::nullopt, std::nullopt, false});
    FindFileDialog(nullptr, file, "Bitmap Files (*.bmp)|*.bmp|", "Find Bitmap", "");
    EXPECT_EQ(file, "");
    EXPECT_EQ(ui::lastCommonDialogTitle(), "Find Bitmap");

    // 10 + 200 + 9 characters make a path of 219, and the whole of it must come back.
    const std::string longPath = "/srv/site/" + std::string(200, 'g') + "/door.bmp";
    file = "door.bmp";
    ui::queueCommonDialogAnswer({ui::CommonDialog::OpenFile, longPath, std::nullopt, true});
    FindFileDialog(nullptr, file, "Bitmap Files (*.bmp)|*.bmp|", "Find Bitmap", "C:\\Pictures");
    EXPECT_EQ(file, longPath) << "longer than the 127 characters a fixed buffer held";
}
