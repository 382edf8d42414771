// The card list (command 106): its load over "cardnum" while the dialog is on screen, the
// search fields and the list format, the table check, delete and duplicate over real tables.
#include "tests/card/cards/card_list_fixture.h"

#include "dbshell/dialogs/edit_dialog.h"
#include "common/pxtables/badge.h"
#include "platform/dbengine/dbengine.h"
#include "platform/ini/ini.h"
#include "platform/ui/test_hooks.h"
#include "platform/ui/window.h"
#include "card/cards/card_list_resources.h"
#include "tables/card_lists.h"
#include "tables/door_cards.h"
#include "tests/support/refused_table.h"
#include "tests/support/slot_commands.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <algorithm>
#include <filesystem>

using namespace orvessa;
using namespace orvessa::test;

// Loads 1200 cards while a timer watches from inside the load, then checks the finished list. The
// names make six groups of 200: odd numbers get "holder", even ones "Holder", followed by the
// number modulo 3.
TEST_P(CardListTest, LoadsEveryCardCountingAsItGoes) {
    std::vector<std::pair<std::string, std::string>> many;
    for (int i = 1; i <= 1200; ++i)
        many.emplace_back(std::to_string(i), (i % 2 ? "holder " : "Holder ") + std::to_string(i % 3));
    addCards(many);
    startLoggedOn("CLERK");
    cards_ = std::make_unique<pxCard>();
    list_ = std::make_unique<TokenDialog>(&window(), *cards_);

    // Sampled whenever the load lets messages through.
    std::vector<std::string> counts;
    // Starts true and turns false for good at the first sample that finds Delete disabled. If no
    // sample is taken during the load it stays true, and the expectation below fails.
    bool deleteEnabled = true;
    QTimer sampler;
    sampler.setInterval(0);
    // With an interval of 0 the timer fires whenever events are processed, so its samples fall in
    // the pauses the load makes.
    QObject::connect(&sampler, &QTimer::timeout, [&] {
        // Samples before and after the load are dropped; otherwise the final "1200" could end up
        // among the counts.
        if (!list_->IsLoading())
            return;
        const std::string text = countText();
        // The same text may be sampled many times in a row; only a change is recorded.
        if (counts.empty() || counts.back() != text)
            counts.push_back(text);
        auto *del = list_->control<QAbstractButton>(ExamDialog::DeleteId);
        deleteEnabled = deleteEnabled && del->isEnabled();
        QTest::mouseClick(del, Qt::LeftButton);  // refused while the walk goes on
    });
    // The sampler runs and the box recorder exists before the dialog is created, so nothing the
    // load shows can slip past them.
    sampler.start();
    ui::BoxRecorder boxes;
    list_->create();
    waitForLoad();
    sampler.stop();
    // Of 1200 cards the count is shown at 500 and at 1000. The last 200 do not fill another step,
    // so 1200 appears only once the load is over.
    EXPECT_EQ(counts, (std::vector<std::string>{"500", "1000"}));
    EXPECT_FALSE(deleteEnabled) << "Delete during the load";
    EXPECT_TRUE(boxes.boxes.empty()) << "no delete question during the load";
    EXPECT_EQ(countText(), "1200");
    EXPECT_TRUE(list_->List()->updatesEnabled()) << "the list paints again once loaded";
    EXPECT_EQ(list_->windowTitle(), "Cards");
    const auto all = rows();
    // Asserted, not just expected, because the checks below index into the rows.
    ASSERT_EQ(all.size(), 1200u);
    // Name order, lower case before upper case among equal names; numbers in the order read.
    EXPECT_EQ(all.front(), "holder 0\t3");
    // The 200 rows of "holder 0" (3, 9, 15 and so on) take indexes 0 to 199, so index 200 is the
    // first "Holder 0", number 6. The last row is the highest even number up to 1200 that leaves 2
    // when divided by 3: 1196.
    EXPECT_EQ(all[200], "Holder 0\t6");
    EXPECT_EQ(all.back(), "Holder 2\t1196");
    EXPECT_EQ(list_->List()->GetSelIndex(), 0);
    EXPECT_TRUE(list_->control<QAbstractButton>(ExamDialog::DeleteId)->isEnabled());
}

// Closes the list from within its own load. The 1500 cards are enough for the walk to pause and
// process events before it reaches the end, which is when the close can get in.
TEST_P(CardListTest, ACloseDuringTheLoadStopsTheWalk) {
    std::vector<std::pair<std::string, std::string>> many;
    for (int i = 1; i <= 1500; ++i)
        many.emplace_back(std::to_string(i), "Holder");
    addCards(many);
    startLoggedOn("CLERK");
    cards_ = std::make_unique<pxCard>();
    list_ = std::make_unique<TokenDialog>(&window(), *cards_);
    QTimer closer;
    closer.setInterval(0);
    QObject::connect(&closer, &QTimer::timeout, [&] {
        // Closing waits until the load is really running; a close before that would test an
        // ordinary close. The timer then stops itself so that close is called once.
        if (list_->IsLoading()) {
            list_->close();
            closer.stop();
        }
    });
    closer.start();
    list_->create();
    // Waits for the walk to end as well, because the dialog finishes closing only after it.
    waitForLoad();
    EXPECT_FALSE(list_->isRunning()) << "closed once the walk stopped";
    EXPECT_EQ(list_->closeCode(), ui::IdCancel);
    EXPECT_LT(list_->List()->GetCount(), 1500) << "the walk stopped early";
    EXPECT_TRUE(list_->List()->updatesEnabled()) << "the list paints again after a stopped walk";
}

