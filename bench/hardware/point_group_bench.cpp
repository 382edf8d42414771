// The point group editor of an input point group opened over 50,000 input points (and 50,000
// other points) with 5,000 members: the dialog made, the points read through the table layer,
// both lists shown; against one plain SQLite query of the same input rows on the same file.
// Then 1,000 moves between the lists (500 in, 500 out) in an open editor, against one opening
// of the editor: the moves together must cost less.
// And a floor group's rename through 10,000 rows in each of "accint", "accsched" and
// "flrsched" (of 30,000 each), as the editor's save carries it, against three plain UPDATE
// statements on the same files. Each run renames the group back and forth.
#include "bench/support/bench_site.h"
#include "bench/support/ratio_main.h"
#include "bench/support/engine_load.h"
#include "common/pxmanager.h"
#include "common/pxtables/pxtables.h"
#include "hardware/point_groups/point_group_edit.h"
#include "hardware/point_groups/point_group_save.h"
#include "dbshell/shell/write_group.h"
#include "programs/tarvik/resources/tarvik_resources.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <filesystem>
#include <memory>
#include <sqlite3.h>
#include <string>
#include <utility>
#include <vector>

namespace {

// Times three tasks on generated point group tables: opening the editor, moving points between its
// lists, and renaming a floor group. Site loads the tables, then hands out editors and the names
// for each rename. The benchmarks all reach it through site() ahead of their timing loops, so the
// loading is not timed. They share its files: the opening and move benchmarks check the list sizes
// that were loaded, and the rename benchmarks change rows in place, passing the group's present
// name on through Site::current.
constexpr int kInputs = 50000, kOthers = 50000, kMembers = 5000, kMoves = 1000;
// Keep these in the proportion 1 to 2: the loader gives the floor group every third row, 30,000 /
// 3 = 10,000, and both rename benchmarks report kReferenceRows per table as the rows they process.
constexpr int kReferenceRows = 10000, kOtherReferenceRows = 20000;
constexpr const char *kFloorHash = "30001";

std::string pointName(int n) { return "Point " + std::to_string(n); }
// Integer division puts 80 consecutive points on one APM: points 0 to 79 are on "APM 0", point 80
// starts "APM 1".
std::string apmOf(int n) { return "APM " + std::to_string(n / 80); }

struct Site {
    Site() {
        // The last argument 0 keeps a platform already set in the environment. This has to come
        // before QApplication, which reads it when constructed.
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        // QApplication keeps a reference to argc and uses argv for as long as it lives, so these
        // are static rather than locals of the constructor.
        static int argc = 1;
        static char name[] = "bench_point_groups";
        static char *argv[] = {name, nullptr};
        app = std::make_unique<QApplication>(argc, argv);
        dir = makeBenchSite();
        orvessa::RegisterTarvikResources();
        manager = std::make_unique<pxManager>("Hardware Setup");
        // The unary plus turns each lambda into a plain function pointer. Without it every lambda
        // has its own type and the braced list has no common type to loop over.
        for (auto create : {+[] { return pxPoint().Create(); }, +[] { return pxPointGroup().Create(); },
                            +[] { return pxPointGroupType().Create(); }, +[] { return pxAccessInterval().Create(); },
                            +[] { return pxAccessSchedule().Create(); }, +[] { return pxFloorSchedule().Create(); },
                            +[] { return pxAPM().Create(); }})
            create();
        // Inputs and outputs interleaved, so the query skips as many rows as it takes.
        loadThroughEngine(pxPoint().FullPath(), kInputs + kOthers, [](orvessa::dbengine::Cursor &c, std::uint8_t *r, int n) {
            c.putText(r, 1, pointName(n).c_str());
            c.putText(r, 2, "Net1");
            c.putText(r, 3, apmOf(n).c_str());
            // Even n is an input and odd n an output, here and in the next column. For n = 26 the
            // text is 101 + 2 = "103", for n = 25 it is 301 + 9 = "310".
            c.putText(r, 4, std::to_string(n % 2 ? 301 + n % 16 : 101 + n % 24).c_str());
            c.putText(r, 5, n % 2 ? "Output" : "Input");
        });
        loadThroughEngine(pxPointGroup().FullPath(), kMembers, [](orvessa::dbengine::Cursor &c, std::uint8_t *r, int n) {
            c.putText(r, 1, "Inputs");
            // Member n is point 20n: the factor 2 keeps the number even, so it is always an input,
            // and 50,000 / 5,000 = 10 spreads the members over all inputs. The last, n = 4999, is
            // point 99,980. The APM below must come from the same number, or the member would not
            // match its point's row.
            c.putText(r, 2, pointName(2 * n * (kInputs / kMembers)).c_str());
            c.putText(r, 3, apmOf(2 * n * (kInputs / kMembers)).c_str());
            c.putText(r, 4, "Net1");
            c.putText(r, 5, "Input");
        });
        pxPointGroupTypeRecord header;
        header.SetText("Name", "Inputs");
        header.SetText("Type", "Input");
        header.SetText("Hash Number", "10001");
        header.SetText("Modified", "N");
        pxPointGroupType().Insert(header);

        // The floor group's rows among rows of other groups and doors.
        const auto nameOf = [](int n) { return n % 3 == 0 ? std::string("Low") : "Door " + std::to_string(n % 997); };
        // Name and hash pick out the same rows: n = 3 gives "Low" with 30001, n = 4 gives "Door 4"
        // with 1004. The other hashes run from 1000 to 1996, so they never meet the floor group's.
        const auto hashOf = [](int n) { return n % 3 == 0 ? std::string(kFloorHash) : std::to_string(1000 + n % 997); };
        constexpr int rows = kReferenceRows + kOtherReferenceRows;
        loadThroughEngine(pxAccessInterval().FullPath(), rows, [&](orvessa::dbengine::Cursor &c, std::uint8_t *r, int n) {
            c.putText(r, 1, nameOf(n).c_str());
            c.putText(r, 2, hashOf(n).c_str());
            c.putText(r, 3, ("Interval " + std::to_string(n)).c_str());
        });
        loadThroughEngine(pxAccessSchedule().FullPath(), rows, [&](orvessa::dbengine::Cursor &c, std::uint8_t *r, int n) {
            c.putText(r, 1, ("Group " + std::to_string(n)).c_str());
            c.putText(r, 2, nameOf(n).c_str());
            c.putText(r, 3, hashOf(n).c_str());
            c.putText(r, 4, "<Always>");
        });
        loadThroughEngine(pxFloorSchedule().FullPath(), rows, [&](orvessa::dbengine::Cursor &c, std::uint8_t *r, int n) {
            c.putText(r, 1, nameOf(n).c_str());
            c.putText(r, 2, hashOf(n).c_str());
            c.putText(r, 3, ("Schedule " + std::to_string(n)).c_str());
        });
        // Column numbers of name and hash, as written by the three loaders above. They are 2 and 3
        // for the schedules because the group's name comes first there.
        renamed = {{pxAccessInterval().FullPath(), 1, 2}, {pxAccessSchedule().FullPath(), 2, 3},
                   {pxFloorSchedule().FullPath(), 1, 2}};
        data = orvessa::PointGroupData::InputPointGroup();
        points = std::make_unique<pxPoint>();
        tables = std::make_unique<orvessa::PointGroupTables>(*points);
    }
    // The table objects and the manager are released by hand because members are destroyed only
    // after this body, which would be after the folder is removed. tables goes before points, on
    // which it was built.
    ~Site() {
        tables.reset();
        points.reset();
        manager.reset();
        std::filesystem::remove_all(dir);
    }

