// The station's main window: what it reads and writes at start, the event display's size, the
// disk warning, and closing.
#include "custlib/colored_list_box.h"
#include "custlib/list_wind_box.h"
#include "platform/ini/ini.h"
#include "platform/ipc/window_messages.h"
#include "tests/client/shell/station_fixture.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sys/mount.h>
#include <sys/statvfs.h>

using namespace orvessa;
using test::StationTest;

namespace {

// The default text tells a missing key from one that is present but empty.
std::string iniKey(const char *section, const char *key) { return ini::profileString(section, key, "<missing>"); }

// A file system of its own, holding freeMB megabytes and a half free, at the site's drive D:.
class SmallDrive {
public:
    // Mounting needs rights that the test account may lack. A failure is therefore kept as text
    // for the caller to skip on, and the object stays usable without a mount.
    SmallDrive(const std::filesystem::path &at, int freeMB) : path_(at) {
        std::filesystem::create_directories(at);
        if (::mount("tmpfs", at.c_str(), "tmpfs", 0, "size=16m") != 0) {
            error_ = std::strerror(errno);
            return;
        }
        mounted_ = true;
        struct statvfs fs {};
        ::statvfs(at.c_str(), &fs);
        // f_bavail counts blocks of f_frsize bytes that an ordinary process may still use, so the
        // product is a number of bytes.
        const long long available = static_cast<long long>(fs.f_bavail) * fs.f_frsize;
        std::ofstream filler(at / "filler", std::ios::binary);
        const std::string block(64 * 1024, '\0');
        // The half megabyte keeps the rounded figure steady. For freeMB 3 the filler leaves
        // 3145728 + 524288 bytes, about 3.5 MB, so a little more use still counts as 3 whole
        // megabytes. The last block is cut to what is left.
        for (long long left = available - freeMB * 1048576LL - 524288; left > 0; left -= block.size())
            filler.write(block.data(), static_cast<std::streamsize>(std::min<long long>(left, block.size())));
    }
    // The lazy unmount succeeds even while a file on the drive is still open. The drive is a local
    // of the test, so it goes before the fixture removes the folder around it.
    ~SmallDrive() {
        if (mounted_)
            ::umount2(path_.c_str(), MNT_DETACH);
    }
    bool mounted() const { return mounted_; }
    const std::string &error() const { return error_; }

private:
    std::filesystem::path path_;
    bool mounted_ = false;
    std::string error_;
};

} // namespace

TEST_F(StationTest, StartWritesTodayAndOpensTheDayTables) {
    ZandrelWindow &w = startLoggedOn("ADMIN", "pw");
    (void)w;
    timedate today;
    // StartOfDay drops the time of day, so the moments between the start and this check make no
    // difference.
    EXPECT_EQ(iniKey("Commander", "Today"), std::to_string(today.StartOfDay()));
    EXPECT_EQ(caption(), "Commander Client - USER: ADMIN");
    EXPECT_TRUE(frame()->isVisible());
}

TEST_F(StationTest, TheEventDisplayTakesTheDefaultOperatorsFrameWithinLimits) {
    struct Case {
        int w, h;          // stored; -1 none
        int shownW, shownH;
    };
    // A width below 638 is raised to 638, and larger ones are kept. A height of 1199 is kept, but
    // 1200 and 1250 fall back to 326. 800 x 1200 gives 800 x 326, so a refused height leaves the
    // width alone.
    const Case cases[] = {
        {500, 1250, 638, 326}, {700, 800, 700, 800}, {638, 326, 638, 326}, {900, 1199, 900, 1199},
        {-1, -1, 638, 326},    {639, 327, 639, 327}, {800, 1200, 800, 326},
    };
    RegisterOskelnResources();
    for (const Case &c : cases) {
        // Clears what the round before stored. Otherwise the row with nothing stored would find
        // the 900 x 1199 of the row above it.
        std::filesystem::remove_all(site.site.registry());
        TGeneralOptions options("Commander");
        if (c.w >= 0) {
            options.SetDWord("W", static_cast<std::uint32_t>(c.w));
            options.SetDWord("H", static_cast<std::uint32_t>(c.h));
        }
        SetProgramOptions(&options);
        {
            ZandrelWindow w;
            EXPECT_EQ(w.DisplayWidth(), c.shownW) << "stored " << c.w << " x " << c.h;
            EXPECT_EQ(w.DisplayHeight(), c.shownH) << "stored " << c.w << " x " << c.h;
        }
        // The options object ends with this round, so the global pointer is cleared first. The
        // inner block has already destroyed the window, which read its size from those options.
        SetProgramOptions(nullptr);
    }
}