TEST_P(CardListTest, SearchFieldsNarrowTheListAndNameItsCaption) {
    for (const auto &[number, name] : std::vector<std::pair<std::string, std::string>>{
             {"150", "Alpha"}, {"160", "Bravo"}, {"250", "Alpine"}, {"120", "Delta"}, {"170", "alfa"}})
        addCard(number, name);
    // The three tests are combined. Bravo and Delta fail the pattern A*, Alpine fails on number
    // 250, and alfa passes the number range but fails the pattern, which is case-sensitive. That
    // leaves Alpha with 150.
    writeIni("[Card]\nUse Search=Y\nList Name=A*\nList Name Range=A-C\nList Number Range=100-200\nList Format=1\n");
    TokenDialog &list = openList();
    EXPECT_EQ(list.windowTitle(), "Cards  [ Name : A*    Name Range: A-C    Card Range : 100-200 ]");
    EXPECT_EQ(rows(), (std::vector<std::string>{"Alpha\t150"}));
    EXPECT_TRUE(list.control<QAbstractButton>(TokenDialog::SearchFieldsId)->isEnabled());

    // The box switched off: everything, sorted by name; Escape keeps the key as it was.
    list.control<QCheckBox>(TokenDialog::UseSearchId)->click();
    // The click asks for a new load, which runs from a timer, so the rows are not there yet when
    // click returns.
    waitForLoad();
    // The order ignores case: "alfa" comes first because f sorts before p. In byte order it would
    // be last.
    EXPECT_EQ(rows(), (std::vector<std::string>{"alfa\t170", "Alpha\t150", "Alpine\t250", "Bravo\t160", "Delta\t120"}));
    EXPECT_EQ(list.windowTitle(), "Cards");
    EXPECT_FALSE(list.control<QAbstractButton>(TokenDialog::SearchFieldsId)->isEnabled());
    QTest::keyClick(&list, Qt::Key_Escape);
    EXPECT_FALSE(list.isRunning());
    EXPECT_EQ(ini::profileString("Card", "Use Search", "?"), "Y") << "Escape";
    // openList logs on again and replaces list_, so the first dialog goes before the running
    // session is stopped.
    list_.reset();
    stop();

    // "y" counts as off; OK writes the box's state.
    writeIni("[Card]\nUse Search=y\nList Format=2\n");
    TokenDialog &again = openList();
    EXPECT_FALSE(again.control<QCheckBox>(TokenDialog::UseSearchId)->isChecked()) << "\"y\"";
    ASSERT_EQ(rows().size(), 5u);
    // By number the order is 120, 150, 160, 170, 250, so Delta, last by name, now leads.
    EXPECT_EQ(rows().front(), "Delta\t120") << "format 2 sorts by number";
    // The key still holds "y" here, so reading back "Y" shows that OK wrote it and that it is not
    // a leftover.
    again.control<QCheckBox>(TokenDialog::UseSearchId)->setChecked(true);
    again.notify(ui::IdOk, ui::Notify::Clicked);
    EXPECT_EQ(ini::profileString("Card", "Use Search", "?"), "Y");
}

// A card range reads the rows of its numbers only; which cards it lists stays the search's
// test of each number: both bounds included, leading zeros, open ends, and two 20-digit
// numbers whose values are one and the same double.
TEST_P(CardListTest, ACardRangeListsTheCardsOfItsNumbers) {
    for (const auto &[number, name] : std::vector<std::pair<std::string, std::string>>{
             {"99", "Ed"}, {"100", "Ann"}, {"0150", "Bo"}, {"200", "Cy"}, {"201", "Di"},
             {"12345678901234567890", "Big"}, {"12345678901234567891", "Bigger"}})
        addCard(number, name);
    // Rows are expected in name order, as List Format=1 gives them. A single "150" is a range of
    // one and is met by "0150", since leading zeros do not change the value. A reversed range such
    // as 300-250 lists nothing. The range starting at the number ending in 891 must leave out the
    // one ending in 890, which a comparison as doubles could not do.
    const struct {
        const char *range;
        std::vector<std::string> rows;
    } cases[] = {
        {"100-200", {"Ann\t100", "Bo\t0150", "Cy\t200"}},
        {"150", {"Bo\t0150"}},
        {"0150-0150", {"Bo\t0150"}},
        {"-100", {"Ann\t100", "Ed\t99"}},
        {"201-", {"Big\t12345678901234567890", "Bigger\t12345678901234567891", "Di\t201"}},
        {"12345678901234567891-", {"Bigger\t12345678901234567891"}},
        {"12345678901234567890", {"Big\t12345678901234567890"}},
        {"300-250", {}},
    };
    for (const auto &c : cases) {
        // The fields are written before the program starts and the list opens, so each case gets
        // its own session.
        writeIni(std::string("[Card]\nUse Search=Y\nList Number Range=") + c.range + "\nList Format=1\n");
        openList();
        // The load's timer may fire late on a loaded machine: its caption is the load's last step.
        EXPECT_TRUE(QTest::qWaitFor([this] { return list_->windowTitle().contains("Card Range"); }, 20000)) << c.range;
        EXPECT_EQ(rows(), c.rows) << c.range;
        // The dialog goes before its session, and both go before the next case rewrites the
        // settings.
        list_.reset();
        stop();
    }
}