    // The editor of group "Inputs" as its list opens it, shown.
    std::unique_ptr<orvessa::PointGroupEdit> openEditor() {
        pxPointGroupTypeRecord row;
        row.SetText("Name", "Inputs");
        tables->headers.Find(row);
        // Set again for each opening, so that every editor starts from the same name whatever the
        // buffer held.
        nameBuffer = "Inputs";
        auto editor = std::make_unique<orvessa::PointGroupEdit>(
            nullptr, orvessa::PointGroupEditArgs{nameBuffer, row, data}, *tables, orvessa::EditDialog::ModeEdit,
            "Inputs");
        editor->create();
        // Runs the events Qt has queued by now, so that work put off until the event loop counts
        // as part of the opening.
        QApplication::processEvents();
        return editor;
    }

    // Returns the present name and the next one, then flips: Low to Lower, then Lower to Low. Both
    // rename benchmarks draw from it, so the second starts from the name the first left, even
    // after an odd number of runs. The names must keep in step with the files, since an UPDATE
    // that matches no row still ends normally.
    std::pair<std::string, std::string> nextRename() {
        std::pair<std::string, std::string> names{current, current == "Low" ? "Lower" : "Low"};
        current = names.second;
        return names;
    }

    struct NameAndHash {
        std::string path;
        int name, hash;
    };

