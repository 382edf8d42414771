// The card group editor over 50,000 cards and a group of 10,000 members: ready to use (every
// card read, both lists filled and sorted; CardGroupEditReady) against one prepared SELECT of
// the same rows of each table into "name<TAB>number" strings plus std::sort; and 10,000 member
// rows written (CardGroupAddMembers) against plain SQLite inserts in one transaction into a
// table of the same key. Both sides in the same run.
#include "bench/support/card_site.h"
#include "bench/support/ratio_main.h"
#include "card/cards/card_group_edit.h"
#include "common/pxmanager.h"
#include "dbshell/cards/card_number.h"

#include <QApplication>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <memory>
#include <sqlite3.h>

using namespace orvessa;

namespace {

// Builds one site of cards with a large group called "Big", then times the editor and the member
// writer on it against hand-written SQLite. Load fills the tables in bulk, and TheSite keeps the
// result for the run, so the functions that call it share one set of files. The editor pair
// publishes a "rows" counter, which lets the two sides be compared for the amount they list. The
// writing pair takes its card numbers from NewMembers, which picks cards outside "Big", and uses a
// new group name for each pass.
constexpr int kCards = 50000, kMembers = 10000;
// Bases are constructed in the order listed, so the application exists before the card site, and
// both exist before Load touches a table.
struct Site : BenchApplication, CardProgramSite {
    Site() : BenchApplication("bench_card_group") { Load(); }

