// What the badge designer refuses: damaged executes and layouts, commands out of order or in
// the wrong mode, a capture source that is not a picture. Each is refused, traced with its
// reason, and changes nothing.
#include "common/pxtables/badge.h"
#include "custlib/program_window.h"
#include "platform/image/image.h"
#include "platform/ipc/window_registry.h"
#include "tests/tools/badgedesigner/designer_run.h"

#include <QTest>
#include <gtest/gtest.h>

using namespace badgedesigner::test;
using orvessa::test::readFile;
using orvessa::test::writeFile;

namespace {

constexpr const char *kBitmapWindow = "Bitmap Capture Window";

// A missing row gives a text of its own, so that a check for an empty PhotoFile cannot pass just
// because the row is gone.
std::string photoOf(double dataKey) {
    pxBadge table;
    pxBadgeRecord row;
    row.SetNumber("Datakey", dataKey);
    return table.Find(row) ? row.Text("PhotoFile") : "(no row)";
}

// A folder that does not exist counts as 0 files. The check comes first because a directory
// iterator throws on a missing folder, and the site does not create the pictures folder itself.
long filesIn(const std::filesystem::path &folder) {
    std::error_code error;
    return std::filesystem::exists(folder, error)
               ? static_cast<long>(std::distance(std::filesystem::directory_iterator(folder), {}))
               : 0;
}

// Takes the picture the open capture window shows.
bool capture(DesignerRun &designer, const std::string &command = "[BITMAP]") {
    // The order matters: the window must have appeared before it can be asked to close, and the
    // picture is stored only when the designer is idle again. The chain stops at the first step
    // that fails.
    return designer.execute(command) && waitForWindow(kBitmapWindow, true) && designer.closeWindow(kBitmapWindow) &&
           designer.waitUntilIdle();
}

// The caller passes the text with its quotes, because a shortened text carries its byte count
// after the closing quote.
std::string refusal(const std::string &quotedText, const std::string &why) {
    return "execute " + quotedText + ": refused, " + why;
}

} // namespace