// The table tests the name pattern as it reads the rows; which cards are listed stays the
// search's test of each row: LIKE's and GLOB's own characters are themselves, a pattern
// without a closing star is the whole name, and a name with a tab in it is tested by its text
// before the tab, as its row is.
TEST_P(CardListTest, ANamePatternListsWhatTheSearchMatches) {
    // The names hold characters that mean something to a database pattern (% _ [ ]), a quote, a
    // backslash and a tab, along with plain names that would be listed by mistake if those
    // characters were taken as wildcards.
    for (const auto &[number, name] : std::vector<std::pair<std::string, std::string>>{
             {"150", "Alpha"}, {"151", "alpha"}, {"152", "Al%pha"}, {"153", "A_b"}, {"154", "Axb"}, {"155", "A[b]"},
             {"156", "Smith"}, {"157", "Smithers"}, {"158", "Ab\tcd"}, {"159", "O'Hare \\"}})
        addCard(number, name);
    // "A_b" must not list Axb, while "A?b" lists both, as ? stands for one character. "A%" lists
    // nothing: % is a plain character and no name is exactly that. With "A*" and 150-153, number
    // 151 drops out on its lower-case name and 155 on its number. "<all>" lets each name through
    // and leaves the choice to the range.
    const struct {
        const char *pattern, *range;
        std::vector<std::string> rows; // in byte order
    } cases[] = {
        {"A*", "", {"A[b]\t155", "A_b\t153", "Ab\tcd\t158", "Al%pha\t152", "Alpha\t150", "Axb\t154"}},
        {"A?b", "", {"A_b\t153", "Axb\t154"}},
        {"A[b]", "", {"A[b]\t155"}},
        {"Al%pha", "", {"Al%pha\t152"}},
        {"A%", "", {}},
        {"A_b", "", {"A_b\t153"}},
        {"Smith", "", {"Smith\t156"}},
        {"Ab", "", {"Ab\tcd\t158"}},
        {"*\\", "", {"O'Hare \\\t159"}},
        {"O'*", "", {"O'Hare \\\t159"}},
        {"alpha", "150-151", {"alpha\t151"}},
        {"A*", "150-153", {"A_b\t153", "Al%pha\t152", "Alpha\t150"}},
        {"<none>", "", {}},
        {"<all>", "156-157", {"Smith\t156", "Smithers\t157"}},
    };
    for (const auto &c : cases) {
        writeIni(std::string("[Card]\nUse Search=Y\nList Name=") + c.pattern + "\nList Number Range=" + c.range +
                 "\nList Format=1\n");
        openList();
        // Without a search the caption is plain "Cards", so the word "Name" in it shows that the
        // load with this pattern has finished.
        EXPECT_TRUE(QTest::qWaitFor([this] { return list_->windowTitle().contains("Name"); }, 20000)) << c.pattern;
        // The list sorts without regard to case, the expected rows are in byte order. Sorting a
        // copy here keeps the list's order out of this test.
        auto listed = rows();
        std::sort(listed.begin(), listed.end());
        EXPECT_EQ(listed, c.rows) << c.pattern << " " << c.range;
        list_.reset();
        stop();
    }
}

// Changes the search from the list's own button: the dialog's OK must store the fields and load
// the list again with them.
TEST_P(CardListTest, SearchDialogChangesTheFields) {
    for (const auto &[number, name] : std::vector<std::pair<std::string, std::string>>{
             {"9", "Zed"}, {"10", "Adam"}, {"11", "Beth"}})
        addCard(number, name);
    writeIni("[Card]\nUse Search=Y\n");
    TokenDialog &list = openList();
    // Queued before the button is pressed, because the search dialog runs inside that call and the
    // driver has to be waiting for it.
    ui::queueDialogDriver([](ui::Dialog &d) {
        d.control<QLineEdit>(SearchDialog::CardRangeId)->setText("9-10");
        d.control<QAbstractButton>(SearchDialog::ByNumberId)->click();
        d.notify(ui::IdOk, ui::Notify::Clicked);
    });
    list.notify(TokenDialog::SearchFieldsId, ui::Notify::Clicked);
    waitForLoad();
    // The range 9-10 leaves out Beth with 11. Sorted as text, "10" would come before "9".
    EXPECT_EQ(rows(), (std::vector<std::string>{"Zed\t9", "Adam\t10"})) << "numeric order, 9 before 10";
    EXPECT_EQ(ini::profileString("Card", "List Number Range", "?"), "9-10");
    EXPECT_EQ(ini::profileString("Card", "List Format", "?"), "2");
    // A column click sorts by that column without the format.
    list.List()->columnClicked(0);
    // Column 0 holds the names, so Adam moves ahead of Zed although the stored format still says
    // by number.
    EXPECT_EQ(rows(), (std::vector<std::string>{"Adam\t10", "Zed\t9"}));
}

TEST_P(CardListTest, CommandOpensTheList) {
    addCard("7", "Seven");
    CardDataWindow &w = startLoggedOn("ADMIN");
    // The expectations inside the driver count for nothing if no dialog opens. This flag makes
    // that case fail too.
    bool ran = false;
    ui::queueDialogDriver([&](ui::Dialog &d) {
        ran = true;
        EXPECT_EQ(d.resourceId(), kCardListDialog);
        EXPECT_EQ(ui::windowProperty(&d, "CardHelp"), TokenDialog::HelpContext);
        d.notify(ui::IdOk, ui::Notify::Clicked);
    });
    EXPECT_TRUE(w.command(card::CmCards));
    EXPECT_TRUE(ran);
}

