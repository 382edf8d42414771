// The archive writer on a database folder of about 200 MB (table files and the badge
// designer's kind of files) against `zip -6 -j` of the same files, in time and in archive
// size; and the merge of a live day of 100,000 history rows into its unpacked archive against
// plain SQLite inserts of the same rows in one transaction. zip runs as a child process, so
// the archive case's cpu-time ratio means nothing: read its real time.
#include "bench/support/bench_site.h"
#include "bench/support/engine_load.h"
#include "client/archive/history_merge.h"
#include "client/archive/tarchive.h"
#include "common/pxmanager.h"
#include "common/pxtables/daily_tables.h"
#include "common/pxtables/global_tables.h"
#include "common/pxtables/history_rows.h"
#include "platform/dbengine/dbengine.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <sqlite3.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Sets up one shared site on first use and runs two pairs of cases on it. The archive pair fills
// the database folder once, packs it with TArchive and with a forked zip, and carries the first
// archive's size over in the site so that the second case can print the ratio. The merge pair
// builds its rows with one text generator, so both sides store the same values: one merges a table
// file made once, the other inserts prepared strings through SQLite. The archive cases must run in
// the order they are registered for the ratio to appear.
constexpr int kMergeRows = 100000;
constexpr long long kDay = 1100000000LL; // any day; the merge does not check it

// The text of field f of history row n.
std::string fieldText(int n, int f) {
    // Every value depends on n alone, so the table files, the live day and the SQLite rows agree.
    // Fields 0 and 1 both rise with n and keep a fixed number of digits, which makes them distinct
    // and in order even as text. Row 7, for example, gets "1100000007" and "1000007", network 0,
    // state "door forced" (7 % 5 = 2) and "I.D. Number: 49".
    static const char *states[] = {"valid access", "invalid access", "door forced", "alarm", "restored"};
    switch (f) {
    case 0: return std::to_string(kDay + n);
    case 1: return std::to_string(1000000 + n);
    case 2: return "01/01/2005 00:00:00";
    case 3: return "Plant network " + std::to_string(n % 7);
    case 4: return "APM " + std::to_string(n % 40);
    case 5: return "Door " + std::to_string(n % 200);
    case 6: return states[n % 5];
    case 7: return n % 2 ? "E" : "X";
    case 8: return "I.D. Number: " + std::to_string(n * 7 % 100000);
    case 9: return std::to_string(100000 + n % 5000);
    case 10: return "Holder " + std::to_string(n % 5000);
    case 11: return std::to_string(kDay + n + 30);
    case 12: return "01/01/2005 00:00:30";
    case 13: return "OPERATOR" + std::to_string(n % 9);
    default: return n % 3 ? "N" : "Y";
    }
}

// Semi-compressible bytes, like pictures and layouts.
void writeNoiseFile(const fs::path &file, std::size_t bytes, unsigned seed) {
    // The size is rounded up to whole blocks of 65,536 bytes; the 10 MiB asked for below is
    // exactly 160 of them.
    std::FILE *f = std::fopen(file.c_str(), "wb");
    std::vector<unsigned char> block(1 << 16);
    unsigned x = seed;
    for (std::size_t done = 0; done < bytes; done += block.size()) {
        for (std::size_t i = 0; i < block.size(); ++i) {
            // The unsigned product wraps, which is well defined, and x runs on from block to
            // block, so the blocks differ. The same seed gives the same file again.
            x = x * 1103515245 + 12345;
            // Of each 64 bytes the first 40 hold a pseudo-random value from 0 to 15 and the other
            // 24 a rising ramp that repeats every 256 bytes. The ramp and the unused high bits are
            // what a packer can squeeze out.
            block[i] = static_cast<unsigned char>(i % 64 < 40 ? (x >> 24) & 0x0F : i & 0xFF);
        }
        std::fwrite(block.data(), 1, block.size(), f);
    }
    std::fclose(f);
}

// A site of its own; the database folder is filled only for the archive cases.
struct Site {
    fs::path dir, data, out;
    std::unique_ptr<pxManager> manager;
    std::vector<std::string> files; // what zip -j packs: the same members as ours
    std::uintmax_t oursSize = 0;

