// Time-lapse series: numbered TIFF files at the interval on the board's clock (virtual here, so
// minutes pass at once and the times are exact), the ends of a series, its rectangle and names,
// and the file errors.
#include "tests/programs/glimra/glimra_fixture.h"

#include <QImage>
#include <QTimer>
#include <filesystem>

using namespace orvessa;
using orvessa::test::PluginTest;

namespace {

// Runs whole time-lapse series through the fixture's host and checks what each one leaves behind:
// the return code, the callbacks with their number, phase and clock time, and the TIFF files in
// the site folder. A series is given a base path, a frame count, a first number and an interval in
// seconds, with an optional rectangle and callback. Frame n goes to the base name followed by n
// and ".TIF". Phase 0 is reported once the frame is grabbed and phase 1 once its file is saved, so
// a missing phase 1 marks a failed save.
QImage tiff(const std::filesystem::path &file) { return QImage(QString::fromStdString(file.string())); }

// Leaves out the clock and user of each call but keeps the order, so one comparison covers which
// frames came, how far each got and in what sequence.
std::vector<std::pair<int, int>> numbersAndPhases(const std::vector<acqhost::LapseCall> &calls) {
    std::vector<std::pair<int, int>> out;
    for (const auto &c : calls)
        out.emplace_back(c.number, c.phase);
    return out;
}

} // namespace

TEST_F(PluginTest, SeriesOfThreeNinetySecondsApart) {
    for (const char *build : {test::kGlimra32, test::kGlimraNT}) {
        start(build);
        control(6, 1);
        factoryAdjustments();
        const std::string base = (site.root() / "base").string();
        const std::int64_t begin = board::simulation::clockMs();
        EXPECT_EQ(host->timeLapse(base, 3, 1, 90), 0) << build;
        const auto &calls = host->lapseCalls();
        EXPECT_EQ(numbersAndPhases(calls),
                  (std::vector<std::pair<int, int>>{{1, 0}, {1, 1}, {2, 0}, {2, 1}, {3, 0}, {3, 1}}))
            << build;
        // The checks below index up to calls[4], so a short list has to stop the test here.
        ASSERT_EQ(calls.size(), 6u) << build;
        EXPECT_EQ(calls[0].user, acqhost::kLapseUser) << build;
        // The first frame at once; the timer set before it, the next ones set after each grab.
        const std::int64_t grab = calls[0].clockMs - begin;
        // Six fields of 20 ms put the first phase 0 call 120 ms after the start.
        EXPECT_EQ(grab, 6 * 20) << build << ": six PAL fields before the grab";
        // The first timer is set before the first grab, so frame 2 falls due at 90000 ms and is
        // reported at 90120, after its own 120 ms grab.
        EXPECT_EQ(calls[2].clockMs - begin, 90000 + grab) << build;
        // This timer is set after frame 2's grab, so the grab time adds to the interval: 90120 ms
        // between the two reports, which puts frame 3 at 180240 ms from the start.
        EXPECT_EQ(calls[4].clockMs - calls[2].clockMs, 90000 + grab) << build;
        for (const int n : {1, 2, 3}) {
            const QImage file = tiff(site.root() / ("base" + std::to_string(n) + ".TIF"));
            EXPECT_EQ(file.size(), QSize(760, 570)) << build << ": frame " << n;
        }
        // Converted to three bytes a pixel to match the layout of row(); std::equal stops at the
        // end of that row, so padding in the QImage scan line does not matter.
        const QImage last = tiff(site.root() / "base3.TIF").convertToFormat(QImage::Format_RGB888);
        for (const int y : {0, 300}) {
            const auto line = row(y);
            EXPECT_TRUE(std::equal(line.begin(), line.end(), last.constScanLine(y))) << build << ": row " << y;
        }
        EXPECT_FALSE(std::filesystem::exists(site.root() / "base4.TIF")) << build;
    }
}

TEST_F(PluginTest, SeriesEnds) {
    start();
    const std::string base = (site.root() / "s").string();
    EXPECT_EQ(host->timeLapse(base, 3, 1, 1), 6) << "an interval below 2 seconds";
    // An empty trace shows that the interval is checked before the board is asked for a frame.
    EXPECT_TRUE(calls("ZOV_VideoGrab").empty());

    const std::int64_t before = board::simulation::clockMs();
    // The first number is 5, so the only file is s5.TIF. The hour's interval must not be waited
    // out after the last frame, hence the bound of 1000 ms on the clock.
    EXPECT_EQ(host->timeLapse(base, 1, 5, 3600), 0) << "one frame";
    EXPECT_LT(board::simulation::clockMs() - before, 1000) << "without waiting";
    EXPECT_TRUE(std::filesystem::exists(site.root() / "s5.TIF"));

    // The callback kills the series from inside, when frame 12 is already saved: 10, 11 and 12
    // exist, 13 is never made, and the result is 7 instead of 0.
    EXPECT_EQ(host->timeLapse(base, 0, 10, 2, nullptr,
                              [this](const acqhost::LapseCall &call) {
                                  if (call.number == 12 && call.phase == 1)
                                      plugin().AcqTimeLapseKill();
                              }),
              7)
        << "a count of 0 runs until killed";
    EXPECT_TRUE(std::filesystem::exists(site.root() / "s12.TIF"));
    EXPECT_FALSE(std::filesystem::exists(site.root() / "s13.TIF"));

    // The host's own event stops the series from the plug-in's message loop.
    QTimer::singleShot(0, [this] { plugin().AcqTimeLapseKill(); });
    // The queued kill can run only when the series processes events, so frame 20 is still grabbed
    // and saved, and the wait for frame 21 is what gets cut short.
    EXPECT_EQ(host->timeLapse(base, 5, 20, 60), 7);
    EXPECT_EQ(numbersAndPhases(host->lapseCalls()), (std::vector<std::pair<int, int>>{{20, 0}, {20, 1}}));
}