TEST_P(CardListTest, UnequalCardTablesOpenNothing) {
    addCard("1", "One");
    // Inserted straight into the card table without its index rows, so that table holds two cards
    // while the number and name tables hold one.
    pxCardRecord orphan;
    orphan.SetText("Number", "2");
    orphan.SetText("Name", "Two");
    ASSERT_TRUE(pxCard().Insert(orphan));
    startLoggedOn("CLERK");
    ui::BoxRecorder boxes;
    // A trap: it fails the test if a dialog opens. That it is still pending at the end proves none
    // did.
    ui::queueDialogDriver([](ui::Dialog &d) { ADD_FAILURE() << "opened " << d.windowTitle().toStdString(); });
    RunCardList(&window());
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].caption, "Table Error");
    EXPECT_EQ(boxes.boxes[0].text,
              "The Card tables are invalid.\n Please run convert and Rebuild CardName and CardNum Tables");
    EXPECT_EQ(ui::pendingDialogDrivers(), 1u) << "no list ran";
    // Removed by hand, as a driver left in the queue would be handed to the next dialog that runs.
    ui::clearDialogDrivers();
}

// Deletes one of two cards, first answering No and then Yes, and looks in each table where the
// card had a row. Card 8 stays as the control.
TEST_P(CardListTest, DeleteTakesTheCardsRows) {
    addCard("7", "Seven");
    addCard("8", "Eight");
    // A misc row and a group membership are added so that these tables have something to lose.
    pxMiscRecord misc;
    misc.SetText("Number", "7");
    misc.SetText("Field_1", "Dept A");
    ASSERT_TRUE(pxMisc().Insert(misc));
    pxCardGroupsRecord member;
    member.SetText("Name", "CG");
    member.SetText("Number", "7");
    ASSERT_TRUE(pxCardGroups().Insert(member));
    TokenDialog &list = openList();
    ASSERT_EQ(rows(), (std::vector<std::string>{"Eight\t8", "Seven\t7"}));
    // Rows are in name order, so index 1 is Seven, the card with the extra rows.
    list.List()->SetSelIndex(1);

    ui::BoxRecorder boxes;
    // Answers are used up in the order given. No driver is queued for this press, because a No
    // must not lead to a progress dialog.
    boxes.answers.push_back(ui::AnswerNo);
    list.notify(ExamDialog::DeleteId, ui::Notify::Clicked);
    EXPECT_EQ(rows().size(), 2u) << "No keeps the card";

    boxes.answers.push_back(ui::AnswerYes);
    ui::queueDialogDriver([](ui::Dialog &) {});  // the progress dialog works and closes itself
    list.notify(ExamDialog::DeleteId, ui::Notify::Clicked);
    EXPECT_EQ(rows(), (std::vector<std::string>{"Eight\t8"}));
    EXPECT_EQ(list.List()->GetSelIndex(), 0);
    pxCardRecord card;
    card.SetText("Number", "7");
    EXPECT_FALSE(pxCard().Find(card)) << "card row";
    // The first argument is the position of the number's column: 1 in the number, name and group
    // tables, 0 in the misc table.
    EXPECT_EQ((rowsWhere<pxCardByNumber, pxCardByNumberRecord>(1, "7")), 0) << "cardnum row";
    EXPECT_EQ((rowsWhere<pxCardByName, pxCardByNameRecord>(1, "7")), 0) << "cardname row";
    EXPECT_EQ((rowsWhere<pxMisc, pxMiscRecord>(0, "7")), 0) << "misc row";
    EXPECT_EQ((rowsWhere<pxCardGroups, pxCardGroupsRecord>(1, "7")), 0) << "card group row";
    EXPECT_EQ((rowsWhere<pxCardByNumber, pxCardByNumberRecord>(1, "8")), 1) << "the other card";
    EXPECT_EQ(countText(), "1");
}

// The badge row stays a table file beside the layout in SQL mode too.
TEST_P(CardListTest, DeleteWithBadgingTakesTheBadgeRowAndItsPicture) {
    const auto badges = site.root() / "badges";
    std::filesystem::create_directories(badges / "velcor.~~~");
    // The layout is velcor.idc; the pictures lie beside it in velcor.~~~, and PhotoFile gives the
    // file's name within that folder.
    writeIni("[Badge]\nExists=Y\nBadgePath=" + (badges / "velcor.idc").string() + "\n");
    ASSERT_TRUE(pxBadge().Create());
    addCard("7", "Seven");
    addCard("8", "Eight");
    // Datakey is numeric and equals the card's number, which is how the badge of card 7 is found.
    for (const auto &[key, photo] : {std::pair{7.0, "SEVEN001.PCX"}, std::pair{8.0, "EIGHT001.PCX"}}) {
        pxBadgeRecord badge;
        badge.SetNumber("Datakey", key);
        badge.SetText("PhotoFile", photo);
        ASSERT_TRUE(pxBadge().Insert(badge));
        // Only the file's existence is checked later, so any content will do.
        test::writeFile(badges / "velcor.~~~" / photo, "picture");
    }
    TokenDialog &list = openList();
    ASSERT_EQ(rows(), (std::vector<std::string>{"Eight\t8", "Seven\t7"}));
    list.List()->SetSelIndex(1);
    ui::BoxRecorder boxes;
    boxes.answers.push_back(ui::AnswerYes);
    ui::queueDialogDriver([](ui::Dialog &) {});
    list.notify(ExamDialog::DeleteId, ui::Notify::Clicked);
    EXPECT_EQ(rows(), (std::vector<std::string>{"Eight\t8"}));
    pxBadgeRecord badge;
    badge.SetNumber("Datakey", 7);
    EXPECT_FALSE(pxBadge().Find(badge)) << "the badge row";
    EXPECT_FALSE(std::filesystem::exists(badges / "velcor.~~~" / "SEVEN001.PCX")) << "its picture";
    badge.SetNumber("Datakey", 8);
    EXPECT_TRUE(pxBadge().Find(badge)) << "the other card's row";
    EXPECT_TRUE(std::filesystem::exists(badges / "velcor.~~~" / "EIGHT001.PCX"));
}

