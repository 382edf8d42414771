// The badge designer as a separate program, driven over DDE as the card program drives it: its
// window titles by mode, captures into the shared badge table, printing to a PDF file, the
// mode switch, and what it refuses.
#include "common/pxtables/badge.h"
#include "platform/image/image.h"
#include "tests/support/pdf_tools.h"
#include "tests/tools/badgedesigner/designer_run.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>

using namespace badgedesigner::test;
using orvessa::test::readFile;

namespace {

constexpr const char *kBitmapWindow = "Bitmap Capture Window";

// Looks the row up by its Datakey through the test's own table object, so it sees what the
// designer has stored. A missing row fails the test but does not stop it, as EXPECT is used in
// place of ASSERT.
pxBadgeRecord badgeRow(double dataKey) {
    pxBadge table;
    pxBadgeRecord row;
    row.SetNumber("Datakey", dataKey);
    EXPECT_TRUE(table.Find(row)) << "badge row " << dataKey;
    return row;
}

// The size of a picture as the card program's image library reads it; {0, 0} when unreadable.
QSize pcxSize(const std::filesystem::path &file) {
    orvessa::image::ImageInfo info;
    if (orvessa::image::pcxinfo(file.string(), &info) != orvessa::image::kImageOk)
        return {};
    return {info.width, info.height};
}

} // namespace

TEST(BadgeDesigner, EachModeShowsItsTitleAndACloseRequestEndsTheProgram) {
    for (const char *mode : {"Demo", "Browse", "Server", "Master"}) {
        // Each mode gets a new site and a new process, so no title or trace line is carried over
        // from the mode before.
        DesignerSite site(std::string("Mode=") + mode + "\n");
        const std::string title = std::string("Velcor Access Badge[") + mode + " Mode]";
        DesignerRun designer(site, title);
        ASSERT_TRUE(designer.started()) << mode;
        QElapsedTimer sinceClose;
        // The clock starts before the close request is posted, so the limit covers the posting as
        // well as the shutdown. A run that has not ended in time gives an empty optional, which
        // does not equal 0.
        sinceClose.start();
        ASSERT_TRUE(designer.closeWindow(title)) << mode;
        EXPECT_EQ(designer.waitForExit(1000), 0) << mode << ": ended with 0 within a second";
        EXPECT_LT(sinceClose.elapsed(), 1000) << mode;
        EXPECT_FALSE(windowExists(title)) << mode;
        EXPECT_EQ(designer.lastTraceLine(), "closed") << mode;
    }
}