TEST(BadgeDesignerRefuses, DamagedExecutesAndLayoutsAndKeepsWhatItHad) {
    DesignerSite site;
    std::filesystem::create_directories(site.layout.parent_path());
    // Written before the designer opens it, so this layout is read and no sample is made. Its
    // photo box of 200 x 300 differs from the sample's 250 x 320, which lets the end of the test
    // tell which layout is in use.
    writeFile(site.layout, "[Template 0]\nName=Staff\nPhoto=20,60,200,300\nText=Name,300,100,500,60\n");
    const auto zero = site.site.root() / "zero.idc";
    // The width of 0 is in the Text entry, the fourth line, and the expected refusal names that
    // line.
    const std::string zeroText = "[Template 0]\nName=Broken\nPhoto=20,60,200,300\nText=Name,300,100,0,60\n";
    writeFile(zero, zeroText);
    const auto many = site.site.root() / "many.idc";
    std::string manyText = "[Template 0]\nName=Crowded\nPhoto=20,60,200,300\n";
    for (int i = 0; i < 2000; ++i)
        manyText += "Text=Name,1,1,9,9\n";
    writeFile(many, manyText);
    const auto notText = site.site.root() / "binary.idc";
    writeFile(notText, std::string("[Template 0]\nName=\xff\xfe\0\x01\n", 26));
    DesignerRun designer(site);
    ASSERT_TRUE(designer.started());
    ASSERT_TRUE(designer.execute(site.openCommand()));
    insertBadgeRow(1234, "Jane Doe", "1234");
    ASSERT_TRUE(designer.execute("[SELECT WHERE DataKey = 1234]"));
    // The copy is taken after the last command that may succeed, so any later difference in the
    // table file comes from a refused one.
    const std::string tableBefore = readFile(site.layout.parent_path() / "velcor.db");

    // With "[OPEN " and the closing bracket the command is 6 + 5000 + 1 = 5007 bytes. The trace
    // shows its first 80 characters, which are those 6 and 74 of the path, then three dots.
    const std::string longPath(5000, 'x');
    const std::string digitsWhy = "the DataKey is not a number of 1 to 15 digits";
    struct Case {
        std::string text, line;
    };
    // Each command is paired with the exact trace line it must leave. The key with 16 digits is
    // one over the limit, and the tab in the path is traced as \x09, so a command cannot break up
    // the trace line. The layouts that fail to load also report that the open one stays.
    const Case cases[] = {
        {"[SELECT WHERE DataKey = 12; x]", refusal("\"[SELECT WHERE DataKey = 12; x]\"", digitsWhy)},
        {"[SELECT WHERE DataKey = ]", refusal("\"[SELECT WHERE DataKey = ]\"", digitsWhy)},
        {"[SELECT WHERE DataKey = -5]", refusal("\"[SELECT WHERE DataKey = -5]\"", digitsWhy)},
        {"[SELECT WHERE DataKey = 1234567890123456]",
         refusal("\"[SELECT WHERE DataKey = 1234567890123456]\"", digitsWhy)},
        {"[OPEN ]", refusal("\"[OPEN ]\"", "no layout path")},
        {"[OPEN " + longPath + "]",
         refusal("\"[OPEN " + std::string(74, 'x') + "...\" (5007 bytes)", "longer than 4096 bytes")},
        {"[OPEN a\tb]", refusal("\"[OPEN a\\x09b]\"", "the layout path holds a control character")},
        {"[OPEN velcor.idc]", refusal("\"[OPEN velcor.idc]\"", "the layout path is not a full path")},
        {"[OPEN " + zero.string() + "]",
         refusal("\"[OPEN " + zero.string() + "]\"", "line 4: a width or height of 0; the layout open stays")},
        {"[OPEN " + many.string() + "]", refusal("\"[OPEN " + many.string() + "]\"",
                                                 "line 20: more than 16 texts in template 0; the layout open stays")},
        {"[OPEN " + notText.string() + "]",
         refusal("\"[OPEN " + notText.string() + "]\"", "not a text file; the layout open stays")},
        {"[PRINT][PRINT]", refusal("\"[PRINT][PRINT]\"", "not a command")},
        {"[print]", refusal("\"[print]\"", "not a command")},
        {"", refusal("\"\"", "not a command")},
    };
    for (const Case &c : cases) {
        // The sender only learns that the execute failed. The reason is found in the trace, and
        // must be its last line.
        EXPECT_FALSE(designer.execute(c.text)) << c.line;
        EXPECT_EQ(designer.lastTraceLine(), c.line);
    }
    EXPECT_EQ(readFile(zero), zeroText) << "a refused layout file is left as it is";
    EXPECT_EQ(readFile(site.layout.parent_path() / "velcor.db"), tableBefore);

    // The layout and the record selected before are still the ones a capture uses.
    ASSERT_TRUE(capture(designer));
    const std::string photo = photoOf(1234);
    orvessa::image::ImageInfo info;
    ASSERT_EQ(orvessa::image::pcxinfo((site.pictures / photo).string(), &info), 0) << photo;
    // The size of the first layout's photo box shows that none of the refused OPEN commands
    // replaced it, and finding the photo under 1234 shows that the selection was kept as well.
    EXPECT_EQ(info.width, 200);
    EXPECT_EQ(info.height, 300);
}

