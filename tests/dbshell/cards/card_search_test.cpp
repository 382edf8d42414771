// The card lists' search fields: matching names and numbers (card numbers of any length), the
// row texts and the description, the INI file per owner, the transfer record, and the search
// dialog run as the operator would.
#include "dbshell/shell/config_resources.h"
#include "dbshell/dialogs/dialog_help.h"
#include "dbshell/cards/search_dialog.h"
#include "dbshell/cards/search_settings.h"
#include "platform/ini/ini.h"
#include "platform/ui/test_hooks.h"
#include "platform/ui/window.h"
#include "tests/support/temp_site.h"

#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <filesystem>

using namespace orvessa;

namespace {

// Each test gets its own temporary site with an empty INI file, so settings read in one test
// cannot reach another.
class CardSearch : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterConfigResources();
        site.writeIni("");
    }
    // Settings of the card list with the given fields, filter on.
    CardSearchSettings with(const std::string &pattern, const std::string &letters, const std::string &range) {
        // The constructor reads the owner's INI section first; the fields set here then replace
        // what it found. "AM" gives first letter A and last letter M, "A" leaves the last letter
        // empty. nameRange and the sort code keep the values the constructor gave them.
        CardSearchSettings s(CardSearchSettings::CardList);
        s.namePattern = pattern;
        s.firstLetter = letters.size() > 0 ? letters.substr(0, 1) : "";
        s.lastLetter = letters.size() > 1 ? letters.substr(1, 1) : "";
        s.cardRange = range;
        s.filterOn = true;
        return s;
    }

    test::TempSite site;
};

// Value initialisation zeroes the record: its text fields are empty strings and no sort flag is
// set.
SearchRecord emptyRecord() {
    SearchRecord r{};
    return r;
}

} // namespace

TEST_F(CardSearch, MatchesNamesAndNumbers) {
    struct Case {
        const char *name;
        std::string pattern, letters, range;
        const char *cardName;
        const char *number;
        bool expected;
    };
    // Twenty-five digits do not fit in 64 bits, and a double would round this number and the next
    // one up to the same value. The cases at and just above the bound therefore need a comparison
    // that keeps every digit.
    const std::string huge25 = "1234567890123456789012345";
    // Case counts in the pattern but not in the letter range: "alpha" fails A* and passes A-M.
    // Both ends of either range belong to it, and an open end is unbounded, so -50 takes 0 and
    // 500- takes 25 digits. The filters must all agree: Alpha with 150 passes the last group, with
    // 250 it does not.
    const Case cases[] = {
        {"A* / Alpha", "A*", "", "", "Alpha", "1", true},
        {"A* / alpha: case counts", "A*", "", "", "alpha", "1", false},
        {"?ole / Pole", "?ole", "", "", "Pole", "1", true},
        {"?ole / Role", "?ole", "", "", "Role", "1", true},
        {"?ole / Poles", "?ole", "", "", "Poles", "1", false},
        {"?ole / ole", "?ole", "", "", "ole", "1", false},
        {"*a*b / xaab", "*a*b", "", "", "xaab", "1", true},
        {"*a*b / xaba", "*a*b", "", "", "xaba", "1", false},
        {"? takes one UTF-8 character", "?ole", "", "", "\xc3\x89ole", "1", true},
        {"[ is itself", "[a]*", "", "", "[a] door", "1", true},
        {"<none> / anything", "<none>", "", "", "Alpha", "1", false},
        {"<all> / anything", "<all>", "", "", "zeta", "1", true},
        {"no pattern", "", "", "", "whatever", "1", true},
        {"A-M / alpha", "", "AM", "", "alpha", "1", true},
        {"A-M / Mango", "", "AM", "", "Mango", "1", true},
        {"A-M / Stone", "", "AM", "", "Stone", "1", false},
        {"A-M / 1st Floor", "", "AM", "", "1st Floor", "1", false},
        {"A-M / empty name", "", "AM", "", "", "1", false},
        {"one letter alone: no range", "", "A", "", "Stone", "1", true},
        {"100-200 / 100", "", "", "100-200", "x", "100", true},
        {"100-200 / 200", "", "", "100-200", "x", "200", true},
        {"100-200 / 201", "", "", "100-200", "x", "201", false},
        {"100-200 / 99", "", "", "100-200", "x", "99", false},
        {"-50 / 0", "", "", "-50", "x", "0", true},
        {"-50 / 50", "", "", "-50", "x", "50", true},
        {"-50 / 51", "", "", "-50", "x", "51", false},
        {"500- / 500", "", "", "500-", "x", "500", true},
        {"500- / 499", "", "", "500-", "x", "499", false},
        {"500- / 25 digits", "", "", "500-", "x", huge25.c_str(), true},
        {"7 / 7", "", "", "7", "x", "7", true},
        {"7 / 007", "", "", "7", "x", "007", true},
        {"7 / 8", "", "", "7", "x", "8", false},
        {"1-9999999999 / 4294967297 (atoi would wrap)", "", "", "1-9999999999", "x", "4294967297", true},
        {"1-9999999999 / 10000000000", "", "", "1-9999999999", "x", "10000000000", false},
        {"25 digits, one above the high bound", "", "", "1-" + huge25, "x", "1234567890123456789012346", false},
        {"25 digits at the high bound", "", "", "1-" + huge25, "x", huge25.c_str(), true},
        {"number with trailing letters read to its digits", "", "", "100-200", "x", "150ab", true},
        {"all three filters", "A*", "AC", "100-200", "Alpha", "150", true},
        {"all three, number outside", "A*", "AC", "100-200", "Alpha", "250", false},
    };
    for (const Case &c : cases) {
        const CardSearchSettings s = with(c.pattern, c.letters, c.range);
        EXPECT_EQ(s.Matches(c.cardName, c.number), c.expected) << c.name;
    }
    // Each of the three fields would refuse Stone with number 8, so a match shows that the switch
    // is asked before any of them.
    CardSearchSettings off = with("<none>", "AM", "7");
    off.filterOn = false;
    EXPECT_TRUE(off.Matches("Stone", "8")) << "filter off";
}