TEST(BadgeDesigner, BitmapCaptureWritesAFreshPictureAndOnlyPhotoFileAndChanged) {
    DesignerSite site;
    writePicture(site.site.root() / "camera.png", {640, 480});
    // The source path is known only once the site exists, so the setting is appended afterwards.
    // That works because the site writes the [Badge Designer] section last, and a line added at
    // the end of the file falls into it. It must be there before the designer is started.
    orvessa::test::writeFile(site.site.ini(), readFile(site.site.ini()) + "Capture Source=" +
                                                  (site.site.root() / "camera.png").string() + "\n");
    DesignerRun designer(site);
    ASSERT_TRUE(designer.started());
    ASSERT_TRUE(designer.execute(site.openCommand()));
    // The site sets up no layout file, so this first OPEN makes one with a single template.
    EXPECT_EQ(designer.lastTraceLine(), "execute \"" + site.openCommand() + "\": ok (1 template, a new layout file)");
    ASSERT_TRUE(designer.execute("[SELECT WHERE DataKey = 1234]"));
    EXPECT_EQ(designer.lastTraceLine(), "execute \"[SELECT WHERE DataKey = 1234]\": ok (no badge row yet)");
    // The row is added after the SELECT on purpose: a key can be selected before its row exists,
    // and the capture finds the row later.
    insertBadgeRow(1234, "Jane Doe", "1234");

    std::string previous;
    // Two rounds are needed to show that a second capture of the same record makes a new file and
    // does not overwrite the first.
    for (int capture = 1; capture <= 2; ++capture) {
        ASSERT_TRUE(designer.execute("[BITMAP]")) << capture;
        ASSERT_TRUE(waitForWindow(kBitmapWindow, true)) << capture;
        // The designer answers requests while its capture window is open, and reports the capture
        // as pending until it is done. The request leaves a trace line too.
        EXPECT_EQ(designer.request("Executepending"), "true") << capture;
        EXPECT_EQ(designer.lastTraceLine(), "request \"Executepending\": \"true\"");
        // Closing the window is what takes the picture. The row is read only after the designer is
        // idle, since the request to close returns before the work is finished.
        ASSERT_TRUE(designer.closeWindow(kBitmapWindow)) << capture;
        ASSERT_TRUE(designer.waitUntilIdle()) << capture;
        EXPECT_FALSE(windowExists(kBitmapWindow)) << capture << ": gone once the designer is idle";

        const pxBadgeRecord row = badgeRow(1234);
        const std::string photo = row.Text("PhotoFile");
        // PhotoFile holds a bare name of 12 characters with no folder or drive, so it has to be
        // joined to the pictures folder to be opened.
        EXPECT_EQ(photo.size(), 12u) << photo;
        EXPECT_EQ(photo.find_first_of("/\\:"), std::string::npos) << photo;
        EXPECT_NE(photo, previous) << "capture " << capture << " makes a new file";
        // The camera picture is 640 x 480, but the stored one has the size of the template's photo
        // box.
        EXPECT_EQ(pcxSize(site.pictures / photo), QSize(250, 320)) << "the sample template's photo";
        EXPECT_STREQ(row.Text("Changed"), "Y");
        // Name and Field1 still have the values insertBadgeRow gave them: the capture touches just
        // PhotoFile and Changed.
        EXPECT_STREQ(row.Text("Name"), "Jane Doe");
        EXPECT_STREQ(row.Text("Field1"), "Engineering");
        EXPECT_TRUE(designer.traced("capture 1234: PhotoFile " + photo + ", 250 x 320"));
        previous = photo;
    }
    // Exactly two files, one for each capture: the first picture is kept, and no working file is
    // left behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(site.pictures), {}), 2);
}

// The row is changed while the capture window is open, after the designer has selected it. If the
// designer wrote back a copy of the row read earlier, the new Name and Field8 would be lost.
TEST(BadgeDesigner, CaptureKeepsWhatAnotherProgramWroteToTheRowMeanwhile) {
    DesignerSite site;
    DesignerRun designer(site);
    ASSERT_TRUE(designer.started());
    ASSERT_TRUE(designer.execute(site.openCommand()));
    insertBadgeRow(77, "Old Name", "77", 0);
    ASSERT_TRUE(designer.execute("[SELECT WHERE DataKey = 77]"));
    ASSERT_TRUE(designer.execute("[TWAIN]"));
    ASSERT_TRUE(waitForWindow("TWAIN Capture Window", true));

    // The test process plays the other program here. It reads the row, changes two fields and
    // stores it before the capture ends.
    pxBadge table;
    pxBadgeRecord row = badgeRow(77);
    row.SetText("Name", "New Name");
    row.SetText("Field8", "Night shift");
    ASSERT_TRUE(table.Update(row));

    ASSERT_TRUE(designer.closeWindow("TWAIN Capture Window"));
    ASSERT_TRUE(designer.waitUntilIdle());
    const pxBadgeRecord after = badgeRow(77);
    EXPECT_STREQ(after.Text("Name"), "New Name");
    EXPECT_STREQ(after.Text("Field8"), "Night shift");
    EXPECT_STREQ(after.Text("CardNumber"), "77");
    EXPECT_EQ(std::string(after.Text("PhotoFile")).size(), 12u);
    EXPECT_STREQ(after.Text("Changed"), "Y");
}

