// The queued-command preview over a "schduler" table written as the I/O server writes it: the
// line of each row, and Remove deleting exactly the rows chosen.
#include "client/commands/preview_dialog.h"
#include "tests/client/commands/command_fixture.h"
#include "tests/support/pg_shared.h"
#include "tests/support/temp_site.h"

#include <QScrollBar>

namespace orvessa::test {
namespace {

using namespace client;

// Holds the fields the tests vary; queueRow() gives the rest fixed or derived values. The two
// defaults suit a plain command, while the card commands put their card or group in stringParam.
struct Queued {
    std::int64_t time;
    int code;
    std::string address;
    std::string stringParam = "OP1";
    std::string priority = "1";
};

pxSchedulerRecord queueRow(const Queued &q) {
    pxSchedulerRecord row;
    row.SetText("Execute Time", std::to_string(q.time));
    row.SetText("Priority", q.priority);
    // The network is what stands before the first '@'. A group's address has none: find() then
    // gives npos and substr() the whole text, so "GroupA" is its own network.
    row.SetText("Network", q.address.substr(0, q.address.find('@')));
    row.SetText("Command Code", std::to_string(q.code));
    row.SetText("Address", q.address);
    row.SetText("Long Param", "0");
    row.SetText("String Param", q.stringParam);
    row.SetText("Latency", "0");
    row.SetText("Time In Queue", std::to_string(q.time - 60));
    row.SetText("Retry Count", "0");
    return row;
}

// 18 December 2026 at the given time, in the suite's seconds.
std::int64_t at(int hour, int minute, int day = 18) {
    // The month counts from 0, so 11 is December, as the "12/18/26" in the expected lines shows.
    return timedate(hour, minute, 11, day, 2026).GetSeconds();
}

TEST(QueuedCommandLine, EachRowReadsAsTimeActionAndTarget) {
    struct Case {
        int code;
        const char *param;
        const char *line;
    };
    // A code with 0x2000 in it reads as "GROUP->" and the action of what is left: 8199 is 0x2007,
    // and 0x2005 leaves 5, which alone reads "Access". Codes 65 to 68 take the string parameter
    // into the line, the others leave it out. Codes without a name, with or without 0x2000, read
    // "Unknown".
    const Case cases[] = {
        {8199, "OP1", "09:30 12/18/26  [GROUP->Pulse] To->GroupA"},
        {0x2005, "OP1", "09:30 12/18/26  [GROUP->Access] To->GroupA"},
        {65, "1234", "09:30 12/18/26  [Add Card 1234] To->GroupA"},
        {66, "77", "09:30 12/18/26  [Readd Card 77] To->GroupA"},
        {67, "Staff", "09:30 12/18/26  [Add CardGroup Staff] To->GroupA"},
        {68, "Staff", "09:30 12/18/26  [Readd CardGroup Staff] To->GroupA"},
        {5, "OP1", "09:30 12/18/26  [Access] To->GroupA"},
        {10, "OP1", "09:30 12/18/26  [LatchOn] To->GroupA"},
        {48, "OP1", "09:30 12/18/26  [Apm Initialize] To->GroupA"},
        {76, "OP1", "09:30 12/18/26  [Shunt Off] To->GroupA"},
        {4, "OP1", "09:30 12/18/26  [Unknown] To->GroupA"},
        {77, "OP1", "09:30 12/18/26  [Unknown] To->GroupA"},
        {0x2000 | 99, "OP1", "09:30 12/18/26  [GROUP->Unknown] To->GroupA"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(QueuedCommandLine(queueRow({at(9, 30), c.code, "GroupA", c.param})), c.line) << c.code;
}

// The tests and the dialog work on the same table object: rows go in before open(), and left()
// then reads back what the dialog has kept.
class Preview : public CommandDialogTest {
protected:
    void add(const Queued &q) {
        pxSchedulerRecord row = queueRow(q);
        ASSERT_TRUE(queue.Insert(row)) << q.address;
    }
    std::unique_ptr<PreviewDialog> open() {
        auto d = std::make_unique<PreviewDialog>(nullptr, queue, link());
        d->create();
        return d;
    }
    static std::vector<std::string> lines(PreviewDialog &d) {
        std::vector<std::string> out;
        for (int i = 0; i < d.List()->GetCount(); ++i)
            out.push_back(d.List()->GetString(i).toStdString());
        return out;
    }
    // The rows left in the queue: address, code and priority.
    std::vector<std::string> left() {
        // A record with no field set selects all rows. SelectEnd() closes the selection before the
        // table is used again, and the sort makes the result independent of the order in which the
        // table gives its rows.
        std::vector<std::string> rows;
        pxSchedulerRecord row;
        for (bool found = queue.SelectWhere(row); found; found = queue.SelectNext(row))
            rows.push_back(std::string(row.Text("Address")) + " " + row.Text("Command Code") + " p" +
                           row.Text("Priority"));
        queue.SelectEnd();
        std::sort(rows.begin(), rows.end());
        return rows;
    }
    // Goes through the selection model, where Select adds a line to those already chosen; that is
    // how {1, 3} becomes one selection with a gap.
    static void select(PreviewDialog &d, std::initializer_list<int> lines) {
        for (int line : lines)
            d.List()->selectionModel()->select(d.List()->Lines().index(line), QItemSelectionModel::Select);
    }

    pxScheduler queue;
};

TEST_F(Preview, AnEmptyQueueGivesAnEmptyListAndNoRemove) {
    auto d = open();
    EXPECT_EQ(d->windowTitle().toStdString(), "Preview Queued Commands");
    EXPECT_EQ(d->List()->GetCount(), 0);
    EXPECT_FALSE(enabled(*d, RemoveQueuedId));
    d->CmRemove();
    EXPECT_EQ(left(), std::vector<std::string>{});
}

// Kept as it always was: the list sorts by its text, so the time of day comes before the date.
TEST_F(Preview, TheListSortsByItsTextAndRemovingEitherLineDeletesExactlyTheRowShown) {
    add({at(9, 0), 5, "Plant@APM1@Door1"});
    add({at(8, 0, 19), 3, "Plant@APM1@Door1"});
    auto d = open();
    EXPECT_EQ(lines(*d), (std::vector<std::string>{"08:00 12/19/26  [Secure] To->Plant@APM1@Door1",
                                                   "09:00 12/18/26  [Access] To->Plant@APM1@Door1"}));
    EXPECT_FALSE(enabled(*d, RemoveQueuedId)) << "nothing chosen yet";
    select(*d, {0});
    EXPECT_TRUE(enabled(*d, RemoveQueuedId));
    press(*d, RemoveQueuedId);
    EXPECT_EQ(left(), std::vector<std::string>{"Plant@APM1@Door1 5 p1"}) << "tomorrow's secure went";
    EXPECT_EQ(lines(*d), std::vector<std::string>{"09:00 12/18/26  [Access] To->Plant@APM1@Door1"});
    EXPECT_FALSE(enabled(*d, RemoveQueuedId)) << "the refill chose nothing";
}

TEST_F(Preview, RemovingASelectionDeletesThoseRowsAlsoWhenTwoDifferOnlyInAFieldNotShown) {
    add({at(9, 0), 5, "Plant@APM1@Door1", "OP1", "1"});
    add({at(9, 0), 5, "Plant@APM1@Door1", "OP1", "2"}); // the same line
    add({at(9, 5), 0x2007, "GroupA"});
    add({at(9, 10), 65, "Plant@APM1@Door1", "1234"});
    auto d = open();
    ASSERT_EQ(d->List()->GetCount(), 4);
    EXPECT_EQ(d->List()->GetString(0), d->List()->GetString(1));
    // Which of the two equal lines holds which priority is not fixed, so the test asks RowOf()
    // before removing and works out the survivor from the answer.
    const std::string hidden = d->RowOf(1).Text("Priority");
    select(*d, {1, 3});
    press(*d, RemoveQueuedId);
    const std::string kept = hidden == "1" ? "2" : "1";
    EXPECT_EQ(left(), (std::vector<std::string>{"GroupA 8199 p1", "Plant@APM1@Door1 5 p" + kept}));
    EXPECT_EQ(lines(*d), (std::vector<std::string>{"09:00 12/18/26  [Access] To->Plant@APM1@Door1",
                                                   "09:05 12/18/26  [GROUP->Pulse] To->GroupA"}));

    d->OnListNotify(PreviewDialog::DoubleClickCode);
    EXPECT_EQ(left().size(), 2u) << "a double click with nothing chosen removes nothing";
    select(*d, {1});
    d->OnListNotify(PreviewDialog::DoubleClickCode);
    EXPECT_EQ(left(), std::vector<std::string>{"Plant@APM1@Door1 5 p" + kept}) << "a double click removes";
}

// The I/O server runs a due row (and deletes it) while the preview shows it.
TEST_F(Preview, ARowTheServerRanMeanwhileIsGoneAfterRemoveWithoutABox) {
    add({at(9, 0), 5, "Plant@APM1@Door1"});
    add({at(9, 5), 3, "Plant@APM1@Door1"});
    auto d = open();
    pxSchedulerRecord ran = d->RowOf(0);
    ASSERT_TRUE(pxScheduler().Delete(ran));
    ui::BoxRecorder boxes;
    select(*d, {0, 1});
    // Both lines are chosen: the row that is gone must not keep the second from being deleted.
    press(*d, RemoveQueuedId);
    EXPECT_EQ(left(), std::vector<std::string>{});
    EXPECT_EQ(d->List()->GetCount(), 0);
    // front() is evaluated only when the check fails, and then there is a box to read.
    EXPECT_TRUE(boxes.boxes.empty()) << boxes.boxes.front().caption << ": " << boxes.boxes.front().text;
}

TEST_F(Preview, WithoutTheRightNothingIsRemoved) {
    add({at(9, 0), 5, "Plant@APM1@Door1"});
    mask = 0x0004;
    auto d = open();
    select(*d, {0});
    EXPECT_FALSE(enabled(*d, RemoveQueuedId));
    d->OnListNotify(PreviewDialog::DoubleClickCode);
    d->CmRemove();
    EXPECT_EQ(left().size(), 1u);
}

TEST_F(Preview, ALineLongerThanTheListScrollsSidewaysToItsEnd) {
    const std::string address = "Plant@" + std::string(30, 'A') + "@" + std::string(30, 'W');
    add({at(9, 0), 5, "Plant@APM1@Door1"});
    add({at(9, 1), 5, address});
    add({at(9, 2), 5, "Plant@APM1@Door2"}); // the list measures one line for all: not the longest
    auto d = open();
    ui::ListBox &list = *d->List();
    const QString longest = QString::fromStdString("09:01 12/18/26  [Access] To->" + address);
    const int width = list.fontMetrics().horizontalAdvance(longest);
    EXPECT_EQ(list.GetHorizontalExtent(), width + 5);
    // Forces the layout now, as the scroll bar's range and the item rectangle read below depend on
    // it.
    list.doItemsLayout();
    ASSERT_GT(width, list.viewport()->width()) << "the line must not fit";
    // The bar's maximum plus the visible width is the furthest point that can be brought into
    // view.
    EXPECT_GE(list.horizontalScrollBar()->maximum() + list.viewport()->width(), width);
    EXPECT_GE(list.visualRect(list.Lines().index(1)).width(), width) << "the longest line is not cut short";
}

// The same queue on the SQL server: the rows are deleted there by their whole key as well.
class PreviewOnTheSqlServer : public ::testing::Test {
protected:
    void SetUp() override {
        // GTEST_SKIP leaves SetUp and the test body is not run, but TearDown still is; queue and
        // manager are then null, and resetting them does nothing.
        if (!sharedCluster().running())
            GTEST_SKIP() << "no PostgreSQL server here: " << sharedCluster().failure();
        emptySqlDatabase();
        std::filesystem::create_directories(site.root() / "data");
        site.writeIni("[Commander]\nDataBaseDir=" + (site.root() / "data").string() + "\n" + sqlIniSection());
        UsingSql = true;
        manager = std::make_unique<pxManager>("Commander");
        queue = std::make_unique<pxScheduler>();
        ASSERT_TRUE(queue->Create());
    }
    void TearDown() override {
        // The queue goes before the manager, the reverse of SetUp. The connections and the flag
        // are global and would otherwise carry over into later tests.
        queue.reset();
        manager.reset();
        pxSqlConnections() = pxConnections{};
        UsingSql = false;
    }

    TempSite site;
    std::unique_ptr<pxManager> manager;
    std::unique_ptr<pxScheduler> queue;
};

TEST_F(PreviewOnTheSqlServer, RemovingOneOfTwoRowsThatDifferOnlyInAFieldNotShownDeletesThatOne) {
    for (const char *priority : {"1", "2"}) {
        pxSchedulerRecord row = queueRow({at(9, 0), 5, "Plant@APM1@Door1", "OP1", priority});
        ASSERT_TRUE(queue->Insert(row));
    }
    // The third member of the link gives the operator's mask; 0x0008 alone is enough to remove.
    PreviewDialog d(nullptr, *queue, {nullptr, {}, [] { return 0x0008; }});
    d.create();
    ASSERT_EQ(d.List()->GetCount(), 2);
    const std::string removed = d.RowOf(0).Text("Priority");
    d.List()->selectionModel()->select(d.List()->Lines().index(0), QItemSelectionModel::Select);
    d.CmRemove();
    ASSERT_EQ(d.List()->GetCount(), 1);
    EXPECT_NE(d.RowOf(0).Text("Priority"), removed);
    EXPECT_EQ(queue->RecordCount(), 1);
}

} // namespace
} // namespace orvessa::test