    static void Load() {
        pxCard cards;
        pxCardByNumber numbers;
        pxCardGroups members;
        pxCardGroupName groups;
        groups.Create();
        // These three tables take thousands of rows, so their inserts run between BeginChanges and
        // EndChanges. The groups table gets a single row and is written outside that bracket.
        for (_pxClass *t : std::initializer_list<_pxClass *>{&cards, &numbers, &members}) {
            t->Create();
            t->BeginChanges();
        }
        for (int i = 0; i < kCards; ++i) {
            insertBenchCard(cards, numbers, i);
            // Every fifth card joins the group: i = 0, 5, ..., 49995 gives the numbers 1, 6, ...,
            // 49996, which is 10,000 rows. NewMembers depends on this step, so change the two
            // together.
            if (i % 5 == 0) {
                pxCardGroupsRecord member;
                member.SetText("Name", "Big");
                member.SetText("Number", std::to_string(i + 1));
                members.Insert(member);
            }
        }
        for (_pxClass *t : std::initializer_list<_pxClass *>{&cards, &numbers, &members})
            t->EndChanges();
        pxCardGroupNameRecord group;
        group.SetText("Name", "Big");
        group.SetText("CGHash", "1");
        groups.Insert(group);
    }
};

Site &TheSite() { return benchsupport::keptForRun<Site>(); }

void CardGroupEditReady_ours(benchmark::State &state) {
    TheSite();
    pxCard cards;
    pxCardGroups members;
    pxCardGroupName groups;
    pxAGCG links;
    CardGroupTables tables{cards, members, groups, links};
    pxCardGroupNameRecord record;
    record.SetText("Name", "Big");
    // The group record is found once, ahead of the loop, so the lookup is not part of the measured
    // time.
    groups.Find(record);
    int shown = 0;
    for (auto _ : state) {
        std::string name = "Big";
        // Each pass has an editor of its own, so building and closing it are timed along with the
        // filling of its lists.
        CardGroupEdit editor(nullptr, EditDialog::ModeEdit, name, record, tables);
        editor.create();
        // The timer handler is called directly, since no event loop runs here to deliver a timer
        // event. The counts are read before the window is closed.
        editor.EvTimer();
        shown = editor.AvailableList()->GetCount() + editor.MembersList()->GetCount();
        editor.closeWindow(2);
    }
    state.counters["rows"] = shown;
}

// Resets the statement first, so one prepared SELECT can be run again on each pass. The text
// SQLite returns is valid only until the next step, so it is copied into a string at once. Sorting
// compares bytes: for equal names, number "10" comes before "9".
std::vector<std::string> Strings(sqlite3_stmt *select) {
    std::vector<std::string> rows;
    sqlite3_reset(select);
    while (sqlite3_step(select) == SQLITE_ROW)
        rows.push_back(std::string(reinterpret_cast<const char *>(sqlite3_column_text(select, 0))) + "\t" +
                       reinterpret_cast<const char *>(sqlite3_column_text(select, 1)));
    std::sort(rows.begin(), rows.end());
    return rows;
}

void CardGroupEditReady_baseline(benchmark::State &state) {
    TheSite();
    sqlite3 *numbers = nullptr, *members = nullptr;
    sqlite3_open_v2(pxCardByNumber().FullPath().c_str(), &numbers, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_open_v2(pxCardGroups().FullPath().c_str(), &members, SQLITE_OPEN_READONLY, nullptr);
    const std::string card = pxCard().FullPath();
    // The member rows hold only card numbers, and the names are in another file. Attaching that
    // file to this connection lets one SELECT join the two.
    sqlite3_exec(members, ("ATTACH '" + card + "' AS card").c_str(), nullptr, nullptr, nullptr);
    sqlite3_stmt *all = nullptr, *group = nullptr;
    sqlite3_prepare_v2(numbers, "SELECT c3, c2 FROM rows", -1, &all, nullptr);
    sqlite3_prepare_v2(members, "SELECT c.c2, m.c2 FROM main.rows m JOIN card.rows c ON c.c1 = m.c2 WHERE m.c1 = 'Big'",
                       -1, &group, nullptr);
    std::size_t shown = 0;
    for (auto _ : state) {
        const std::vector<std::string> a = Strings(all), m = Strings(group);
        shown = a.size() + m.size();
        benchmark::DoNotOptimize(shown);
    }
    state.counters["rows"] = static_cast<double>(shown);
    // Statements go before their connections, because sqlite3_close refuses to close a connection
    // that still has unfinalized ones.
    sqlite3_finalize(all);
    sqlite3_finalize(group);
    sqlite3_close(numbers);
    sqlite3_close(members);
}

// Gives 2, 7, ..., 49997: existing card numbers that never meet the members of "Big", which are 1,
// 6, 11 and so on.
std::vector<std::string> NewMembers() {
    std::vector<std::string> cards;
    for (int i = 0; i < kMembers; ++i)
        cards.push_back(std::to_string(i * 5 + 2));
    return cards;
}

void CardGroupAddMembers_ours(benchmark::State &state) {
    TheSite();
    pxCardGroups members;
    const std::vector<std::string> cards = NewMembers();
    int n = 0;
    for (auto _ : state) {
        const std::string group = "Added " + std::to_string(++n);
        const MemberRowsResult written = WriteMemberRows(members, group, cards, true, nullptr);
        benchmark::DoNotOptimize(written.done.GetItemsInContainer());
    }
}

void CardGroupAddMembers_baseline(benchmark::State &state) {
    const std::filesystem::path dir = makeBenchSite();
    sqlite3 *db = nullptr;
    sqlite3_open((dir / "plain.db").c_str(), &db);
    sqlite3_exec(db, "CREATE TABLE rows (c1 TEXT, c2 TEXT, c3 TEXT, PRIMARY KEY (c1, c2, c3))", nullptr, nullptr,
                 nullptr);
    sqlite3_stmt *insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO rows VALUES (?, ?, '')", -1, &insert, nullptr);
    const std::vector<std::string> cards = NewMembers();
    int n = 0;
    for (auto _ : state) {
        // The table's key covers all its columns and c3 is always empty, so the same cards can be
        // inserted again only under another group name.
        const std::string group = "Added " + std::to_string(++n);
        // One transaction holds the whole pass; without it SQLite would commit each of the 10,000
        // rows separately.
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        for (const std::string &card : cards) {
            // A statement that has been stepped must be reset before new values can be bound to
            // it.
            sqlite3_reset(insert);
            sqlite3_bind_text(insert, 1, group.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(insert, 2, card.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_step(insert);
        }
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    }
    sqlite3_finalize(insert);
    sqlite3_close(db);
    std::filesystem::remove_all(dir);
}

} // namespace

BENCHMARK(CardGroupEditReady_ours)->Name("CardGroupEditReady/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(CardGroupEditReady_baseline)->Name("CardGroupEditReady/baseline")->Unit(benchmark::kMillisecond);
BENCHMARK(CardGroupAddMembers_ours)->Name("CardGroupAddMembers/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(CardGroupAddMembers_baseline)->Name("CardGroupAddMembers/baseline")->Unit(benchmark::kMillisecond);