TEST(BadgeDesignerRefuses, CommandsOutOfOrderOrWhileBusy) {
    DesignerSite site;
    DesignerRun designer(site);
    ASSERT_TRUE(designer.started());
    // The next steps add one condition at a time: a layout, then a selection, then a row. Each
    // refusal names the first one still absent.
    EXPECT_FALSE(designer.execute("[BITMAP]"));
    EXPECT_EQ(designer.lastTraceLine(), refusal("\"[BITMAP]\"", "no layout is open"));
    ASSERT_TRUE(designer.execute(site.openCommand()));
    EXPECT_FALSE(designer.execute("[PRINT]"));
    EXPECT_EQ(designer.lastTraceLine(), refusal("\"[PRINT]\"", "no record is selected"));
    // Selecting a key without a row is accepted. Only a print or a capture needs the row, and each
    // is refused when it is asked for.
    ASSERT_TRUE(designer.execute("[SELECT WHERE DataKey = 99]"));
    EXPECT_FALSE(designer.execute("[PRINT]"));
    EXPECT_EQ(designer.lastTraceLine(), refusal("\"[PRINT]\"", "no badge row 99"));

    EXPECT_FALSE(designer.execute("[BITMAP]"));
    EXPECT_EQ(designer.lastTraceLine(), refusal("\"[BITMAP]\"", "no badge row 99"));

    // A row another program deletes while its picture is taken: the picture is not kept.
    insertBadgeRow(99, "Ninety-nine", "99");
    ASSERT_TRUE(designer.execute("[BITMAP]"));
    ASSERT_TRUE(waitForWindow(kBitmapWindow, true));
    pxBadgeRecord doomed;
    doomed.SetNumber("Datakey", 99);
    // The row goes after the capture has been accepted but before the picture is stored, so the
    // check made at the start of the capture is not enough.
    ASSERT_TRUE(pxBadge().Delete(doomed));
    ASSERT_TRUE(designer.closeWindow(kBitmapWindow));
    ASSERT_TRUE(designer.waitUntilIdle());
    EXPECT_TRUE(designer.traced("capture 99: failed, no badge row; the picture is not kept"));
    // No picture file may be left behind that no row refers to.
    EXPECT_EQ(filesIn(site.pictures), 0);

    // While a capture runs: no second job and no other layout; a selection is taken, and the
    // capture still goes to the record it was started for. So does a print.
    insertBadgeRow(5, "Five", "5");
    ASSERT_TRUE(designer.execute("[SELECT WHERE DataKey = 5]"));
    ASSERT_TRUE(designer.execute("[BITMAP]"));
    ASSERT_TRUE(waitForWindow(kBitmapWindow, true));
    // The capture stays pending as long as its window is open, so the test holds the designer busy
    // for as many commands as it needs.
    EXPECT_FALSE(designer.execute("[PRINT]"));
    EXPECT_EQ(designer.lastTraceLine(), refusal("\"[PRINT]\"", "busy with a capture or print"));
    EXPECT_FALSE(designer.execute(site.openCommand()));
    EXPECT_EQ(designer.lastTraceLine(), refusal("\"" + site.openCommand() + "\"", "busy with a capture or print"));
    insertBadgeRow(6, "Six", "6");
    // The selection moves to 6 while the capture for 5 is still open. The record is therefore
    // fixed when the job starts, not when the picture is stored.
    EXPECT_TRUE(designer.execute("[SELECT WHERE DataKey = 6]"));
    ASSERT_TRUE(designer.closeWindow(kBitmapWindow));
    ASSERT_TRUE(designer.waitUntilIdle());
    EXPECT_EQ(photoOf(5).size(), 12u);
    // An empty text, not "(no row)": row 6 exists and was left without a photo.
    EXPECT_EQ(photoOf(6), "");

    ASSERT_TRUE(designer.execute("[SELECT WHERE DataKey = 5]"));
    ASSERT_TRUE(designer.execute("[PRINT]"));
    // Sent right after the PRINT, without waiting for it to finish. The trace must still name
    // record 5.
    ASSERT_TRUE(designer.execute("[SELECT WHERE DataKey = 6]"));
    ASSERT_TRUE(designer.waitUntilIdle());
    // Looks through the whole trace, since the SELECT and the idle polling can add lines after
    // this one.
    EXPECT_TRUE(designer.traced("print 5: template 0 to PDF file " + site.pdf.string()));
}

