// The restore program as processes: a restore killed at any moment leaves every destination
// file as it was or as the archive has it, never half written, and the next restore completes;
// two copies of the program run side by side.
#include "platform/archive/archive.h"
#include "tests/programs/program_process.h"
#include "tests/support/temp_site.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <random>

using namespace orvessa;
using orvessa::test::readFile;
using orvessa::test::writeFile;

namespace fs = std::filesystem;

namespace {

// Checks that a restore cut off part way never leaves a damaged file. The fixture builds an
// archive of random-content members and keeps both the old and the new bytes in memory. Each round
// puts the old files back, runs the restore partner with a kill point, compares every destination
// file with both versions, then runs the partner again without one and expects a complete restore.
// A separate test starts two copies of the restore program on the same site.
constexpr int kMembers = 5;
constexpr std::size_t kMemberSize = 256 * 1024;

// The generator is seeded and std::mt19937 gives the same sequence everywhere, so a seed stands
// for fixed contents and different seeds keep the versions apart.
std::string Noise(unsigned seed) {
    std::mt19937 random(seed);
    std::string bytes(kMemberSize, '\0');
    for (char &c : bytes)
        c = static_cast<char>(random() & 0xFF);
    return bytes;
}

// Lists everything in the folder, so a leftover temporary file would show up. Directory iteration
// has no set order, hence the sort before comparing.
std::vector<std::string> Names(const fs::path &folder) {
    std::vector<std::string> out;
    for (const auto &e : fs::directory_iterator(folder))
        out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

class PellorProcess : public ::testing::Test {
protected:
    // The paths are ready here because member initializers run before the constructor body. The
    // folders must exist before the files and the archive are written into them.
    PellorProcess() {
        for (const fs::path &f : {data, archives, dest, source})
            fs::create_directories(f);
        site.writeIni("[Commander]\nDataBaseDir=" + data.string() + "\nHistoryDir=" + data.string() +
                      "\nArchiveDir=" + archives.string() + "\n");
        std::vector<archive::Member> members;
        for (int i = 0; i < kMembers; ++i) {
            const std::string name = "t" + std::to_string(i) + ".db";
            // Old contents use seeds 100 to 104 and new ones 200 to 204, so a file can be matched
            // to one member and one version.
            oldContent.push_back(Noise(100 + static_cast<unsigned>(i)));
            newContent.push_back(Noise(200 + static_cast<unsigned>(i)));
            writeFile(source / name, newContent.back());
            members.push_back({(source / name).string(), name});
        }
        // EXPECT rather than ASSERT, because a fatal assertion returns from the function and
        // cannot be used in a constructor.
        EXPECT_TRUE(archive::createArchive((archives / "db010203.zip").string(), members, std::nullopt).ok());
    }
    // Emptying the folder first also removes the previous round's restored files, so each kill
    // point starts from five old files and nothing else.
    void PutOldFiles() {
        fs::remove_all(dest);
        fs::create_directories(dest);
        for (int i = 0; i < kMembers; ++i)
            writeFile(dest / ("t" + std::to_string(i) + ".db"), oldContent[static_cast<std::size_t>(i)]);
    }

    // Must stay declared before the paths below, which are initialized from its root.
    orvessa::test::TempSite site;
    fs::path data = site.root() / "data", archives = site.root() / "archives", dest = site.root() / "dest",
             source = site.root() / "source";
    std::vector<std::string> oldContent, newContent;
};

} // namespace

TEST_F(PellorProcess, ARestoreKilledAtAnyMomentLeavesEachFileOldOrNew) {
    int mixed = 0;
    for (int killAt : {1, 2, 4, 7, 11, 16, 22}) {
        PutOldFiles();
        {
            orvessa::test::Program partner(RESTORE_PARTNER, {QString::fromStdString(dest.string()), QString::number(killAt)});
            // Here -1 stands for a process that was killed; a 0 would mean the restore finished
            // before the kill point and the round proved nothing.
            ASSERT_EQ(partner.exitCode(30000), -1) << killAt << ": killed, " << partner.out();
        }
        int fresh = 0;
        for (int i = 0; i < kMembers; ++i) {
            const auto at = static_cast<std::size_t>(i);
            const std::string now = readFile(dest / ("t" + std::to_string(i) + ".db"));
            EXPECT_TRUE(now == oldContent[at] || now == newContent[at]) << "killed at " << killAt << ": t" << i << " is "
                                                                        << now.size() << " bytes of neither";
            fresh += now == newContent[at];
        }
        // Counts rounds that stopped between members: 2 new files of 5 adds one, while 0 or 5 adds
        // nothing.
        mixed += fresh > 0 && fresh < kMembers;

        // Runs over whatever the killed restore left, without cleaning up first, since recovery
        // from that state is what is tested.
        orvessa::test::Program again(RESTORE_PARTNER, {QString::fromStdString(dest.string())});
        ASSERT_EQ(again.exitCode(30000), 0) << again.read();
        for (int i = 0; i < kMembers; ++i)
            EXPECT_EQ(readFile(dest / ("t" + std::to_string(i) + ".db")), newContent[static_cast<std::size_t>(i)])
                << killAt << ": t" << i;
        EXPECT_EQ(Names(dest), (std::vector<std::string>{"t0.db", "t1.db", "t2.db", "t3.db", "t4.db"}))
            << killAt << ": nothing left of the cut restore";
    }
    // Without a mixed round, every kill could have come before the first replacement or after the
    // last, and the checks above would pass without testing the middle.
    EXPECT_GT(mixed, 0) << "some kill came between two members";
}

// No single-instance rule: a second copy starts beside the first.
TEST_F(PellorProcess, TwoCopiesRunSideBySide) {
    // Both are started before either is checked, so their lifetimes overlap. The one database they
    // report is the archive made by the fixture.
    orvessa::test::Program first(PELLOR_PROGRAM), second(PELLOR_PROGRAM);
    EXPECT_TRUE(first.says("pellor: archives in " + archives.string() + ": 1 database")) << first.read();
    EXPECT_TRUE(second.says("pellor: archives in " + archives.string() + ": 1 database")) << second.read();
    // Gives a copy that would quit because of the other time to do so before both are checked.
    QTest::qWait(300);
    EXPECT_TRUE(first.running());
    EXPECT_TRUE(second.running());
}