TEST(BadgeDesigner, PrintMakesOneCardSizedPageWithTheNameAndNumber) {
    // One second of capture time lets the video window close without a request from the test.
    DesignerSite site("Capture Seconds=1\n");
    DesignerRun designer(site);
    ASSERT_TRUE(designer.started());
    ASSERT_TRUE(designer.execute(site.openCommand()));
    insertBadgeRow(4711, "Maria Lindqvist", "4711");
    insertBadgeRow(4712, "Tom Okafor", "4712", 9); // a template the layout lacks: template 0
    ASSERT_TRUE(designer.execute("[SELECT WHERE DataKey = 4711]"));
    ASSERT_TRUE(designer.execute("[VIDEO]"));
    ASSERT_TRUE(waitForWindow("Video Capture Window", true));
    ASSERT_TRUE(waitForWindow("Video Capture Window", false)) << "closes by itself after a second";
    ASSERT_TRUE(designer.waitUntilIdle());
    // Only record 4711 gets a picture. Record 4712 is never captured, so the page count of images
    // below is 1 for the first and 0 for the second.
    ASSERT_FALSE(std::string(badgeRow(4711).Text("PhotoFile")).empty());

    struct Case {
        const char *key, *name, *number;
        int images;
    };
    for (const Case &c : {Case{"4711", "Maria Lindqvist", "4711", 1}, Case{"4712", "Tom Okafor", "4712", 0}}) {
        // Both records print to the same path. Without the removal, a second print that wrote
        // nothing would be judged by the first one's file.
        std::filesystem::remove(site.pdf);
        ASSERT_TRUE(designer.execute(std::string("[SELECT WHERE DataKey = ") + c.key + "]")) << c.key;
        ASSERT_TRUE(designer.execute("[PRINT]")) << c.key;
        ASSERT_TRUE(designer.waitUntilIdle()) << c.key;
        // The trace names template 0 for both records, although the row of 4712 asks for template
        // 9.
        EXPECT_TRUE(designer.traced(std::string("print ") + c.key + ": template 0 to PDF file " + site.pdf.string()))
            << c.key;
        EXPECT_EQ(orvessa::test::pdfPages(site.pdf), 1) << c.key;
        const auto page = orvessa::test::pdfPageSize(site.pdf);
        // The sizes are those of a bank card in millimetres. The tolerance of 0.2 leaves room for
        // rounding in the PDF.
        EXPECT_NEAR(page.width, 85.6, 0.2) << c.key;
        EXPECT_NEAR(page.height, 54.0, 0.2) << c.key;
        const std::string text = orvessa::test::pdfText(site.pdf);
        EXPECT_NE(text.find(c.name), std::string::npos) << c.key << ": " << text;
        EXPECT_NE(text.find(c.number), std::string::npos) << c.key << ": " << text;
        EXPECT_EQ(orvessa::test::pdfImages(site.pdf), c.images) << c.key << ": the picture, when the row has one";
    }
}

TEST(BadgeDesigner, DdeModeTurnsBrowseIntoTheModeTheSettingsName) {
    // The mode the designer starts in, the value of After DDEMODE, and the title expected once
    // DDEMODE ON has been executed.
    struct Case {
        const char *mode, *after, *title;
    };
    // Only Browse changes. An empty setting leads to Server, and naming Browse leaves it where it
    // is. Master and Demo keep their mode whatever the setting says.
    const Case cases[] = {
        {"Browse", "", "Velcor Access Badge[Server Mode]"},
        {"Browse", "Server", "Velcor Access Badge[Server Mode]"},
        {"Browse", "Browse", "Velcor Access Badge[Browse Mode]"},
        {"Browse", "Demo", "Velcor Access Badge[Demo Mode]"},
        {"Master", "Demo", "Velcor Access Badge[Master Mode]"},
        {"Demo", "Server", "Velcor Access Badge[Demo Mode]"},
    };
    for (const Case &c : cases) {
        const std::string name = std::string(c.mode) + " after \"" + c.after + "\"";
        DesignerSite site(std::string("Mode=") + c.mode + "\nAfter DDEMODE=" + c.after + "\n");
        DesignerRun designer(site, std::string("Velcor Access Badge[") + c.mode + " Mode]");
        ASSERT_TRUE(designer.started()) << name;
        ASSERT_TRUE(designer.execute("[DDEMODE ON]")) << name;
        // The title is waited for, so the test does not depend on the window being renamed before
        // the execute returns.
        EXPECT_TRUE(waitForWindow(c.title, true)) << name;
    }
}