    Site() {
        dir = makeBenchSite();
        manager = std::make_unique<pxManager>("Commander");
    }
    void fillDatabaseFolder() {
        // Both archive cases call this; the file list doubles as the mark that the folder is
        // already filled.
        if (!files.empty())
            return;
        data = dir / "data";
        // The archives go to a folder beside the data, so they never become members of the next
        // archive.
        out = dir / "out";
        fs::create_directories(data);
        fs::create_directories(out);
        // Table files of history-like rows, about 120 MB together, and 80 MB of other files.
        for (int t = 0; t < 6; ++t) {
            // The names run from au010105.db to au060105.db, 660,000 rows in all.
            pxEvHistory table("au0" + std::to_string(t + 1) + "0105.db", data.string().c_str());
            table.Create();
            // Generator fields count from 0 and table fields from 1, hence f + 1.
            loadThroughEngine(table.FullPath(), 110000, [](orvessa::dbengine::Cursor &c, std::uint8_t *rec, int n) {
                for (int f = 0; f < 15; ++f)
                    c.putText(rec, f + 1, fieldText(n, f));
            });
        }
        for (int i = 0; i < 8; ++i)
            writeNoiseFile(data / ("picture" + std::to_string(i) + ".db"), 10u << 20, 17 + i);
        // Listed only after both kinds of file are written, because this list is what the zip case
        // packs.
        for (const auto &e : fs::directory_iterator(data))
            files.push_back(e.path().string());
        std::uintmax_t total = 0;
        for (const auto &f : files)
            total += fs::file_size(f);
        std::printf("database folder: %zu files, %.0f MB\n", files.size(), total / 1048576.0);
    }
    ~Site() {
        // The manager goes first, then the engine is shut down, and only then is the folder with
        // their files removed.
        manager.reset();
        orvessa::dbengine::shutdown();
        fs::remove_all(dir);
    }
};

Site &site() {
    static Site instance;
    return instance;
}

// The name under which today's archive is looked up: month, day and two-digit year, each padded to
// two digits. Month() counts from 0, hence the + 1; 5 January 2005 gives db010505.zip.
// fs::file_size throws if no file has this name, so it must agree with what CreateDatabaseArchive
// writes.
std::string archiveName() {
    const timedate now;
    char name[32];
    std::snprintf(name, sizeof name, "db%.2d%.2d%.2d.zip", now.Month() + 1, now.Day(), now.Year() % 100);
    return name;
}

void ArchiveDatabase_ours(benchmark::State &state) {
    auto &s = site();
    s.fillDatabaseFolder();
    for (auto _ : state) {
        orvessa::client::TArchive archiver;
        if (!archiver.CreateDatabaseArchive(s.data.string(), s.out.string()))
            state.SkipWithError(archiver.ErrorText().c_str());
    }
    // Kept for the baseline case, which prints the comparison once its own archive exists.
    s.oursSize = fs::file_size(s.out / archiveName());
}