// Copies card 12, which has a misc row and two card groups. It first tries numbers that are taken,
// then a free one.
TEST_P(CardListTest, DuplicateCopiesTheCardAndItsGroups) {
    addCard("7", "Seven");
    addCard("12", "Twelve");
    pxMiscRecord misc;
    misc.SetText("Number", "12");
    misc.SetText("Field_1", "Dept A");
    ASSERT_TRUE(pxMisc().Insert(misc));
    for (const char *group : {"CG1", "CG2"}) {
        pxCardGroupsRecord member;
        member.SetText("Name", group);
        member.SetText("Number", "12");
        ASSERT_TRUE(pxCardGroups().Insert(member));
    }
    TokenDialog &list = openList();
    // The row is found by its full text, name, tab and number, so the selection does not depend on
    // the sort order.
    list.List()->SetSelIndex(list.List()->FindString("Twelve\t12", -1));

    std::vector<std::string> refusals;
    // "07" is refused like "7": numbers are compared by value, not by their text.
    for (const char *taken : {"7", "07"}) {
        ui::BoxRecorder boxes;
        ui::queueDialogDriver([&](ui::Dialog &d) {
            auto *number = d.control<QLineEdit>(CardDuplicateDialog::NewNumberId);
            number->clear();
            // Typed as key presses because setText would go past the field's input check; the
            // trailing x has to be dropped.
            QTest::keyClicks(number, QString::fromLatin1(taken) + "x");
            EXPECT_EQ(number->text(), taken) << "digits only";
            d.notify(ui::IdOk, ui::Notify::Clicked);
            // A refused number leaves the dialog open. It must then be cancelled, or the press on
            // Duplicate would not return.
            EXPECT_TRUE(d.isRunning()) << taken;
            d.notify(ui::IdCancel, ui::Notify::Clicked);
        });
        list.notify(ExamDialog::DuplicateId, ui::Notify::Clicked);
        // The recorder lives for one round of the loop, so its texts are copied out before it
        // goes.
        for (const auto &b : boxes.boxes)
            refusals.push_back(b.caption + ": " + b.text);
    }
    EXPECT_EQ(refusals, (std::vector<std::string>{"Card: A Card already exists with this Number.",
                                                  "Card: A Card already exists with this Number."}));
    EXPECT_EQ(rows().size(), 2u);

    ui::queueDialogDriver([](ui::Dialog &d) {
        EXPECT_EQ(d.control<QLineEdit>(CardDuplicateDialog::NewNameId)->text(), "Twelve");
        d.control<QLineEdit>(CardDuplicateDialog::NewNameId)->setText("Copy");
        d.control<QLineEdit>(CardDuplicateDialog::NewNumberId)->setText("13");
        d.notify(ui::IdOk, ui::Notify::Clicked);
    });
    // Drivers are used in the order queued: the duplicate dialog takes the first, and the updates
    // for CG1 and CG2 take these two. An empty queue afterwards shows that each of them ran.
    for (int i = 0; i < 2; ++i)
        ui::queueDialogDriver([](ui::Dialog &) {});  // one card-group update per group
    list.notify(ExamDialog::DuplicateId, ui::Notify::Clicked);
    EXPECT_EQ(ui::pendingDialogDrivers(), 0u) << "two card-group updates ran";
    pxCardRecord copy;
    copy.SetText("Number", "13");
    ASSERT_TRUE(pxCard().Find(copy));
    EXPECT_STREQ(copy.Text("Name"), "Copy");
    EXPECT_STREQ(copy.Text("Master"), "Y") << "fields copied";
    EXPECT_EQ((rowsWhere<pxCardGroups, pxCardGroupsRecord>(1, "13")), 2) << "cdgroup rows";
    EXPECT_EQ((rowsWhere<pxCardGroups, pxCardGroupsRecord>(1, "12")), 2) << "the old card's groups stay";
    EXPECT_EQ((rowsWhere<pxMisc, pxMiscRecord>(0, "13")), 1) << "misc row copied";
    EXPECT_EQ((rowsWhere<pxCardAG, pxCardAGRecord>(0, "13")), 0) << "no access-group row";
    EXPECT_TRUE(CardNumberTaken("13")) << "index rows";
    // The copy is added to the list and becomes the selected row.
    EXPECT_EQ(list.List()->GetString(list.List()->GetSelIndex()).toStdString(), "Copy\t13");
}