TEST(BadgeDesignerRefuses, ACaptureSourceThatIsNoPictureChangesNothing) {
    // A null contents means the source file is not created at all.
    struct Case {
        const char *name, *file, *contents, *why;
    };
    const Case cases[] = {
        {"not a picture", "source.png", "just some text\n", "is not a picture"},
        {"missing", "missing.png", nullptr, "is not found"},
    };
    for (const Case &c : cases) {
        DesignerSite site;
        const auto source = site.site.root() / c.file;
        if (c.contents)
            writeFile(source, c.contents);
        writeFile(site.site.ini(), readFile(site.site.ini()) + "Capture Source=" + source.string() + "\n");
        DesignerRun designer(site);
        ASSERT_TRUE(designer.started()) << c.name;
        ASSERT_TRUE(designer.execute(site.openCommand())) << c.name;
        // The row starts with a photo name, so a failed capture that cleared the field would be
        // noticed as well as one that replaced it.
        insertBadgeRow(8, "Eight", "8", 0, "OLD.PCX");
        ASSERT_TRUE(designer.execute("[SELECT WHERE DataKey = 8]")) << c.name;
        // The command itself is accepted. The bad source is reported later by the capture as a
        // failure, not as a refusal of the execute.
        ASSERT_TRUE(designer.execute("[BITMAP]")) << c.name;
        ASSERT_TRUE(designer.waitUntilIdle()) << c.name;
        EXPECT_FALSE(windowExists(kBitmapWindow)) << c.name << ": the capture window closed by itself";
        EXPECT_EQ(photoOf(8), "OLD.PCX") << c.name;
        EXPECT_EQ(filesIn(site.pictures), 0) << c.name;
        const auto lines = designer.traceLines();
        const std::string failed = "capture 8: failed, the capture source " + source.string() + " " + c.why;
        // Only the start of the line is compared, so the trace may add details after the reason.
        EXPECT_TRUE(
            std::any_of(lines.begin(), lines.end(), [&](const std::string &l) { return l.rfind(failed, 0) == 0; }))
            << c.name << ": " << designer.lastTraceLine();
        EXPECT_TRUE(designer.traced("capture 8: no picture taken")) << c.name;
    }
}

TEST(BadgeDesignerRefuses, BrowseAndDemoModesNeitherCaptureNorPrint) {
    for (const char *mode : {"Browse", "Demo"}) {
        // After DDEMODE=Browse keeps a designer in Browse mode even after DDEMODE ON. Without it
        // Browse would turn into Server, as the mode test shows, and the refusals below would name
        // another mode.
        DesignerSite site(std::string("Mode=") + mode + "\nAfter DDEMODE=Browse\n");
        DesignerRun designer(site, std::string("Velcor Access Badge[") + mode + " Mode]");
        ASSERT_TRUE(designer.started()) << mode;
        // Opening and selecting are allowed in both modes. With a layout, a selection and a row in
        // place, the mode is the only reason left to refuse the jobs.
        ASSERT_TRUE(designer.execute(site.openCommand())) << mode;
        insertBadgeRow(3, "Three", "3");
        ASSERT_TRUE(designer.execute("[SELECT WHERE DataKey = 3]")) << mode;
        ASSERT_TRUE(designer.execute("[DDEMODE ON]")) << mode;
        for (const char *job : {"[BITMAP]", "[PRINT]"}) {
            EXPECT_FALSE(designer.execute(job)) << mode << " " << job;
            EXPECT_EQ(designer.lastTraceLine(),
                      refusal(std::string("\"") + job + "\"", std::string("not in ") + mode + " Mode"));
        }
    }
}

TEST(BadgeDesigner, StartsMinimisedWhenAskedAndMinimisesOnRequest) {
    DesignerSite site;
    // The child process takes over the environment when the constructor starts it, so the variable
    // is set just before and removed right after. Left in place, it would also reach the second
    // run below.
    setenv("ORVESSA_SHOW_COMMAND", "2", 1);
    DesignerRun minimised(site);
    unsetenv("ORVESSA_SHOW_COMMAND");
    ASSERT_TRUE(minimised.started());
    EXPECT_TRUE(QTest::qWaitFor([&] { return minimised.traced("main window minimised"); }, 5000));
    ASSERT_TRUE(minimised.closeWindow("Velcor Access Badge[Master Mode]"));
    // The first designer must be gone before the second starts: both use the same site and the
    // same title, and findWindow could otherwise return the wrong window.
    ASSERT_EQ(minimised.waitForExit(5000), 0);

    DesignerRun shown(site);
    ASSERT_TRUE(shown.started());
    const auto window = orvessa::ipc::findWindow("", "Velcor Access Badge[Master Mode]");
    ASSERT_TRUE(window);
    ASSERT_TRUE(orvessa::ShowProgramWindow(*window, orvessa::ShowMinimized, false));
    // Both runs trace to the same file, so the last line is checked here and not the whole trace.
    EXPECT_TRUE(QTest::qWaitFor([&] { return shown.lastTraceLine() == "main window minimised"; }, 5000))
        << shown.lastTraceLine();
}