void ArchiveDatabase_baseline(benchmark::State &state) {
    auto &s = site();
    s.fillDatabaseFolder();
    const std::string zip = (s.out / "plain.zip").string();
    for (auto _ : state) {
        // zip updates an archive that is already there, so without this the second round would do
        // different work from the first.
        fs::remove(zip);
        std::vector<std::string> args{"zip", "-6", "-j", "-q", zip};
        args.insert(args.end(), s.files.begin(), s.files.end());
        std::vector<char *> argv;
        // argv points into the strings of args, so args must not change from here until execvp has
        // run.
        for (auto &a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        const pid_t child = fork();
        if (child == 0) {
            // execvp returns only when it fails. The child then leaves through _exit, since a
            // normal exit would run the static destructors it inherited, and the site's would
            // delete the folder the parent is still using. The code 127 reaches the parent as a
            // failure.
            execvp("zip", argv.data());
            _exit(127);
        }
        int status = 0;
        waitpid(child, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
            state.SkipWithError("zip failed");
    }
    // Zero when the other archive case did not run before this one, for instance under a filter;
    // then there is nothing to compare.
    if (s.oursSize)
        std::printf("archive size ours / zip -6 -j: %.4f (%ju / %ju bytes)\n",
                    static_cast<double>(s.oursSize) / static_cast<double>(fs::file_size(zip)), s.oursSize,
                    static_cast<std::uintmax_t>(fs::file_size(zip)));
}

// The live day (source) of the merge, made once.
const std::string &liveDay() {
    // The static initializer runs once, on the first call. It calls site() itself, so the folder
    // exists before the table is made in it.
    static const std::string path = [] {
        auto &s = site();
        pxEvHistory table("xi010105.db", s.dir.string().c_str());
        table.Create();
        loadThroughEngine(table.FullPath(), kMergeRows, [](orvessa::dbengine::Cursor &c, std::uint8_t *rec, int n) {
            for (int f = 0; f < 15; ++f)
                c.putText(rec, f + 1, fieldText(n, f));
        });
        return table.FullPath();
    }();
    return path;
}

void MergeDay_ours(benchmark::State &state) {
    auto &s = site();
    // The source is built and opened before the loop, so loading its rows is not timed.
    orvessa::client::HistoryFile source(liveDay());
    const fs::path target = s.dir / "hi010105.db";
    for (auto _ : state) {
        state.PauseTiming();
        removeTableFile(target); // or every row of the merge would replace one of the last
        state.ResumeTiming();
        // Opening the target, merging and closing it at the end of the round all fall within the
        // timed part.
        orvessa::client::HistoryFile merged(target.string());
        if (!merged.Merge(source, nullptr))
            state.SkipWithError("merge failed");
    }
}

void MergeDay_baseline(benchmark::State &state) {
    auto &s = site();
    const fs::path target = s.dir / "plain.db";
    // All texts are made before the loop, so only SQLite's work is timed. The rows also outlive
    // every statement, which SQLITE_STATIC relies on because SQLite then takes no copy.
    std::vector<std::vector<std::string>> rows(kMergeRows);
    for (int n = 0; n < kMergeRows; ++n)
        for (int f = 0; f < 15; ++f)
            rows[n].push_back(fieldText(n, f));
    std::string schema = "CREATE TABLE rows (";
    for (int f = 1; f <= 15; ++f)
        schema += "c" + std::to_string(f) + " TEXT NOT NULL, ";
    // The loop above leaves a trailing comma for this clause. WITHOUT ROWID stores the rows in the
    // key's own tree, and fields 0 and 1 differ in every row, so no insert hits a duplicate.
    schema += "PRIMARY KEY (c1, c2)) WITHOUT ROWID";
    std::string insertSql = "INSERT INTO rows VALUES (?";
    for (int f = 2; f <= 15; ++f)
        insertSql += ", ?";
    insertSql += ")";
    for (auto _ : state) {
        state.PauseTiming();
        // A leftover file would make CREATE TABLE fail and every insert collide with a row of the
        // last round.
        fs::remove(target);
        sqlite3 *db = nullptr;
        sqlite3_open(target.c_str(), &db);
        sqlite3_exec(db, schema.c_str(), nullptr, nullptr, nullptr);
        state.ResumeTiming();
        sqlite3_stmt *insert = nullptr;
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_prepare_v2(db, insertSql.c_str(), -1, &insert, nullptr);
        for (const auto &row : rows) {
            for (int f = 0; f < 15; ++f)
                sqlite3_bind_text(insert, f + 1, row[f].c_str(), static_cast<int>(row[f].size()), SQLITE_STATIC);
            if (sqlite3_step(insert) != SQLITE_DONE)
                state.SkipWithError("insert failed");
            // A statement that has been stepped must be reset before new values can be bound to
            // it.
            sqlite3_reset(insert);
        }
        sqlite3_finalize(insert);
        // Inside the timed part, as is the close: the commit is where the transaction is made
        // lasting.
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
}

} // namespace

// Registered ahead of the baseline so that oursSize is set by the time the baseline prints. Real
// time is used because the baseline's work happens in another process.
BENCHMARK(ArchiveDatabase_ours)->Name("ArchiveDatabase/ours")->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(ArchiveDatabase_baseline)
    ->Name("ArchiveDatabase/baseline")
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(MergeDay_ours)->Name("MergeDay/ours")->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(MergeDay_baseline)->Name("MergeDay/baseline")->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(3);