TEST_F(CardSearch, RowsAndDescription) {
    CardSearchSettings picker(CardSearchSettings::AddCards);
    std::string row;
    struct Case {
        int sortCode;
        const char *expected;
    };
    // The part before the tab is what the sort code arranges; the part after it is the bare number
    // in every form. Code 0, which an unreadable format gives, is laid out like code 1.
    for (const Case &c : {Case{1, "Alpha\t123"}, Case{2, "123\t123"}, Case{3, "Alpha  123\t123"},
                          Case{4, "123  Alpha\t123"}, Case{0, "Alpha\t123"}}) {
        picker.sortCode = c.sortCode;
        EXPECT_EQ(picker.RowText(row, "Alpha", "123"), c.expected) << "709, sort " << c.sortCode;
    }
    CardSearchSettings list(CardSearchSettings::CardList);
    list.sortCode = 4;
    EXPECT_EQ(list.RowText(row, "Alpha", "123"), "Alpha\t123") << "740 always begins with the name";

    // A row is taken apart at its tab into name and number, and each part goes to its own filter.
    // Alpha passes A* in both rows below, so 150 or 250 decides.
    CardSearchSettings s = with("<none>", "", "");
    EXPECT_FALSE(s.MatchesRow("Alpha 123")) << "row without a tab";
    s = with("A*", "", "100-200");
    EXPECT_TRUE(s.MatchesRow("Alpha\t150"));
    EXPECT_FALSE(s.MatchesRow("Alpha\t250"));
    // No field is set here, so the refusal can come from nothing but the missing tab.
    EXPECT_FALSE(with("", "", "").MatchesRow("no tab")) << "no tab, no filter";

    struct Described {
        const char *name;
        std::string pattern, letters, range;
        const char *expected;
    };
    // Parts that filter nothing are left out together with their gap, and with no part left the
    // brackets go too. A letter range needs both letters.
    const Described described[] = {
        {"all three", "A*", "AM", "100-200", "  [ Name : A*    Name Range: A-M    Card Range : 100-200 ]"},
        {"nothing set", "", "", "", ""},
        {"pattern", "A*", "", "", "  [ Name : A* ]"},
        {"letters and range", "", "AC", "7", "  [ Name Range: A-C    Card Range : 7 ]"},
        {"range", "", "", "-50", "  [ Card Range : -50 ]"},
        {"one letter alone filters nothing", "", "A", "", ""},
    };
    // One string serves all rounds, so Describe has to replace the old text, not add to it. The
    // length it returns must be that of the new text.
    std::string text;
    for (const Described &d : described) {
        const std::size_t length = with(d.pattern, d.letters, d.range).Describe(text);
        EXPECT_EQ(text, d.expected) << d.name;
        EXPECT_EQ(length, text.size()) << d.name;
    }
}

