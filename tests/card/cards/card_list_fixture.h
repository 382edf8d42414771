#pragma once
// The card program's windows with an operator logged on, over a site of table files or of the
// SQL server, and cards written as the card editor writes them (card row and both index rows).
#include "card/cards/token_dialog.h"
#include "dbshell/cards/card_duplicate_dialog.h"
#include "dbshell/cards/card_number.h"
#include "dbshell/cards/search_dialog.h"
#include "tests/card/shell/card_window_fixture.h"
#include "tests/support/slot_commands.h"

#include <QLabel>
#include <QTest>
#include <memory>

namespace orvessa::test {

class CardListTest : public CardWindowTest, public ::testing::WithParamInterface<bool> {
protected:
    // 0x20 is the cards edit right; 0x01 lets the Cards menu open.
    static constexpr std::uint32_t kClerk = 0x21, kViewer = 0x01;

    bool onSqlServer() const override { return GetParam(); }
    void SetUp() override {
        CardWindowTest::SetUp();
        if (IsSkipped())
            return;
        addOperators({{"CLERK", kClerk}, {"VIEWER", kViewer}});
    }
    void TearDown() override {
        list_.reset();
        cards_.reset();
        CardWindowTest::TearDown();
    }

    static void addCard(const std::string &number, const std::string &name) {
        pxCardRecord row;
        row.SetText("Number", number);
        row.SetText("Name", name);
        row.SetText("Status", "A");
        row.SetText("Master", "Y");
        ASSERT_TRUE(pxCard().Insert(row)) << number;
        ASSERT_TRUE(InsertCardIndexRows(number, name)) << number;
    }

    // Door1 (hash number 5, APM A1 of network N1) and access group G (hash 3) opening it always.
    static void addGroupOnDoor() {
        pxPointRecord door;
        door.SetText("Name", "Door1");
        door.SetText("Network", "N1");
        door.SetText("APM", "A1");
        door.SetText("Address", "20");
        door.SetText("Type", "Access");
        door.SetText("Hash Number", "5");
        ASSERT_TRUE(pxPoint().Insert(door));
        pxAccessGroupRecord group;
        group.SetText("Name", "G");
        group.SetText("AGHash", "3");
        ASSERT_TRUE(pxAccessGroup().Insert(group));
        pxAccessScheduleRecord schedule;
        schedule.SetText("Access Group", "G");
        schedule.SetText("Door", "Door1");
        schedule.SetText("Hash Number", "5");
        schedule.SetText("Time Schedule", "Always");
        schedule.SetText("Type", "Access");
        ASSERT_TRUE(pxAccessSchedule().Insert(schedule));
    }

    // What the queue timer sent to the I/O server's mailslot: the first commands, and any that
    // follow within 600 ms.
    static std::vector<std::string> sentCommands(ipc::MailslotReader &server) {
        std::vector<std::string> sent;
        auto take = [&] {
            for (const std::string &c : commandsIn(server))
                sent.push_back(c);
            return !sent.empty();
        };
        EXPECT_TRUE(QTest::qWaitFor(take, 5000));
        QTest::qWait(600);
        take();
        return sent;
    }

    // Many cards in one write run per table.
    static void addCards(const std::vector<std::pair<std::string, std::string>> &numbersAndNames) {
        pxCard cards;
        pxCardByNumber numbers;
        pxCardByName names;
        // On the SQL server one run holds every change of the program's connection.
        std::vector<_pxClass *> runs{&cards};
        if (!UsingSql)
            runs.insert(runs.end(), {&numbers, &names});
        for (_pxClass *t : runs)
            ASSERT_TRUE(t->BeginChanges());
        for (const auto &[number, name] : numbersAndNames) {
            pxCardRecord row;
            row.SetText("Number", number);
            row.SetText("Name", name);
            ASSERT_TRUE(cards.Insert(row)) << number;
            pxCardByNumberRecord byNumber;
            byNumber.SetNumber("IntNumber", CardIntNumber(number));
            byNumber.SetText("Number", number);
            byNumber.SetText("Name", name);
            ASSERT_TRUE(numbers.Insert(byNumber)) << number;
            pxCardByNameRecord byName;
            byName.SetText("Name", name);
            byName.SetText("Number", number);
            ASSERT_TRUE(names.Insert(byName)) << number;
        }
        for (_pxClass *t : runs)
            ASSERT_TRUE(t->EndChanges());
    }

    // The list shown modeless, its load done.
    TokenDialog &openList(const std::string &user = "CLERK") {
        startLoggedOn(user);
        cards_ = std::make_unique<pxCard>();
        list_ = std::make_unique<TokenDialog>(&window(), *cards_);
        list_->create();
        waitForLoad();
        return *list_;
    }
    // Until the load asked for has run: on a loaded machine its timer may fire well after its
    // period, and before it fires the list is not loading either.
    void waitForLoad() {
        EXPECT_TRUE(QTest::qWaitFor([this] { return !list_->IsLoadPending() && !list_->IsLoading(); }, 20000));
    }
    std::vector<std::string> rows() const {
        std::vector<std::string> out;
        for (int i = 0; i < list_->List()->GetCount(); ++i)
            out.push_back(list_->List()->GetString(i).toStdString());
        return out;
    }
    std::string countText() const {
        return list_->control<QLabel>(TokenDialog::CountId)->text().toStdString();
    }
    template <typename Table, typename Row> static int rowsWhere(int field, const std::string &value) {
        Table table;
        StringList values;
        table.GetFieldValuesWhere(values, field, {{field, value}});
        return static_cast<int>(values.GetItemsInContainer());
    }

    std::unique_ptr<pxCard> cards_;
    std::unique_ptr<TokenDialog> list_;
};

} // namespace orvessa::test