// The copy's doors come through its card groups; a door table that refuses them is told as a
// refused door-card write, and the copy stands with its groups, as a card group's save leaves
// its rows when a door refuses.
TEST_P(CardListTest, ADuplicateWhoseDoorRefusesItsRowIsTold) {
    addCard("12", "Twelve");
    addGroupOnDoor();
    pxCardGroupNameRecord cg;
    cg.SetText("Name", "CG");
    cg.SetText("CGHash", "1");
    ASSERT_TRUE(pxCardGroupName().Insert(cg));
    pxAGCGRecord link;
    link.SetText("AGName", "G");
    link.SetText("CGName", "CG");
    ASSERT_TRUE(pxAGCG().Insert(link));
    pxCardGroupsRecord member;
    member.SetText("Name", "CG");
    member.SetText("Number", "12");
    ASSERT_TRUE(pxCardGroups().Insert(member));
    // The table is made here and left empty, so a count of 0 at the end means the copy's row was
    // not written.
    pxDoorCard doorCards(5);
    ASSERT_TRUE(doorCards.Create());
    TokenDialog &list = openList();
    list.List()->SetSelIndex(list.List()->FindString("Twelve\t12", -1));
    ui::BoxRecorder boxes;
    {
        // The table refuses writes as long as this object lives. The block ends before the checks,
        // so they read the table normally.
        RefusedTable refused{pxDoorCard(5)};
        // Makes sure the refusal works on the engine under test; otherwise the test could pass or
        // fail for the wrong reason.
        ASSERT_TRUE(refused.refuses());
        ui::queueDialogDriver([](ui::Dialog &d) {
            d.control<QLineEdit>(CardDuplicateDialog::NewNumberId)->setText("13");
            d.notify(ui::IdOk, ui::Notify::Clicked);
        });
        ui::queueDialogDriver([](ui::Dialog &) {}); // the card group's update
        list.notify(ExamDialog::DuplicateId, ui::Notify::Clicked);
    }
    ASSERT_FALSE(boxes.boxes.empty());
    EXPECT_EQ(boxes.boxes.back().caption, "apcard");
    // rfind with position 0 tests for a prefix. The error number that follows is left open.
    EXPECT_EQ(boxes.boxes.back().text.rfind("Database error #: ", 0), 0u) << boxes.boxes.back().text;
    EXPECT_TRUE(CardNumberTaken("13")) << "the copy stands";
    EXPECT_EQ((rowsWhere<pxCardGroups, pxCardGroupsRecord>(1, "13")), 1) << "with its group";
    EXPECT_EQ(doorCards.RecordCount(), 0) << "the door has no row of it";
}

// The card leaves its door through the door-card bookkeeping before its own rows go.
TEST_P(CardListTest, DeleteRevokesAccessFirst) {
    // Opened before the program starts, so the slot is there when the queue timer sends its
    // command.
    ipc::MailslotReader server;
    server.setSignalDelivery(false);
    ASSERT_TRUE(server.open("messages")) << server.lastError().text;
    addCard("7", "Seven");
    addGroupOnDoor();
    // Access group G has hash 3 and Door1 has hash 5; these numbers pick the group's card table
    // here and the door's card table below.
    pxAGCard single(3);
    single.Create();
    pxAGCardRecord entry;
    entry.SetText("Card", "7");
    ASSERT_TRUE(single.Insert(entry));
    pxCardAGRecord direct;
    direct.SetText("Card", "7");
    direct.SetText("Access Group", "G");
    ASSERT_TRUE(pxCardAG().Insert(direct));
    pxCardGroupsRecord member;
    member.SetText("Name", "CG");
    member.SetText("Number", "7");
    ASSERT_TRUE(pxCardGroups().Insert(member));
    pxDoorCard doorCards(5);
    doorCards.Create();
    pxDoorCardRecord loaded;
    // "I" is the state the door row starts in. The delete does not remove the row but turns the
    // flag to "D".
    loaded.SetText("Flags", "I");
    loaded.SetText("Card", "7");
    ASSERT_TRUE(doorCards.Insert(loaded));

    TokenDialog &list = openList();
    ui::BoxRecorder boxes;
    boxes.answers.push_back(ui::AnswerYes);
    ui::queueDialogDriver([](ui::Dialog &) {});
    list.notify(ExamDialog::DeleteId, ui::Notify::Clicked);
    EXPECT_TRUE(rows().empty());
    pxDoorCardRecord row;
    // An empty row as the condition selects the first row of the table. SelectEnd closes the
    // selection once the fields are read.
    ASSERT_TRUE(doorCards.SelectWhere(row));
    EXPECT_STREQ(row.Text("Flags"), "D");
    EXPECT_STREQ(row.Text("Card"), "7");
    doorCards.SelectEnd();
    pxAccessGroupRecord after;
    after.SetText("Name", "G");
    ASSERT_TRUE(pxAccessGroup().Find(after));
    // The hash keeps its number and changes its sign, 3 to -3, when the group's card table has
    // become empty.
    EXPECT_STREQ(after.Text("AGHash"), "-3") << "its single-card table is empty";
    EXPECT_EQ(single.RecordCount(), 0);
    EXPECT_EQ((rowsWhere<pxCardAG, pxCardAGRecord>(0, "7")), 0) << "cardag row";
    EXPECT_EQ((rowsWhere<pxCardGroups, pxCardGroupsRecord>(1, "7")), 0) << "cdgroup row";
    // The queue timer sends what the step committed.
    EXPECT_EQ(sentCommands(server), (std::vector<std::string>{"readdcard N1@A1@Door1"}));
}