TEST_F(CardSearch, KeepsEachOwnersFieldsInItsSection) {
    // Read from an empty INI file: a missing format gives sort code 1, unlike an unreadable one,
    // which gives 0 further down.
    CardSearchSettings fresh(CardSearchSettings::CardList);
    EXPECT_EQ(fresh.sortCode, 1) << "default format";
    EXPECT_EQ(fresh.namePattern, "");
    EXPECT_EQ(fresh.nameRange, "");

    CardSearchSettings s(CardSearchSettings::CardList);
    s.namePattern = "A*";
    s.cardRange = "100-200";
    s.firstLetter = "A";
    s.lastLetter = "M";
    s.nameRange = "A-M";
    s.sortCodeText = "3";
    s.sortCode = 3;
    ASSERT_TRUE(s.Save());
    CardSearchSettings group(CardSearchSettings::CardGroupEditor);
    // Save writes the format from sortCodeText. sortCode is left at its default here, and the
    // section still ends up with 2.
    group.sortCodeText = "2";
    ASSERT_TRUE(group.Save());
    CardSearchSettings picker(CardSearchSettings::AddCards);
    picker.namePattern = "B?";
    ASSERT_TRUE(picker.Save());

    EXPECT_EQ(ini::profileString("Card", "List Name", "?"), "A*");
    EXPECT_EQ(ini::profileString("Card", "List Number Range", "?"), "100-200");
    EXPECT_EQ(ini::profileString("Card", "List Name Range", "?"), "A-M");
    EXPECT_EQ(ini::profileString("Card", "List Format", "?"), "3");
    EXPECT_EQ(ini::profileString("Card Group", "List Format", "?"), "2");
    EXPECT_EQ(ini::profileString("AGCard", "List Name", "?"), "B?");

    // A new object reads everything back from the file. Its two letters are recovered from the
    // stored range A-M, and the numeric sort code from the text 3.
    const CardSearchSettings back(CardSearchSettings::CardList);
    EXPECT_EQ(back.namePattern, "A*");
    EXPECT_EQ(back.cardRange, "100-200");
    EXPECT_EQ(back.firstLetter, "A");
    EXPECT_EQ(back.lastLetter, "M");
    EXPECT_EQ(back.sortCode, 3);
    EXPECT_EQ(CardSearchSettings(CardSearchSettings::CardGroupEditor).sortCode, 2);

    struct Case {
        const char *name;
        std::string ini;
        int sortCode;
        const char *pattern, *first, *last;
    };
    const std::string long40(40, 'x');
    // Values are cut to a fixed length before they are read: 42 becomes 4, and B-DX becomes B-D
    // with the letters B and D. AM has no dash between two letters, so neither letter is set.
    const Case cases[] = {
        {"format not a number", "List Format=x\n", 0, "", "", ""},
        {"format read as one character", "List Format=42\n", 4, "", "", ""},
        {"pattern cut to 30", "List Name=" + long40 + "\n", 1, "", "", ""},
        {"name range of two characters", "List Name Range=AM\n", 1, "", "", ""},
        {"name range read as three characters", "List Name Range=B-DX\n", 1, "", "B", "D"},
    };
    // Each round rewrites the whole file, so a key from the round before cannot linger, and the
    // settings are constructed after that because the constructor does the reading.
    for (const Case &c : cases) {
        site.writeIni("[Card]\n" + c.ini);
        const CardSearchSettings read(CardSearchSettings::CardList);
        EXPECT_EQ(read.sortCode, c.sortCode) << c.name;
        EXPECT_EQ(read.firstLetter, c.first) << c.name;
        EXPECT_EQ(read.lastLetter, c.last) << c.name;
        if (std::string(c.name) == "pattern cut to 30") {
            EXPECT_EQ(read.namePattern, std::string(30, 'x')) << c.name;
        }
    }
    SearchRecord r = emptyRecord();
    site.writeIni("[Card]\nList Format=x\n");
    // The sort code is 0 at this point. ToRecord still sets a flag, so the dialog opens with one
    // of its choices marked.
    CardSearchSettings(CardSearchSettings::CardList).ToRecord(r);
    EXPECT_EQ(r.byName, 1) << "sort code 0 is shown as Name";

    // A file that cannot be written is reported, not taken for saved.
    site.writeIni("");
    std::filesystem::permissions(site.ini(), std::filesystem::perms::owner_read);
    // The folder loses its write permission as well, so that Save cannot get round the read-only
    // file by putting a new one in its place. Permissions do not bind the root user, so this step
    // needs an ordinary account.
    std::filesystem::permissions(site.root(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    EXPECT_FALSE(s.Save()) << "read-only INI file";
    // Both permissions are given back so that the temporary site can be changed again afterwards.
    std::filesystem::permissions(site.root(), std::filesystem::perms::owner_all);
    std::filesystem::permissions(site.ini(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

TEST_F(CardSearch, TransferRecordRoundTrip) {
    EXPECT_EQ(offsetof(SearchRecord, namePattern), 0u);
    // The offsets fix the record's layout byte by byte. A text field is 30 characters and a
    // terminator, so the pattern fills 0 to 30; each letter takes 2 bytes, at 31 and 33; the range
    // takes 31 from 35. The four 16-bit flags then start at 66, an even offset that needs no
    // padding, and end at 74.
    EXPECT_EQ(offsetof(SearchRecord, firstLetter), 31u);
    EXPECT_EQ(offsetof(SearchRecord, lastLetter), 33u);
    EXPECT_EQ(offsetof(SearchRecord, cardRange), 35u);
    EXPECT_EQ(offsetof(SearchRecord, byName), 66u);
    EXPECT_EQ(offsetof(SearchRecord, byNumber), 68u);
    EXPECT_EQ(offsetof(SearchRecord, byNameAndNumber), 70u);
    EXPECT_EQ(offsetof(SearchRecord, byNumberAndName), 72u);
    EXPECT_EQ(sizeof(SearchRecord), 74u);

    for (int code = 1; code <= 4; ++code) {
        // "100-" and 26 nines make exactly 30 characters, the longest range the field holds, so a
        // cut one character too early would show in the comparison below.
        CardSearchSettings s = with("Ab?*", "CK", "100-" + std::string(26, '9'));
        s.nameRange = "C-K";
        s.sortCode = code;
        s.sortCodeText = std::to_string(code);
        SearchRecord r = emptyRecord();
        ASSERT_TRUE(s.ToRecord(r));
        // The flags stand in sort code order, so index i belongs to code i + 1 and exactly one of
        // them may be 1.
        const std::uint16_t flags[] = {r.byName, r.byNumber, r.byNameAndNumber, r.byNumberAndName};
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(flags[i], i + 1 == code ? 1 : 0) << "sort " << code << ", flag " << i;
        // Constructed from the empty INI file, so whatever matches s afterwards was carried by the
        // record.
        CardSearchSettings back(CardSearchSettings::CardList);
        ASSERT_TRUE(back.FromRecord(r));
        EXPECT_EQ(back.namePattern, s.namePattern) << "sort " << code;
        EXPECT_EQ(back.cardRange, s.cardRange) << "sort " << code;
        EXPECT_EQ(back.firstLetter, "C");
        EXPECT_EQ(back.lastLetter, "K");
        EXPECT_EQ(back.nameRange, "C-K");
        EXPECT_EQ(back.sortCode, code);
        EXPECT_EQ(back.sortCodeText, std::to_string(code));
    }

    // Letters come back as capitals, and one letter alone makes no range; no flag is Name.
    SearchRecord r = emptyRecord();
    SetField(r.firstLetter, "c");
    SetField(r.namePattern, std::string(40, 'p'));
    CardSearchSettings s(CardSearchSettings::CardList);
    // FromRecord works on the record itself: the small c is made a capital there before it is
    // copied to the settings. With no last letter the name range stays empty.
    s.FromRecord(r);
    EXPECT_EQ(std::string(r.firstLetter), "C") << "record's letter turned into a capital";
    EXPECT_EQ(s.firstLetter, "C");
    EXPECT_EQ(s.nameRange, "");
    EXPECT_EQ(s.namePattern, std::string(30, 'p')) << "field cut to its record size";
    EXPECT_EQ(s.sortCode, 1);
}

TEST_F(CardSearch, DialogEditsTheRecord) {
    SearchRecord record = emptyRecord();
    CardSearchSettings settings = with("A*", "AM", "100-200");
    settings.sortCode = 4;
    // Sort code 4 and three filled fields go in, so each control of the dialog has something to
    // show and something to lose.
    settings.ToRecord(record);

    SearchDialog dialog(nullptr, record);
    // The driver is queued before execute, which does not return until the dialog closes. The
    // lambda plays the operator in the meantime.
    ui::queueDialogDriver([&](ui::Dialog &d) {
        EXPECT_EQ(d.windowTitle(), "Search Fields");
        EXPECT_EQ(ui::windowProperty(&d, ProgramHelpProperty()), 85u);
        EXPECT_EQ(d.control<QLineEdit>(SearchDialog::NamePatternId)->text(), "A*");
        EXPECT_EQ(d.control<QLineEdit>(SearchDialog::FirstLetterId)->text(), "A");
        EXPECT_EQ(d.control<QLineEdit>(SearchDialog::LastLetterId)->text(), "M");
        EXPECT_EQ(d.control<QLineEdit>(SearchDialog::CardRangeId)->text(), "100-200");
        EXPECT_TRUE(d.control<QRadioButton>(SearchDialog::ByNumberAndNameId)->isChecked());

        auto *pattern = d.control<QLineEdit>(SearchDialog::NamePatternId);
        auto *last = d.control<QLineEdit>(SearchDialog::LastLetterId);
        auto *range = d.control<QLineEdit>(SearchDialog::CardRangeId);
        pattern->clear();
        // Typing and setText are both tried against the limit, here on the pattern and further
        // down on the range, because text can enter a field either way.
        QTest::keyClicks(pattern, std::string(40, 'x').c_str());
        EXPECT_EQ(pattern->text().size(), 30) << "pattern takes 30 characters";
        pattern->setText("   ");
        last->clear();
        // The 7 and the blank are refused one by one, and q arrives as Q. The field holds one
        // letter, so a refused key must not use up the place.
        QTest::keyClicks(last, "7 q");
        EXPECT_EQ(last->text(), "Q") << "letter edit";
        range->setText(QString(40, '1'));
        EXPECT_EQ(range->text().size(), 30) << "range takes 30 characters";
        d.control<QRadioButton>(SearchDialog::ByNumberId)->setChecked(true);

        // A letter, a second dash and a decimal point each make the range unreadable. OK then
        // leaves the dialog open with the entry selected, ready to be typed over, and the record
        // still holds what it was opened with.
        for (const char *bad : {"12a", "1-2-3", "1.5-7"}) {
            range->setText(bad);
            d.notify(ui::IdOk, ui::Notify::Clicked);
            EXPECT_TRUE(d.isRunning()) << bad;
            EXPECT_EQ(range->selectedText(), bad) << "range selected after " << bad;
            EXPECT_EQ(std::string(record.cardRange), "100-200") << "record untouched while open";
        }
        // Blanks count as an empty range and pass the check that stopped the three entries above,
        // so this OK closes the dialog.
        range->setText("  ");
        d.notify(ui::IdOk, ui::Notify::Clicked);
        EXPECT_FALSE(d.isRunning()) << "blanks-only range is no range";
    });
    EXPECT_EQ(dialog.execute(), ui::IdOk);
    EXPECT_EQ(std::string(record.namePattern), "") << "blanks only stored empty";
    EXPECT_EQ(std::string(record.firstLetter), "A");
    EXPECT_EQ(std::string(record.lastLetter), "Q");
    EXPECT_EQ(std::string(record.cardRange), "");
    // The choice moved from code 4 to code 2: the new flag is set and the old one must be cleared,
    // or the record would name two sort orders.
    EXPECT_EQ(record.byNumber, 1);
    EXPECT_EQ(record.byNumberAndName, 0);

    // Taking the record back rebuilds what is derived from it: A and Q give the range A-Q, and the
    // byNumber flag gives sort code 2. Pattern and card range came back empty, so the description
    // names the letters alone.
    settings.FromRecord(record);
    EXPECT_EQ(settings.nameRange, "A-Q");
    EXPECT_EQ(settings.sortCode, 2);
    std::string text;
    settings.Describe(text);
    EXPECT_EQ(text, "  [ Name Range: A-Q ]");
}

TEST_F(CardSearch, CancelAlwaysClosesAndKeepsTheRecord) {
    SearchRecord record = emptyRecord();
    with("A*", "", "5-9").ToRecord(record);
    // A byte copy of the whole record, taken before the dialog sees it, to compare with at the
    // end.
    const SearchRecord before = record;
    SearchDialog dialog(nullptr, record);
    ui::queueDialogDriver([&](ui::Dialog &d) {
        d.control<QLineEdit>(SearchDialog::CardRangeId)->setText("12a");
        // This entry is valid while the range is not. The refused OK must not store the good field
        // and leave out the bad one.
        d.control<QLineEdit>(SearchDialog::NamePatternId)->setText("B*");
        d.notify(ui::IdOk, ui::Notify::Clicked);
        ASSERT_TRUE(d.isRunning());
        d.notify(ui::IdCancel, ui::Notify::Clicked);
        EXPECT_FALSE(d.isRunning()) << "Cancel after a refused OK";
    });
    EXPECT_EQ(dialog.execute(), ui::IdCancel);
    // Compares every byte, including those behind the terminators, so even a rewrite with equal
    // text that left other bytes behind would be noticed.
    EXPECT_EQ(std::memcmp(&record, &before, sizeof record), 0) << "record as it was";
}