    // Declared first so that it is destroyed last, after everything that may use Qt.
    std::unique_ptr<QApplication> app;
    std::filesystem::path dir;
    std::unique_ptr<pxManager> manager;
    std::unique_ptr<pxPoint> points;
    std::unique_ptr<orvessa::PointGroupTables> tables;
    orvessa::PointGroupData data;
    std::string nameBuffer;
    std::vector<NameAndHash> renamed;
    std::string current = "Low";
};

Site &site() {
    return benchsupport::keptForRun<Site>();
}

void checkOpened(benchmark::State &state, const orvessa::PointGroupEdit &editor) {
    if (editor.MembersList()->GetCount() != kMembers || editor.AvailableList()->GetCount() != kInputs - kMembers)
        state.SkipWithError("the editor does not show the group's members and the other inputs");
}

void InputGroupEditorOpen_ours(benchmark::State &state) {
    auto &s = site();
    for (auto _ : state) {
        // The editor goes at the end of each pass, so its destruction is timed along with the
        // opening.
        const auto editor = s.openEditor();
        checkOpened(state, *editor);
    }
}

void InputGroupEditorOpen_baseline(benchmark::State &state) {
    site(); // first: the table's path is the site's, once its manager is made
    const std::string path = pxPoint().FullPath();
    for (auto _ : state) {
        sqlite3 *db = nullptr;
        sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_stmt *query = nullptr;
        sqlite3_prepare_v2(db, "SELECT * FROM rows WHERE c5 = ?1", -1, &query, nullptr);
        sqlite3_bind_text(query, 1, "Input", -1, SQLITE_STATIC);
        int rows = 0;
        std::size_t bytes = 0;
        while (sqlite3_step(query) == SQLITE_ROW) {
            ++rows;
            // Reading a column and summing its size gives the loop a result, which DoNotOptimize
            // then keeps alive.
            bytes += static_cast<std::size_t>(sqlite3_column_bytes(query, 0));
        }
        benchmark::DoNotOptimize(bytes);
        sqlite3_finalize(query);
        sqlite3_close(db);
        // Also catches a failed open or prepare: stepping a null statement returns an error
        // instead of a row, leaving the count at 0.
        if (rows != kInputs)
            state.SkipWithError("the query does not find the inputs");
    }
}

// 500 points in, 500 out, in an editor opened once.
void InputGroupMoves_ours(benchmark::State &state) {
    auto &s = site();
    const auto editor = s.openEditor();
    for (auto _ : state) {
        for (int n = 0; n < kMoves / 2; ++n) {
            editor->AvailableList()->SetSelIndex(0);
            editor->CmAdd(orvessa::PointMemberLists::Clicked);
        }
        for (int n = 0; n < kMoves / 2; ++n) {
            // The count is read anew for each removal because the list shrinks. Members go from
            // 5,000 to 5,500 and back, so every pass starts with the same sizes and the check
            // after the loop can expect the loaded ones.
            editor->MembersList()->SetSelIndex(editor->MembersList()->GetCount() - 1);
            editor->CmRemove(orvessa::PointMemberLists::Clicked);
        }
    }
    checkOpened(state, *editor);
}

// What the moves are held against: one opening of the editor.
void InputGroupMoves_baseline(benchmark::State &state) { InputGroupEditorOpen_ours(state); }

void FloorGroupRename_ours(benchmark::State &state) {
    auto &s = site();
    for (auto _ : state) {
        const auto [from, to] = s.nextRename();
        pxPointGroupTypeRecord oldRow, newRow;
        oldRow.SetText("Name", from);
        oldRow.SetText("Type", "Floor");
        oldRow.SetText("Hash Number", kFloorHash);
        newRow = oldRow;
        newRow.SetText("Name", to);
        orvessa::WriteGroup group;
        // Commit is reached only if the references were renamed without failure; either failure is
        // reported with the table's name.
        if (!orvessa::RenamePointGroupReferences(group, oldRow, newRow) || !group.Commit())
            state.SkipWithError(("the rename failed in " + group.FailedTable()).c_str());
    }
    state.SetItemsProcessed(state.iterations() * 3 * kReferenceRows);
}

void FloorGroupRename_baseline(benchmark::State &state) {
    auto &s = site();
    for (auto _ : state) {
        const auto [from, to] = s.nextRename();
        // Each file has its own connection and no explicit transaction, so every UPDATE commits by
        // itself.
        for (const Site::NameAndHash &file : s.renamed) {
            sqlite3 *db = nullptr;
            sqlite3_open_v2(file.path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
            sqlite3_busy_timeout(db, 5000);
            // For the schedules this yields "UPDATE rows SET c2 = ?1 WHERE c2 = ?2 AND c3 = ?3".
            const std::string name = "c" + std::to_string(file.name), hash = "c" + std::to_string(file.hash);
            sqlite3_stmt *update = nullptr;
            sqlite3_prepare_v2(db, ("UPDATE rows SET " + name + " = ?1 WHERE " + name + " = ?2 AND " + hash + " = ?3").c_str(),
                               -1, &update, nullptr);
            sqlite3_bind_text(update, 1, to.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(update, 2, from.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(update, 3, kFloorHash, -1, SQLITE_TRANSIENT);
            // The message belongs to the connection, so it is taken before the close.
            if (sqlite3_step(update) != SQLITE_DONE)
                state.SkipWithError(sqlite3_errmsg(db));
            sqlite3_finalize(update);
            sqlite3_close(db);
        }
    }
    state.SetItemsProcessed(state.iterations() * 3 * kReferenceRows);
}

} // namespace

BENCHMARK(InputGroupEditorOpen_ours)->Name("InputGroupEditorOpen/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(InputGroupEditorOpen_baseline)->Name("InputGroupEditorOpen/baseline")->Unit(benchmark::kMillisecond);
BENCHMARK(InputGroupMoves_ours)->Name("InputGroupMoves/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(InputGroupMoves_baseline)->Name("InputGroupMoves/baseline")->Unit(benchmark::kMillisecond);
BENCHMARK(FloorGroupRename_ours)->Name("FloorGroupRename/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(FloorGroupRename_baseline)->Name("FloorGroupRename/baseline")->Unit(benchmark::kMillisecond);