// Mend: a card row the table refuses to delete is reported and stays listed.
TEST_P(CardListTest, ARefusedDeleteIsReported) {
    if (onSqlServer())
        GTEST_SKIP() << "a table file held by another writer is the refusal here";
    addCard("7", "Seven");
    // The list is opened and loaded before the other writer takes the table, so just the delete
    // meets the lock.
    TokenDialog &list = openList();
    // Another writer holds the card table.
    dbengine::setBusyTimeout(std::chrono::milliseconds(200));
    // An open run of changes on a second table object is what holds the table; nothing is written
    // through it.
    pxCard writer;
    ASSERT_TRUE(writer.BeginChanges());
    ui::BoxRecorder boxes;
    boxes.answers.push_back(ui::AnswerYes);
    ui::queueDialogDriver([](ui::Dialog &) {});
    list.notify(ExamDialog::DeleteId, ui::Notify::Clicked);
    // The lock is let go and the longer timeout put back before the checks read the tables. The
    // timeout belongs to the engine, not to this test, and would otherwise stay short for later
    // ones.
    writer.CancelChanges();
    dbengine::setBusyTimeout(std::chrono::milliseconds(10000));
    // The first box is the delete question, the second the error.
    ASSERT_EQ(boxes.boxes.size(), 2u);
    EXPECT_EQ(boxes.boxes[1].caption, "Card");
    EXPECT_EQ(boxes.boxes[1].text.rfind("Database error #: ", 0), 0u) << boxes.boxes[1].text;
    EXPECT_EQ(rows(), (std::vector<std::string>{"Seven\t7"})) << "still listed";
    EXPECT_TRUE(CardNumberTaken("7")) << "index rows kept";
}

// Mend: the doors come first when a card is deleted; when a door's table refuses to let the
// card go, the panel would keep a card the site no longer has. The card stays whole (its row,
// index rows and memberships), listed, and the refusal is told.
TEST_P(CardListTest, ADeleteWhoseDoorRefusesKeepsTheCardWhole) {
    addCard("7", "Seven");
    addGroupOnDoor();
    pxAGCard single(3);
    pxAGCardRecord entry;
    entry.SetText("Card", "7");
    ASSERT_TRUE(single.Insert(entry));
    pxCardAGRecord direct;
    direct.SetText("Card", "7");
    direct.SetText("Access Group", "G");
    ASSERT_TRUE(pxCardAG().Insert(direct));
    pxDoorCard doorCards(5);
    doorCards.Create();
    pxDoorCardRecord loaded;
    loaded.SetText("Flags", "I");
    loaded.SetText("Card", "7");
    ASSERT_TRUE(doorCards.Insert(loaded));

    TokenDialog &list = openList();
    ui::BoxRecorder boxes;
    {
        RefusedTable refused{pxDoorCard(5)};
        // Checked before the delete, so that the untouched rows below can be put down to the
        // refusal.
        ASSERT_TRUE(refused.refuses());
        boxes.answers.push_back(ui::AnswerYes);
        ui::queueDialogDriver([](ui::Dialog &) {});
        list.notify(ExamDialog::DeleteId, ui::Notify::Clicked);
    }
    // More than one message may follow the question, so a minimum is asserted and the last box is
    // looked at.
    ASSERT_GE(boxes.boxes.size(), 2u) << "asked, then told";
    EXPECT_EQ(boxes.boxes.back().caption, "Card");
    EXPECT_EQ(boxes.boxes.back().text.rfind("Database error #: ", 0), 0u) << boxes.boxes.back().text;
    EXPECT_EQ(rows(), (std::vector<std::string>{"Seven\t7"})) << "still listed";
    EXPECT_TRUE(CardNumberTaken("7"));
    pxCardRecord card;
    card.SetText("Number", "7");
    EXPECT_TRUE(pxCard().Find(card));
    // The card's own access entries must still be there, or card and door would disagree about who
    // may enter.
    EXPECT_EQ((rowsWhere<pxCardAG, pxCardAGRecord>(0, "7")), 1) << "cardag row";
    EXPECT_EQ(single.RecordCount(), 1) << "the group's card list";
    pxDoorCardRecord row;
    ASSERT_TRUE(doorCards.SelectWhere(row));
    EXPECT_STREQ(row.Text("Flags"), "I") << "the door still holds it, as the panel does";
    doorCards.SelectEnd();
}

namespace {

// Until the card editor comes: renames or adds the card as the list's buffer says, on OK.
class StandInEditor : public EditDialog {
public:
    StandInEditor(TokenDialog &list, int mode, std::string newName, std::string newNumber)
        : EditDialog(&list, kStandInEditor, mode, nullptr, nullptr), list_(list), name_(std::move(newName)),
          number_(std::move(newNumber)) {}
    // Replaces the card held in the list's buffer with the new name and number. An empty number,
    // or one not found, skips the delete and the card is just added. The result is nonzero only if
    // the card row and its index rows were both written.
    int WriteRecord(int) override {
        TokenEditBuffer &b = list_.EditBuffer();
        pxCardRecord row;
        row.SetText("Number", b.number);
        if (!b.number.empty() && pxCard().Find(row)) {
            // Find has filled the row, so fields other than name and number are carried into the
            // insert below.
            pxCard().Delete(row);
            // Needs the old number and name, so it must run before the buffer is overwritten.
            DeleteCardIndexRows(b.number, b.name);
        }
        // The list takes the changed row's text from this buffer, so it has to hold the new
        // values.
        b.name = name_;
        b.number = number_;
        row.SetText("Number", b.number);
        row.SetText("Name", b.name);
        return pxCard().Insert(row) && InsertCardIndexRows(b.number, b.name);
    }
    // The test registers a dialog resource under this id before the first editor opens.
    static constexpr int kStandInEditor = 9703;

private:
    TokenDialog &list_;
    std::string name_, number_;
};

class EditingList : public TokenDialog {
public:
    using TokenDialog::TokenDialog;
    void CreateEditor(const char *, int mode) override {
        ++editorsMade;
        // The next values are read when the button is pressed, so a test sets them beforehand.
        editor_ = std::make_unique<StandInEditor>(*this, mode, nextName, nextNumber);
    }
    std::string nextName, nextNumber;
    int editorsMade = 0;
};

} // namespace