TEST_F(StationTest, EachOperatorHasHisOwnFrameDefaultsIncluded) {
    site.addOperators({{"NIGHT", "pw2", 0x100}});
    ZandrelWindow &w = startLoggedOn("ADMIN", "pw");
    EXPECT_EQ(frame()->OuterRect(), QRect(10, 100, 638, 326)) << "nothing stored for ADMIN";

    // The frame is moved without storing anything; the logoff that follows does the storing.
    frame()->SetOuterRect(QRect(40, 120, 700, 420));
    w.CmLogoff();
    // A separate options object reads the stored values, so the check covers what was written and
    // not what the window still holds in memory.
    TGeneralOptions admin("Commander");
    admin.SetOperator("ADMIN");
    EXPECT_EQ(admin.GetDWord("X"), 40) << "stored under the operator who left";
    EXPECT_EQ(admin.GetDWord("W"), 700);
    EXPECT_EQ(admin.GetDWord("H"), 420);
    EXPECT_EQ(ProgramOptions()->OperatorName(), "Default");

    changeOperator("NIGHT", "pw2");
    ASSERT_TRUE(w.IsLoggedOn());
    // NIGHT has nothing stored and gets the default frame, not the one that ADMIN left on the
    // screen.
    EXPECT_EQ(frame()->OuterRect(), QRect(10, 100, 638, 326));
    changeOperator("ADMIN", "pw");
    EXPECT_EQ(frame()->OuterRect(), QRect(40, 120, 700, 420)) << "back where ADMIN left it";
}

TEST_F(StationTest, LowDiskSpaceOnTheDatabaseDriveIsNamed) {
    SmallDrive drive(site.site.root() / "d", 3);
    if (!drive.mounted())
        GTEST_SKIP() << "a small file system of its own cannot be mounted here: " << drive.error();
    site.writeIni("[Velcor Access]\nDisk Warning=5\n");
    // Comes after writeIni, which writes the site's own data folder as DataBaseDir; in the other
    // order the check would look at the wrong drive.
    ini::writeProfileString("Commander", "DataBaseDir", "D:\\");
    RegisterOskelnResources();
    ui::BoxRecorder boxes;
    ZandrelWindow w;
    EXPECT_TRUE(w.CheckDiskSpace(0));
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, "Drive D: has only 3 MB of space left.\n\nTo ensure Velcor Access works properly, "
                                   "you need at least 5 MB free.\n\nPlease free up some space soon.");
    EXPECT_EQ(boxes.boxes[0].caption, "Commander");

    ini::writeProfileString("Velcor Access", "Disk Warning", "0");
    // A limit of 0 returns false, so the result tells whether a check was made, not whether space
    // is short: the next call returns true without showing a box.
    EXPECT_FALSE(w.CheckDiskSpace(0)) << "0: no check";
    ini::writeProfileString("Velcor Access", "Disk Warning", "3");
    EXPECT_TRUE(w.CheckDiskSpace(0));
    // The warning needs free space below the limit. 3 is not below 3, so the box from the first
    // call stays the only one.
    EXPECT_EQ(boxes.boxes.size(), 1u) << "3 MB free is enough for a limit of 3";
}

TEST_F(StationTest, NobodyLoggedOnCannotQuitAndAnOperatorIsAskedFirst) {
    ZandrelWindow &w = startLoggedOn("ADMIN", "pw");
    ui::BoxRecorder boxes;
    // The queued No answers the first close. After the logoff there is no question left to answer,
    // just a notice with an OK button.
    boxes.answers = {ui::AnswerNo};
    frame()->close();
    EXPECT_TRUE(frame()->isVisible());
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, "Are you sure you want to quit Velcor Access?");
    EXPECT_EQ(boxes.boxes[0].style, ui::BoxYesNo | ui::BoxIconQuestion);

    w.CmLogoff();
    frame()->close();
    EXPECT_TRUE(frame()->isVisible());
    ASSERT_EQ(boxes.boxes.size(), 2u);
    EXPECT_EQ(boxes.boxes[1].text, "You must be logged in to quit.");
    EXPECT_EQ(boxes.boxes[1].style, ui::BoxOk | ui::BoxIconExclamation);
}

