// The executes the designer takes, read as the card program writes them (the refusals are
// checked on the running program, designer_refusals_test).
#include "tools/badgedesigner/designer/command.h"

#include <gtest/gtest.h>

using namespace badgedesigner;

TEST(DesignerCommands, TheCardProgramsTextsAreRead) {
    using Kind = Command::Kind;
    // The capture field is compared just for the Capture kind. In the other rows Video is a
    // filler.
    struct Case {
        const char *text;
        Kind kind;
        std::string path;
        double dataKey;
        CaptureKind capture;
    };
    // Leading zeros are dropped, so 0012 reads as 12. The longest key here has 15 digits, which a
    // double still holds exactly, so the plain equality check on dataKey below is sound.
    const Case cases[] = {
        {"[OPEN c:\\qarvo\\velcor.idc]", Kind::Open, "c:\\qarvo\\velcor.idc", 0, CaptureKind::Video},
        {"[OPEN /srv/badges/site one.idc]", Kind::Open, "/srv/badges/site one.idc", 0, CaptureKind::Video},
        {"[OPEN \\\\badgehost\\share\\velcor.idc]", Kind::Open, "\\\\badgehost\\share\\velcor.idc", 0,
         CaptureKind::Video},
        {"[SELECT WHERE DataKey = 0]", Kind::Select, "", 0, CaptureKind::Video},
        {"[SELECT WHERE DataKey = 0012]", Kind::Select, "", 12, CaptureKind::Video},
        {"[SELECT WHERE DataKey = 999999999999999]", Kind::Select, "", 999999999999999.0, CaptureKind::Video},
        {"[TWAIN]", Kind::Capture, "", 0, CaptureKind::Twain},
        {"[BITMAP]", Kind::Capture, "", 0, CaptureKind::Bitmap},
        {"[VIDEO]", Kind::Capture, "", 0, CaptureKind::Video},
        {"[PRINT]", Kind::Print, "", 0, CaptureKind::Video},
        {"[DDEMODE ON]", Kind::DdeModeOn, "", 0, CaptureKind::Video},
    };
    for (const Case &c : cases) {
        std::string why;
        const auto command = parseCommand(c.text, &why);
        // This has to be an ASSERT: the lines after it dereference the command.
        ASSERT_TRUE(command) << c.text << ": " << why;
        EXPECT_EQ(command->kind, c.kind) << c.text;
        EXPECT_EQ(command->path, c.path) << c.text;
        EXPECT_EQ(command->dataKey, c.dataKey) << c.text;
        if (c.kind == Kind::Capture) {
            EXPECT_EQ(command->capture, c.capture) << c.text;
        }
    }
    // The other designer tests look up the capture windows by these exact titles, so a change here
    // must be made there as well.
    EXPECT_STREQ(captureWindowTitle(CaptureKind::Twain), "TWAIN Capture Window");
    EXPECT_STREQ(captureWindowTitle(CaptureKind::Bitmap), "Bitmap Capture Window");
    EXPECT_STREQ(captureWindowTitle(CaptureKind::Video), "Video Capture Window");
}

TEST(DesignerCommands, NothingButTheWholeTextIsACommand) {
    // Each text is a near miss of a valid command: a space too many or too few, a line end, a
    // letter in the wrong case, a missing bracket. They all get the general reason, unlike a
    // well-formed OPEN or SELECT with a bad argument, which is refused with a reason of its own.
    for (const char *text : {" [PRINT]", "[PRINT] ", "[PRINT]\r\n", "[DDEMODE  ON]", "[DDEMODE OFF]", "[OPEN",
                             "[SELECT WHERE DataKey=1]", "[SELECT WHERE Datakey = 1]", "PRINT"}) {
        std::string why;
        EXPECT_FALSE(parseCommand(text, &why)) << text;
        EXPECT_EQ(why, "not a command") << text;
    }
}