// Runs a rename, an edit without change, an add and an edit of a vanished card on one list, each
// step starting from the rows the last one left.
TEST_P(CardListTest, EditCycleKeepsTheListInStep) {
    ui::registerDialogResource({StandInEditor::kStandInEditor,
                                "Card",
                                {{ui::IdOk, ui::ControlKind::DefaultButton, "&OK"},
                                 {ui::IdCancel, ui::ControlKind::PushButton, "&Cancel"}}});
    for (const auto &[number, name] : std::vector<std::pair<std::string, std::string>>{
             {"7", "Seven"}, {"8", "Eight"}, {"9", "Nine"}})
        addCard(number, name);
    startLoggedOn("CLERK");
    cards_ = std::make_unique<pxCard>();
    auto *list = new EditingList(&window(), *cards_);
    // list_ owns the dialog and serves waitForLoad and rows; the raw pointer stays for the members
    // that only EditingList has.
    list_.reset(list);
    list->create();
    waitForLoad();
    ASSERT_EQ(rows(), (std::vector<std::string>{"Eight\t8", "Nine\t9", "Seven\t7"}));

    auto runEditor = [&](int button) {
        ui::queueDialogDriver([](ui::Dialog &d) { d.notify(ui::IdOk, ui::Notify::Clicked); });
        list->notify(button, ui::Notify::Clicked);
    };
    // Renamed: the row moves to its sorted place and stays selected.
    list->List()->SetSelIndex(2);
    list->nextName = "Able";
    list->nextNumber = "7";
    runEditor(ExamDialog::EditId);
    EXPECT_EQ(list->EditBuffer().name, "Able");
    // Seven was at index 2. As Able it sorts first, so the selection must follow it to index 0.
    EXPECT_EQ(rows(), (std::vector<std::string>{"Able\t7", "Eight\t8", "Nine\t9"}));
    EXPECT_EQ(list->List()->GetSelIndex(), 0);
    // Not changed: the first row is selected.
    list->List()->SetSelIndex(2);
    list->nextName = "Nine";
    list->nextNumber = "9";
    runEditor(ExamDialog::EditId);
    EXPECT_EQ(rows().size(), 3u);
    // Nine was selected at index 2 and the selection has moved to 0, so this is not simply a
    // selection left alone.
    EXPECT_EQ(list->List()->GetSelIndex(), 0);
    // A new card is added, sorted in and selected.
    list->nextName = "Fox";
    list->nextNumber = "12";
    runEditor(ExamDialog::NewId);
    EXPECT_EQ(rows(), (std::vector<std::string>{"Able\t7", "Eight\t8", "Fox\t12", "Nine\t9"}));
    EXPECT_EQ(list->List()->GetString(list->List()->GetSelIndex()).toStdString(), "Fox\t12");
    // A card gone meanwhile: the missing-record message, no editor.
    pxCardRecord gone;
    gone.SetText("Number", "8");
    // Only the card row goes, and the list is not loaded again, so Eight still shows at index 1
    // and can be chosen.
    ASSERT_TRUE(pxCard().Delete(gone));
    list->List()->SetSelIndex(1);
    ui::BoxRecorder boxes;
    // The steps above have already made editors, so the count is compared with its value just
    // before the press.
    const int made = list->editorsMade;
    list->notify(ExamDialog::EditId, ui::Notify::Clicked);
    EXPECT_EQ(list->editorsMade, made) << "no editor for a vanished card";
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].caption, "Missing Data");
}

// VIEWER lacks the cards edit right 0x20. The list still opens for it, with Edit turned into View
// and the buttons that would change cards disabled.
TEST_P(CardListTest, AViewerOnlyViews) {
    addCard("7", "Seven");
    TokenDialog &list = openList("VIEWER");
    EXPECT_EQ(list.control<QAbstractButton>(ExamDialog::EditId)->text(), "&View...");
    EXPECT_TRUE(list.control<QAbstractButton>(ExamDialog::EditId)->isEnabled());
    for (int id : {ExamDialog::NewId, ExamDialog::DeleteId, ExamDialog::DuplicateId})
        EXPECT_FALSE(list.control<QAbstractButton>(id)->isEnabled()) << id;
    list_.reset();
    stop();
    // Written before the list opens. CLERK may edit, so the missing Duplicate button comes from
    // badging and not from rights.
    writeIni("[Badge]\nExists=Y\n");
    TokenDialog &badged = openList();
    EXPECT_FALSE(badged.control<QAbstractButton>(ExamDialog::DuplicateId)->isVisible()) << "badging hides Duplicate";
}

// Runs each test twice: the parameter is what onSqlServer returns, false for table files and true
// for the SQL server.
INSTANTIATE_TEST_SUITE_P(Engines, CardListTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool> &info) {
                             // Becomes the last part of the test's name in the output, where
                             // googletest allows no spaces or punctuation.
                             return info.param ? "SqlServer" : "TableFiles";
                         });