TEST_F(PluginTest, SeriesOnTheRealClock) {
    start();
    board::simulation::useVirtualClock(false);
    const std::string base = (site.root() / "real").string();
    EXPECT_EQ(host->timeLapse(base, 2, 1, 2), 0);
    const auto &calls = host->lapseCalls();
    ASSERT_EQ(calls.size(), 4u);
    // The 1900 leaves 100 ms of tolerance below the nominal 2000. There is no upper limit, since a
    // busy machine may deliver the frame late.
    EXPECT_GE(calls[2].clockMs - calls[0].clockMs, 1900) << "two seconds apart";
    EXPECT_TRUE(std::filesystem::exists(site.root() / "real2.TIF"));
}

TEST_F(PluginTest, RectangleIsClippedToTheFrame) {
    start();
    plugin().AcqSnap();
    const std::string base = (site.root() / "r").string();
    // Left, top, right and bottom, with both ends included: 109 - 10 + 1 = 100 pixels wide and 69
    // - 20 + 1 = 50 rows high.
    const acq::LapseRect inside{10, 20, 109, 69};
    ASSERT_EQ(host->timeLapse(base, 1, 1, 2, &inside), 0);
    const QImage part = tiff(site.root() / "r1.TIF").convertToFormat(QImage::Format_RGB888);
    EXPECT_EQ(part.size(), QSize(100, 50));
    // Row 7 of the file is row 27 of the frame, read from column 10 for 100 pixels.
    const auto line = row(20 + 7, 10, 100);
    EXPECT_TRUE(std::equal(line.begin(), line.end(), part.constScanLine(7)));

    // The frame is 640 by 480 here, so 640 - 600 = 40 columns and 480 - 400 = 80 rows remain.
    const acq::LapseRect over{600, 400, 900, 700};
    ASSERT_EQ(host->timeLapse(base, 1, 2, 2, &over), 0);
    EXPECT_EQ(tiff(site.root() / "r2.TIF").size(), QSize(40, 80)) << "cut at the frame's edge";

    // The two series above have grabbed already; without this their calls would still be in the
    // trace checked below.
    board::clearCallTrace();
    // Its left edge, 700, is past the last column, 639, so clipping leaves no width even though
    // the rows are within the frame.
    const acq::LapseRect outside{700, 10, 800, 20};
    EXPECT_EQ(host->timeLapse(base, 1, 3, 2, &outside), 3) << "nothing of the frame inside";
    EXPECT_TRUE(calls("ZOV_VideoGrab").empty()) << "refused before any grab";
    EXPECT_FALSE(std::filesystem::exists(site.root() / "r3.TIF"));
}

TEST_F(PluginTest, LongBaseNamesAndGreyFiles) {
    start();
    // With the number and extension the file name reaches 205 characters, and the folder comes on
    // top of that in the base path.
    const std::string name(200, 'n');
    ASSERT_EQ(host->timeLapse((site.root() / name).string(), 2, 1, 2), 0);
    EXPECT_TRUE(std::filesystem::exists(site.root() / (name + "1.TIF")));
    EXPECT_TRUE(std::filesystem::exists(site.root() / (name + "2.TIF")));
    control(13, 1);
    ASSERT_EQ(host->timeLapse((site.root() / "g").string(), 1, 1, 2), 0);
    const QImage grey = tiff(site.root() / "g1.TIF");
    EXPECT_TRUE(grey.isGrayscale()) << "one sample a pixel in grey mode";
    // qGray returns the sample itself when red, green and blue are equal, so it can be compared
    // directly with the single byte from row().
    EXPECT_EQ(qGray(grey.pixel(320, 240)), row(240, 320, 1)[0]);
}

TEST_F(PluginTest, FileErrorsEndTheSeriesWithThree) {
    for (const char *build : {test::kGlimra32, test::kGlimraNT}) {
        start(build);
        // The folder "missing" does not exist, so the failure comes when the file is created,
        // after the grab has been reported.
        EXPECT_EQ(host->timeLapse((site.root() / "missing" / "f").string(), 2, 1, 2), 3)
            << build << ": the file cannot be made";
        EXPECT_EQ(host->lapseCalls().size(), 1u) << build << ": grabbed, not saved";

        // A frame has 480 rows, so a failure after 100 writes falls inside the first file.
        host::setFaults({.rowWritesBeforeFailure = 100});
        EXPECT_EQ(host->timeLapse((site.root() / "w").string(), 3, 1, 2), 3) << build << ": a row write failed";
        EXPECT_EQ(numbersAndPhases(host->lapseCalls()), (std::vector<std::pair<int, int>>{{1, 0}}))
            << build << ": a file that lost a row is not reported saved";
        // The failing path must close its file too, or a handle would be left open after each
        // broken series.
        EXPECT_EQ(host::openFileCount(), 0) << build;

        // The first file uses 480 writes and the remaining 100 run out inside the second, so frame
        // 1 gets both phases and frame 2 only phase 0.
        host::setFaults({.rowWritesBeforeFailure = 480 + 100});
        EXPECT_EQ(host->timeLapse((site.root() / "v").string(), 3, 1, 2), 3) << build << ": the second file";
        EXPECT_EQ(numbersAndPhases(host->lapseCalls()), (std::vector<std::pair<int, int>>{{1, 0}, {1, 1}, {2, 0}}))
            << build;
        EXPECT_TRUE(std::filesystem::exists(site.root() / "v1.TIF")) << build << ": the files so far stay";
        EXPECT_EQ(host::openFileCount(), 0) << build;
    }
}
