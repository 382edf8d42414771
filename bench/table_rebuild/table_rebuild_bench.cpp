// Rebuild of a damaged table of 50 MB (one leaf page in its middle overwritten with noise)
// against the sqlite3 program recovering the same file into a new database, its output piped
// into a second sqlite3 (argument lists, no shell). The sqlite3 of Debian 12 cannot run
// .recover (its library lacks the page table that .recover reads); there the baseline is the
// same program's .dump of the table, undamaged, into a new database: the same rows read and
// written by the same program.
#include "bench/support/bench_site.h"
#include "platform/dbengine/dbengine.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <random>
#include <spawn.h>
#include <sqlite3.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace fs = std::filesystem;
using namespace orvessa;

namespace {

constexpr long long kTargetBytes = 50LL << 20;

// Ten fields, in the order in which the INSERT in fill() gives its values. That statement names no
// columns, so a field added or moved here must be added or moved there too.
dbengine::TableDesc cardDesc() {
    return {{{"Number", 'A', 30}, {"Name", 'A', 30}, {"PIN", 'A', 15}, {"Master", 'A', 1}, {"Tracking", 'A', 1},
             {"Override AntiPassback", 'A', 1}, {"Status", 'A', 2}, {"Modified", 'A', 2}, {"Start Date", 'A', 10},
             {"End Date", 'A', 10}},
            1,
            "Full Name"};
}

// Runs argv[0] with its arguments, its output into `out` (or inherited), standard input from `in`.
pid_t spawn(const std::vector<std::string> &words, int in, int out) {
    // The pointers lead into words, which must outlive the posix_spawnp call below. There must be
    // at least one word, since argv[0] is the program, looked up in PATH.
    std::vector<char *> argv;
    for (const auto &w : words)
        argv.push_back(const_cast<char *>(w.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // With a negative descriptor the child keeps the parent's stream. The copies that dup2 makes
    // are not close-on-exec, so 0 and 1 stay open in the child while the pipe ends they came from
    // are closed.
    if (in >= 0)
        posix_spawn_file_actions_adddup2(&actions, in, 0);
    if (out >= 0)
        posix_spawn_file_actions_adddup2(&actions, out, 1);
    // Error output is dropped, so a sqlite3 that cannot run .recover shows it only by its exit
    // status.
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

int waitFor(pid_t pid) {
    int status = 0;
    waitpid(pid, &status, 0);
    // A child ended by a signal gives -1, which no exit status (0 to 255) can be mistaken for.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// sqlite3 <source> <command> | sqlite3 <target>; the exit status of the reading side.
int pipeThroughSqlite(const std::string &source, const std::string &command, const std::string &target) {
    int pipeFds[2];
    // Close-on-exec keeps the reader from inheriting the write end. Holding one itself, it would
    // wait forever for the end of its input.
    if (pipe2(pipeFds, O_CLOEXEC) != 0)
        return -1;
    const pid_t writer = spawn({"sqlite3", source, command}, -1, pipeFds[1]);
    const pid_t reader = spawn({"sqlite3", target}, pipeFds[0], -1);
    // The parent's ends must be closed before it waits. The reader sees the end of input only when
    // the last write end is gone, and a writer whose reader did not start gets a broken pipe
    // instead of blocking on a full one.
    close(pipeFds[0]);
    close(pipeFds[1]);
    const int written = writer > 0 ? waitFor(writer) : -1;
    const int read = reader > 0 ? waitFor(reader) : -1;
    // A failure of the writer goes first, because a reader fed only part of the script may still
    // exit with 0: writer 1 and reader 0 give 1.
    return written == 0 ? read : written;
}

struct Fixture {
    fs::path dir, healthy, damaged, work;
    bool canRecover = false;

    Fixture() {
        dir = makeBenchSite();
        healthy = dir / "card.db";
        damaged = dir / "damaged.db";
        work = dir / "work" / "card.db";
        fs::create_directories(dir / "work");
        dbengine::createTable(healthy.string(), cardDesc());
        fill();
        fs::copy_file(healthy, damaged);
        damageMiddlePage();
        // A trial on the damaged file itself picks the baseline for the whole run.
        canRecover = pipeThroughSqlite(damaged.string(), ".recover", (dir / "probe.db").string()) == 0;
        fs::remove(dir / "probe.db");
        std::printf("table of %lld MB; baseline: sqlite3 %s\n", static_cast<long long>(fs::file_size(healthy) >> 20),
                    canRecover ? ".recover of the damaged file" : ".dump of the undamaged file (no .recover here)");
    }
    ~Fixture() { fs::remove_all(dir); }

    void fill() {
        sqlite3 *db = nullptr;
        sqlite3_open(healthy.c_str(), &db);
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_stmt *insert = nullptr;
        sqlite3_prepare_v2(db, "INSERT INTO rows VALUES (?1, ?2, ?3, 'N', 'Y', 'N', 'A', 'N', '01/01/2024', '12/31/2030')",
                           -1, &insert, nullptr);
        // The outer ++n follows the last inner one, so one number is left out between batches: 0
        // to 9999, then 10001 to 20000. The numbers stay unique and rising.
        for (long n = 0; fs::file_size(healthy) < static_cast<std::uintmax_t>(kTargetBytes); ++n) {
            for (int i = 0; i < 10000; ++i, ++n) {
                const std::string number = std::to_string(100000000 + n);
                const std::string name = "Card holder number " + std::to_string(n);
                sqlite3_bind_text(insert, 1, number.c_str(), -1, SQLITE_TRANSIENT);
                sqlite3_bind_text(insert, 2, name.c_str(), -1, SQLITE_TRANSIENT);
                // SQLITE_TRANSIENT makes SQLite copy the text at once, as this temporary string is
                // gone when the statement ends.
                sqlite3_bind_text(insert, 3, std::to_string(n % 10000).c_str(), -1, SQLITE_TRANSIENT);
                sqlite3_step(insert);
                sqlite3_reset(insert);
            }
            // Committed before the loop looks at the file size again, because rows of an open
            // transaction may still be only in memory.
            sqlite3_exec(db, "COMMIT; BEGIN", nullptr, nullptr, nullptr);
        }
        sqlite3_finalize(insert);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }

    void damageMiddlePage() {
        // A file of 12,800 pages is overwritten from byte 6,400 * 4096 = 26,214,400. The fixed
        // seed gives the same noise in every run.
        const auto pages = fs::file_size(damaged) / 4096;
        std::string noise(4096, '\0');
        std::mt19937 random(7);
        for (char &c : noise)
            c = static_cast<char>(random());
        std::fstream f(damaged, std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(static_cast<std::streamoff>((pages / 2) * 4096));
        f.write(noise.data(), static_cast<std::streamsize>(noise.size()));
    }
};

Fixture &fixture() {
    static Fixture f;
    return f;
}

void TableRebuild_ours(benchmark::State &state) {
    Fixture &f = fixture();
    long kept = 0;
    for (auto _ : state) {
        // Each round gets a new copy of the damaged file, untimed. Without it the second round
        // would start from what the first one left.
        state.PauseTiming();
        fs::remove_all(f.dir / "work");
        fs::create_directories(f.dir / "work" / "aside");
        fs::copy_file(f.damaged, f.work);
        state.ResumeTiming();
        dbengine::RebuildRequest request;
        request.asideFolder = (f.dir / "work" / "aside").string();
        dbengine::RebuildOutcome outcome;
        if (dbengine::rebuildTable(f.work.string(), request, outcome) != dbengine::kOk)
            state.SkipWithError(dbengine::lastError().message.c_str());
        kept = outcome.rowsKept;
    }
    state.counters["rows"] = static_cast<double>(kept);
}

void TableRebuild_baseline(benchmark::State &state) {
    Fixture &f = fixture();
    const fs::path target = f.dir / "work" / "new.db";
    for (auto _ : state) {
        state.PauseTiming();
        // The target must not exist yet, or the piped CREATE TABLE would meet the table of the
        // round before.
        fs::remove_all(f.dir / "work");
        fs::create_directories(f.dir / "work");
        state.ResumeTiming();
        const int status = f.canRecover ? pipeThroughSqlite(f.damaged.string(), ".recover", target.string())
                                        : pipeThroughSqlite(f.healthy.string(), ".dump", target.string());
        if (status != 0)
            state.SkipWithError("the sqlite3 program failed");
    }
}

} // namespace

// Real time, because the baseline works in child processes, whose CPU time is not counted in this
// one's.
BENCHMARK(TableRebuild_ours)->Name("TableRebuild/ours")->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(TableRebuild_baseline)->Name("TableRebuild/baseline")->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
