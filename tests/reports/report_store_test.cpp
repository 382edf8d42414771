// The report store: chunks in memory and in spill files, each store in a private folder of its
// own, and spill files that cannot be written or read back.
#include "reports/report_store.h"
#include "tests/support/temp_site.h"

#include <csignal>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace orvessa;
using namespace orvessa::reports;
namespace fs = std::filesystem;

namespace {

CStringArray LineOf(int i) {
    return {"name " + std::to_string(i), std::to_string(i), "", std::string("a\0b\nc", 5), "Zoë"};
}

void AddLines(CReportStore &store, int from, int to) {
    for (int i = from; i < to; ++i)
        store.Add(LineOf(i));
}

int FilesIn(const fs::path &folder) {
    if (folder.empty() || !fs::exists(folder))
        return 0;
    return static_cast<int>(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

mode_t ModeOf(const fs::path &path) {
    struct stat st {};
    ::stat(path.c_str(), &st);
    return st.st_mode & 0777;
}

// Runs the test body in a folder of its own as the current folder.
class InFolder {
public:
    explicit InFolder(const fs::path &folder) : old_(fs::current_path()) { fs::current_path(folder); }
    ~InFolder() { fs::current_path(old_); }

private:
    fs::path old_;
};

// A spill file that went, or came back other than it was written.
struct Damage {
    const char *name;
    std::function<void(const fs::path &)> damage;
};

std::vector<Damage> SpillFileDamage() {
    return {
        {"removed", [](const fs::path &f) { fs::remove(f); }},
        {"cut short", [](const fs::path &f) { fs::resize_file(f, fs::file_size(f) - 3); }},
        {"emptied", [](const fs::path &f) { fs::resize_file(f, 0); }},
        {"longer", [](const fs::path &f) { test::writeFile(f, test::readFile(f) + "extra"); }},
        {"not ours", [](const fs::path &f) { test::writeFile(f, std::string(400, 'x')); }},
        {"a count too large",
         [](const fs::path &f) {
             std::string bytes = test::readFile(f);
             bytes[8] = '\x7f'; // the first line's text count
             test::writeFile(f, bytes);
         }},
    };
}

// Every line of a scan as its texts, the line's count of texts taken as LineOf's.
std::vector<CStringArray> Scanned(CReportStore &store, bool &scanned) {
    std::vector<CStringArray> lines;
    scanned = store.ScanLines([&](std::size_t first, const std::vector<std::string_view> &chunk) {
        EXPECT_EQ(first, lines.size()) << "chunks in store order";
        for (std::string_view bytes : chunk) {
            const EncodedLine encoded(bytes);
            CStringArray line;
            for (std::size_t t = 0; t < LineOf(0).size(); ++t)
                line.emplace_back(encoded.Text(t));
            EXPECT_EQ(encoded.Text(LineOf(0).size()), "") << "past the line's end";
            lines.push_back(std::move(line));
        }
        return true;
    });
    return lines;
}

} // namespace

TEST(ReportStore, ChunksSpillAsLinesArriveAndReadBackWhole) {
    test::TempSite site;
    CReportStore store("op"); // the default chunk size, 200
    EXPECT_EQ(store.GetChunkSize(), 200);
    AddLines(store, 0, 200);
    EXPECT_EQ(store.GetChunkCount(), 0) << "200 lines: no spill file";
    EXPECT_EQ(FilesIn(store.GetSpillFolder()), 0);
    EXPECT_EQ(store.GetAt(0), nullptr) << "before Finish";
    EXPECT_EQ(store.GetCount(), 200) << "lines so far";

    EXPECT_EQ(store.Add(LineOf(200)), 0) << "the 201st is the first of its chunk";
    EXPECT_EQ(store.GetChunkCount(), 1);
    EXPECT_TRUE(fs::exists(store.GetSpillFolder() / "0.op"));

    ASSERT_TRUE(store.Finish());
    EXPECT_EQ(store.GetChunkCount(), 2);
    EXPECT_EQ(FilesIn(store.GetSpillFolder()), 1) << "chunk 1 follows chunk 0 in the one spill file";
    EXPECT_EQ(store.GetCount(), 201);
    EXPECT_EQ(store.GetAt(201), nullptr) << "GetAt(GetCount())";
    EXPECT_EQ(store.GetAt(-1), nullptr);
    EXPECT_EQ(store.GetLoadCount(), 0);
    for (int i = 0; i < 201; ++i) {
        const CStringArray *line = store.GetAt(i);
        ASSERT_NE(line, nullptr) << i;
        EXPECT_EQ(*line, LineOf(i)) << i;
        EXPECT_LE(store.GetResidentLines(), store.GetChunkSize()) << i;
    }
    EXPECT_EQ(store.GetLoadCount(), 2) << "chunk 0 read back, then chunk 1 again";
}

TEST(ReportStore, ReadingAnEarlierChunkAgainLoadsItOnce) {
    test::TempSite site;
    CReportStore store("op", 200);
    for (int i = 0; i < 500; ++i) {
        store.Add(LineOf(i));
        ASSERT_LE(store.GetResidentLines(), 200) << "while adding line " << i;
    }
    ASSERT_TRUE(store.Finish());
    ASSERT_NE(store.GetAt(450), nullptr);
    const int loads = store.GetLoadCount();
    ASSERT_NE(store.GetAt(0), nullptr);
    EXPECT_EQ(store.GetLoadCount(), loads + 1);
    ASSERT_NE(store.GetAt(199), nullptr);
    EXPECT_EQ(store.GetLoadCount(), loads + 1) << "same chunk: no load";
    EXPECT_LE(store.GetResidentLines(), 200);
}

TEST(ReportStore, EmptyStoreFinishesWithNoLines) {
    test::TempSite site;
    CReportStore store("op");
    ASSERT_TRUE(store.Finish());
    EXPECT_EQ(store.GetCount(), 0);
    EXPECT_EQ(store.GetAt(0), nullptr);
}

TEST(ReportStore, ChunkSizeComesFromTheSettings) {
    test::TempSite site;
    struct Case {
        const char *ini;
        int asked;
        int size;
    };
    const Case cases[] = {
        {"", -1, 200},
        {"[Report Manager]\nFileSize=25\n", -1, 25},
        {"[Report Manager]\nFileSize=25\n", 7, 7},
        {"[Report Manager]\nFileSize=0\n", -1, 200},
        {"[Report Manager]\nFileSize=-5\n", -1, 200},
    };
    for (const Case &c : cases) {
        site.writeIni(c.ini);
        EXPECT_EQ(CReportStore("op", c.asked).GetChunkSize(), c.size) << c.ini << " asked " << c.asked;
    }
}

// Two reports with the same tag: each store has a folder of its own (0700, files 0600), none in
// the current folder, and one going takes none of the other's files.
TEST(ReportStore, StoresKeepPrivateFoldersOfTheirOwn) {
    test::TempSite site;
    test::TempDir current;
    InFolder in(current.path());
    auto first = std::make_unique<CReportStore>("op", 10);
    CReportStore second("op", 10);
    AddLines(*first, 0, 35);
    AddLines(second, 0, 35);
    ASSERT_TRUE(first->Finish());
    ASSERT_TRUE(second.Finish());
    const fs::path firstFolder = first->GetSpillFolder();
    ASSERT_FALSE(firstFolder.empty());
    EXPECT_NE(firstFolder, second.GetSpillFolder());
    EXPECT_EQ(ModeOf(firstFolder), 0700u);
    EXPECT_EQ(ModeOf(firstFolder / "0.op"), 0600u);
    EXPECT_EQ(FilesIn(current.path()), 0) << "nothing in the current folder";

    first.reset();
    EXPECT_FALSE(fs::exists(firstFolder)) << "the folder goes with its store";
    for (int i = 0; i < 35; ++i)
        ASSERT_NE(second.GetAt(i), nullptr) << i;
    EXPECT_EQ(*second.GetAt(3), LineOf(3));
}

// A spill file that went, or came back other than it was written, fails the store with a reason
// naming the file; the store gives no more lines.
TEST(ReportStore, SpillFileThatCannotBeReadBackFailsTheStore) {
    test::TempSite site;
    for (const Damage &c : SpillFileDamage()) {
        CReportStore store("op", 10);
        AddLines(store, 0, 25);
        ASSERT_TRUE(store.Finish()) << c.name;
        c.damage(store.GetSpillFolder() / "0.op");
        EXPECT_EQ(store.GetAt(0), nullptr) << c.name;
        EXPECT_TRUE(store.Failed()) << c.name;
        EXPECT_NE(store.GetError().find("0.op"), std::string::npos) << c.name << ": " << store.GetError();
        EXPECT_EQ(store.GetAt(21), nullptr) << c.name << ": a failed store gives nothing";
        EXPECT_EQ(store.GetResidentLines(), 0) << c.name;
    }
}

// The chunks lie one after another in the one spill file: damage to a later one fails the read
// of that chunk, and the ones before it still read back.
TEST(ReportStore, DamageToALaterChunkFailsThatChunkOnly) {
    test::TempSite site;
    CReportStore store("op", 10);
    AddLines(store, 0, 25);
    ASSERT_TRUE(store.Finish());
    const fs::path file = store.GetSpillFolder() / "0.op";
    std::string bytes = test::readFile(file);
    const auto second = bytes.find("ORS1", 1);
    ASSERT_NE(second, std::string::npos);
    bytes[second] = 'X';
    test::writeFile(file, bytes);
    for (int i = 0; i < 10; ++i) {
        const CStringArray *line = store.GetAt(i);
        ASSERT_NE(line, nullptr) << i;
        EXPECT_EQ(*line, LineOf(i)) << i;
    }
    EXPECT_EQ(store.GetAt(10), nullptr);
    EXPECT_TRUE(store.Failed());
    EXPECT_NE(store.GetError().find("0.op"), std::string::npos) << store.GetError();
}

// A scan reads every line in store order straight from the spill file, in reads of many chunks,
// and leaves the chunk in memory and the count of loads as they were.
TEST(ReportStore, ScanGivesEveryLineInStoreOrderWithoutLoadingAChunk) {
    test::TempSite site;
    struct Case {
        int chunk, lines;
    } cases[] = {{10, 25}, {10, 20}, {1000, 20000}, {7, 1}, {7, 0}};
    for (const Case &c : cases) {
        CReportStore store("op", c.chunk);
        AddLines(store, 0, c.lines);
        bool scanned = true;
        EXPECT_TRUE(Scanned(store, scanned).empty());
        EXPECT_FALSE(scanned) << "before Finish";
        ASSERT_TRUE(store.Finish());
        const CStringArray *first = store.GetAt(0);
        const int loads = store.GetLoadCount();
        const std::vector<CStringArray> lines = Scanned(store, scanned);
        EXPECT_TRUE(scanned) << c.chunk << "/" << c.lines;
        ASSERT_EQ(lines.size(), static_cast<std::size_t>(c.lines)) << c.chunk << "/" << c.lines;
        for (int i = 0; i < c.lines; ++i)
            ASSERT_EQ(lines[static_cast<std::size_t>(i)], LineOf(i)) << c.chunk << "/" << c.lines << " line " << i;
        EXPECT_EQ(store.GetScanCount(), 1);
        EXPECT_EQ(store.GetLoadCount(), loads) << "a scan loads no chunk";
        EXPECT_EQ(store.GetAt(0), first) << "and leaves the one in memory";
        EXPECT_EQ(store.GetLoadCount(), loads);
    }
}

TEST(ReportStore, ScanStopsWhenItsVisitorSays) {
    test::TempSite site;
    CReportStore store("op", 10);
    AddLines(store, 0, 35);
    ASSERT_TRUE(store.Finish());
    int chunks = 0;
    EXPECT_FALSE(store.ScanLines([&](std::size_t, const std::vector<std::string_view> &) { return ++chunks < 2; }));
    EXPECT_EQ(chunks, 2);
    EXPECT_FALSE(store.Failed()) << "a stop is no failure";
    EXPECT_EQ(store.GetScanCount(), 0);
    EXPECT_EQ(*store.GetAt(34), LineOf(34));
}

// A scan checks what it reads as a load does: damage anywhere fails the scan and the store.
TEST(ReportStore, ScanOfADamagedSpillFileFailsTheStore) {
    std::vector<Damage> cases = SpillFileDamage();
    cases.push_back({"a later chunk not ours", [](const fs::path &f) {
                         std::string bytes = test::readFile(f);
                         bytes[bytes.find("ORS1", 1)] = 'X';
                         test::writeFile(f, bytes);
                     }});
    test::TempSite site;
    for (const Damage &c : cases) {
        CReportStore store("op", 10);
        AddLines(store, 0, 25);
        ASSERT_TRUE(store.Finish()) << c.name;
        c.damage(store.GetSpillFolder() / "0.op");
        bool scanned = true;
        Scanned(store, scanned);
        EXPECT_FALSE(scanned) << c.name;
        EXPECT_TRUE(store.Failed()) << c.name;
        EXPECT_NE(store.GetError().find("0.op"), std::string::npos) << c.name << ": " << store.GetError();
        EXPECT_EQ(store.GetResidentLines(), 0) << c.name;
        EXPECT_EQ(store.GetAt(21), nullptr) << c.name << ": a failed store gives nothing";
    }
}

// A disk that takes no more: the spill fails, the store says so and takes no more lines.
TEST(ReportStore, SpillFileThatCannotBeWrittenFailsTheStore) {
    test::TempSite site;
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit old {};
    ::getrlimit(RLIMIT_FSIZE, &old);
    rlimit small = old;
    small.rlim_cur = 512;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    CReportStore store("op", 100);
    int refused = 0;
    for (int i = 0; i < 150; ++i)
        refused += store.Add(LineOf(i)) < 0 ? 1 : 0;
    const bool finished = store.Finish();
    ::setrlimit(RLIMIT_FSIZE, &old);
    EXPECT_EQ(refused, 50) << "the 101st line and all after it";
    EXPECT_FALSE(finished);
    EXPECT_TRUE(store.Failed());
    EXPECT_NE(store.GetError().find("cannot write"), std::string::npos) << store.GetError();
    EXPECT_EQ(store.GetAt(0), nullptr);
    EXPECT_EQ(store.GetResidentLines(), 0);
}