TEST_F(StationTest, QuittingClosesTheSiblingProgramsAndTheNamedReportManager) {
    ini::writeProfileString("Report Manager", "ClassName", "Report Class");
    ZandrelWindow &w = startLoggedOn("ADMIN", "pw");
    std::vector<std::string> got;
    std::vector<std::unique_ptr<ipc::WindowEndpoint>> siblings;
    // "Other Class" is the control: it is registered like the rest but must receive nothing, so
    // three messages are expected from four windows.
    for (const char *windowClass : {"Mervane Class", "Hardware Class", "Report Class", "Other Class"}) {
        auto endpoint = std::make_unique<ipc::WindowEndpoint>();
        endpoint->setHandler([&got, windowClass](const ipc::WindowMessage &m) {
            got.push_back(std::string(windowClass) + " " + std::to_string(m.number));
            return std::int64_t{0};
        });
        ASSERT_TRUE(endpoint->registerWindow(windowClass, windowClass));
        siblings.push_back(std::move(endpoint));
    }
    ui::BoxRecorder boxes; // "Are you sure": Yes
    (void)w;
    ASSERT_TRUE(frame()->close());
    ASSERT_TRUE(QTest::qWaitFor([&] { return got.size() == 3; }, 3000));
    // The order in which the windows get their messages is not fixed, so the list is sorted before
    // it is compared.
    std::sort(got.begin(), got.end());
    // The two sibling programs get message 16, while the class named in the INI file gets 1131,
    // which is 0x0400 + 107.
    EXPECT_EQ(got, (std::vector<std::string>{"Hardware Class 16", "Mervane Class 16", "Report Class 1131"}));
    EXPECT_EQ(iniKey("Commander", "EvCol2"), "100") << "the list's column widths are kept";
}

TEST_F(StationTest, TheListFollowsTheWindowsSize) {
    ZandrelWindow &w = startLoggedOn("ADMIN", "pw");
    w.resize(700, 300);
    // The list starts at y 22 and is 264 high, so it ends at 286, where the status fields begin.
    // That leaves 14 of the 300 pixels below it, and the list is 8 narrower than the window.
    EXPECT_EQ(w.EventListBox()->geometry(), QRect(5, 22, 692, 264));
    EXPECT_EQ(w.StatusField(1)->pos(), QPoint(200, 286));
    EXPECT_EQ(w.DisplayWidth(), 700);
    EXPECT_EQ(w.DisplayHeight(), 326) << "the height is kept only while the list holds events";
}

TEST_F(StationTest, CancellingTheFirstLogonEndsTheStationWithoutAsking) {
    ui::BoxRecorder boxes;
    // Queued before the start, because the logon dialog appears during it and waits for an answer.
    queueCancel();
    start();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !frame()->isVisible(); }, 5000));
    // No event manager runs here: its one box is the only one, and no question is asked.
    for (const ui::BoxRequest &box : boxes.boxes)
        EXPECT_EQ(box.caption, "Event Manager") << box.text;
    EXPECT_FALSE(window().IsLoggedOn());
}

TEST_F(StationTest, ALaterCancelledLogonKeepsTheOperator) {
    ZandrelWindow &w = startLoggedOn("ADMIN", "pw");
    queueCancel();
    w.command(client::CmChangeOperatorId);
    EXPECT_EQ(w.CurrentOperator().userId, "ADMIN");
    // A close triggered by the cancelled logon would come through the event loop, so it gets a
    // moment to happen before the frame is checked.
    QTest::qWait(50);
    EXPECT_TRUE(frame()->isVisible());
}

TEST_F(StationTest, EndingTheDesktopSessionIsRefused) {
    ZandrelWindow &w = startLoggedOn("ADMIN", "pw");
    ui::BoxRecorder boxes;
    // A result of 0 is the refusal, and it has to be the direct answer to the message, hence a
    // send and not a post.
    EXPECT_EQ(ui::sendMessage(&w, ui::MsgQueryEndSession), 0);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, "You must exit Access before exiting Windows.");
    EXPECT_EQ(boxes.boxes[0].style, ui::BoxOk | ui::BoxIconExclamation);
}

TEST_F(StationTest, TheUnacknowledgedCountShowsAndEnablesFindNew) {
    site.addOperators({{"EVENTS", "pw", 0x100}});
    ZandrelWindow &w = startLoggedOn("EVENTS", "pw");
    // EVENTS has the right, so the count of 0 is what keeps the command off.
    EXPECT_FALSE(enabled(client::CmFindNewId));
    // The calls add to the count instead of setting it: 3 - 1 gives 2, and a further -2 brings it
    // to 0, which turns Find New off again.
    w.AdjustUnackedCount(3);
    w.AdjustUnackedCount(-1);
    EXPECT_EQ(w.UnackedCount(), 2);
    EXPECT_TRUE(w.UnacknowledgedEventsExist());
    EXPECT_TRUE(enabled(client::CmFindNewId));
    w.AdjustUnackedCount(-2);
    EXPECT_FALSE(enabled(client::CmFindNewId));
}
