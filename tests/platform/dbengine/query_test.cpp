/*
 * Tests the query text at two levels: parseQbe alone, and the same text prepared and executed by a
 * Statement on a table of four rows. The QueryTest helpers put a text together from one entry per
 * field, and select or change runs it. A selection comes back as a cursor whose rows are compared
 * as "Name/Zone " text in key order, so the expected strings depend on the rows SetUp inserts.
 * Changes go through execute, or through executeChange when a callback is to see the rows before
 * the commit. Several tests build on the table their earlier steps left, so those steps cannot be
 * reordered.
 */
#include "engine_fixture.h"
#include "platform/dbengine/qbe.h"

#include <sqlite3.h>

using namespace orvessa;
using namespace orvessa::test;
using dbengine::kOk;
using Kind = dbengine::QbeEntry::Kind;

TEST(QbeText, ReadsTheGrammarTheTableLayerWrites) {
    dbengine::QbeQuery q;
    // After C++ unescaping the first value reads "Dock \"1\" | x": the escaped quotes do not close
    // it, and the separator inside the quotes does not start a new entry.
    ASSERT_EQ(dbengine::parseQbe("C:\\Data\\door.db | Name | Zone | \r\n | Check = \"Dock \\\"1\\\" | x\" | Check blank | \r\n", q),
              kOk);
    EXPECT_EQ(q.path, "C:\\Data\\door.db");
    EXPECT_EQ(q.fieldNames, (std::vector<std::string>{"Name", "Zone"}));
    // Asserted, not just expected, because the lines below index into entries.
    ASSERT_EQ(q.entries.size(), 2u);
    EXPECT_EQ(q.entries[0].kind, Kind::checkEquals);
    EXPECT_EQ(q.entries[0].value, "Dock \"1\" | x");
    EXPECT_EQ(q.entries[1].kind, Kind::checkBlank);

    ASSERT_EQ(dbengine::parseQbe("/a | b/door.db | Name | Zone | \r\n |  | \"a\\\\b\", CHANGETO \"c\" | \r\n", q), kOk);
    EXPECT_EQ(q.path, "/a | b/door.db"); // a separator inside the path is kept
    // The same q is parsed into again, so none in place of the earlier checkEquals also shows that
    // a parse replaces what q held.
    EXPECT_EQ(q.entries[0].kind, Kind::none);
    EXPECT_EQ(q.entries[1].kind, Kind::changeTo);
    EXPECT_EQ(q.entries[1].value, "a\\b");
    EXPECT_EQ(q.entries[1].newValue, "c");

    // A change limited to the rows holding a value in another field.
    ASSERT_EQ(dbengine::parseQbe("door.db | Name | Zone | \r\n | \"7\" | \"a\", CHANGETO \"c\" | \r\n", q), kOk);
    EXPECT_EQ(q.entries[0].kind, Kind::equals);
    EXPECT_EQ(q.entries[0].value, "7");
    EXPECT_EQ(q.entries[1].kind, Kind::changeTo);
    // Quote and backslash are both escaped. Without the second, a text ending in a backslash would
    // swallow its own closing quote.
    EXPECT_EQ(dbengine::qbeQuote("say \"hi\" \\"), "\"say \\\"hi\\\" \\\\\"");

    ASSERT_EQ(dbengine::parseQbe("door.db | Name | Zone | \r\n | Check matches \"A\\\"*\" | Check | \r\n", q), kOk);
    EXPECT_EQ(q.entries[0].kind, Kind::checkMatches);
    EXPECT_EQ(q.entries[0].value, "A\"*");

    // List values are quoted one by one, so an empty text and one containing the separator both
    // survive. An empty list is still a checkIn entry, with no values.
    ASSERT_EQ(dbengine::parseQbe("door.db | Name | Zone | \r\n | Check in (\"A\\\"\", \"\", \" | x\") | Check in () | \r\n", q), kOk);
    EXPECT_EQ(q.entries[0].kind, Kind::checkIn);
    EXPECT_EQ(q.entries[0].values, (std::vector<std::string>{"A\"", "", " | x"}));
    EXPECT_EQ(q.entries[1].kind, Kind::checkIn);
    EXPECT_TRUE(q.entries[1].values.empty());
}

TEST(QbeText, RefusesAnythingElse) {
    // Each text is one step away from something the parser takes. The list ("D","E"), for
    // instance, lacks just the blank after its comma.
    const char *bad[] = {
        "door.db | Name | \r\n | Check | ",                // no final line break
        "door.db | Name | \r\n",                           // no condition line
        "door.db | Name | \r\n | Check | Check | \r\n",    // more entries than names
        "door.db | Name | \r\n | Check = Dock | \r\n",     // unquoted value
        "door.db | Name | \r\n | Check = \"Dock | \r\n",   // unclosed quote
        "door.db | Name | \r\n | blank | \r\n",            // an entry word of its own
        "door.db | Name | \r\n | Dock, CHANGETO \"x\" | \r\n",
        "door.db | Name | \r\n | Check\"Dock\" | \r\n",
        "door.db | Name | \r\n | Check matches D* | \r\n",
        "door.db | Name | \r\n | Check in (\"D\" | \r\n",
        "door.db | Name | \r\n | Check in (\"D\",\"E\") | \r\n",
        "door.db | Name | \r\n | Check in (D) | \r\n",
    };
    for (const char *text : bad) {
        dbengine::QbeQuery q;
        EXPECT_EQ(dbengine::parseQbe(text, q), dbengine::kFailure) << text;
        // kFailure alone could come from another cause; the message ties the refusal to the
        // grammar.
        EXPECT_NE(dbengine::lastError().message.find("not understood"), std::string::npos) << text;
    }
}

class QueryTest : public EngineTest {
protected:
    // The values overlap on purpose of the conditions: Zone A alone fits two rows and Count 2
    // alone fits two, but both together leave Gate/A. O'Hare brings a quote in a key and an empty
    // Zone. The cursor closes when SetUp returns.
    void SetUp() override {
        EngineTest::SetUp();
        auto c = open();
        insert(*c, "Dock", "A", 1, 5);
        insert(*c, "Dock", "B", 2, 5);
        insert(*c, "Gate", "A", 2, 7);
        insert(*c, "O'Hare", "", 3, 7);
    }
    // Entries go in as given, so callers write the quotes themselves and an empty string leaves an
    // entry empty. The first field name starts three characters after the path, which the tests
    // that replace parts of the text count on.
    std::string query(const std::string &name, const std::string &zone, const std::string &count,
                      const std::string &level) {
        return path + " | Name | Zone | Count | Level | \r\n | " + name + " | " + zone + " | " + count + " | " +
               level + " | \r\n";
    }
    // Runs a selection and lists the answer's rows.
    std::string select(const std::string &text, dbengine::Result expect = kOk) {
        std::unique_ptr<dbengine::Statement> st;
        db->allocateStatement(st);
        EXPECT_EQ(st->setProperty(dbengine::kAnswerKindProperty, 3), kOk);
        const dbengine::Result prepared = st->prepare(text);
        EXPECT_EQ(prepared, expect) << dbengine::lastError().message;
        // A marker of its own, since an empty string already stands for an answer without rows.
        if (prepared != kOk)
            return "<refused>";
        std::unique_ptr<dbengine::Cursor> answer;
        EXPECT_EQ(st->execute(answer), kOk);
        return answer ? walk(*answer) : "<no answer>";
    }
    // Hands back the first result that is not kOk, from prepare or execute, so a caller can expect
    // a refusal without caring which step gave it.
    dbengine::Result change(const std::string &text) {
        std::unique_ptr<dbengine::Statement> st;
        db->allocateStatement(st);
        std::unique_ptr<dbengine::Cursor> none;
        dbengine::Result r = st->prepare(text);
        return r == kOk ? st->execute(none) : r;
    }
};

TEST_F(QueryTest, SelectionsMatchByBoundValues) {
    struct Case {
        const char *name, *zone, *count, *level, *rows;
    };
    // The OR value would fit all rows if it were pasted into the statement; bound, it is merely a
    // name no row has. Count = "2.0" finds the rows holding 2, so numbers compare by value and not
    // by their text.
    const Case cases[] = {
        {"Check", "Check", "Check", "Check", "Dock/A Dock/B Gate/A O'Hare/ "},
        {"Check = \"Dock\"", "Check", "Check", "Check", "Dock/A Dock/B "},
        {"Check", "Check = \"A\"", "Check = \"2\"", "Check", "Gate/A "},
        {"Check", "Check blank", "Check", "Check", "O'Hare/ "},
        {"Check = \"O'Hare\"", "Check", "Check", "Check = \"7\"", "O'Hare/ "},
        {"Check = \"x' OR '1'='1\"", "Check", "Check", "Check", ""},
        {"Check", "Check", "Check = \"2.0\"", "Check", "Dock/B Gate/A "},
        {"Check", "Check", "Check = \"two\"", "Check", ""},   // not a number: no row
        {"Check", "Check", "Check blank", "Check", ""},       // numbers are never blank
        {"Check", "Check", "Check", "Check = \"70000\"", ""}, // beyond a short
    };
    for (const auto &k : cases)
        EXPECT_EQ(select(query(k.name, k.zone, k.count, k.level)), k.rows) << k.name << " " << k.zone;
}

TEST_F(QueryTest, AnswersCountBlockAndRefuseChanges) {
    std::unique_ptr<dbengine::Statement> st;
    db->allocateStatement(st);
    ASSERT_EQ(st->prepare(query("Check", "Check", "Check = \"2\"", "Check")), kOk);
    std::unique_ptr<dbengine::Cursor> answer;
    ASSERT_EQ(st->execute(answer), kOk);
    EXPECT_TRUE(answer->properties().answer);
    long count = 0;
    ASSERT_EQ(answer->recordCount(count), kOk);
    // Dock/B and Gate/A hold Count 2.
    EXPECT_EQ(count, 2);
    std::vector<std::uint8_t> rec(answer->properties().recordSize);
    // The answer is put on a row first, so the failed delete is not for want of a current row.
    ASSERT_EQ(answer->next(rec.data()), kOk);
    EXPECT_EQ(answer->deleteCurrent(), dbengine::kFailure);
    EXPECT_NE(dbengine::lastError().message.find("answer cannot be changed"), std::string::npos);
}

TEST_F(QueryTest, FieldTextsOfAnAnswerAreItsRowsOnly) {
    auto namesOf = [&](const std::string &text) {
        std::unique_ptr<dbengine::Statement> st;
        db->allocateStatement(st);
        EXPECT_EQ(st->prepare(text), kOk) << dbengine::lastError().message;
        std::unique_ptr<dbengine::Cursor> answer;
        EXPECT_EQ(st->execute(answer), kOk);
        std::string names;
        if (!answer)
            return std::string("<no answer>");
        // Reads field 1, the Name, with room for 64 bytes. Names from the whole table would
        // include O'Hare, which the first query must not give.
        EXPECT_EQ(answer->readFieldTexts(1, 64, [&](const char *t) { names += std::string(t) + " "; }), kOk);
        return names;
    };
    EXPECT_EQ(namesOf(query("Check", "Check", "Check = \"2\"", "Check")), "Dock Gate ");
    EXPECT_EQ(namesOf(query("Check", "Check blank", "Check", "Check")), "O'Hare ");
    EXPECT_EQ(namesOf(query("Check", "Check", "Check = \"two\"", "Check")), "") << "matches nothing";
}

// Key and other fields in any order, one named twice, through a condition on the second key
// field that also matches a value with trailing blanks; texts cut to the room given.
TEST_F(QueryTest, FieldRowsTakeAnyFieldsInKeyOrder) {
    {
        // The block closes the inserting cursor before the query is prepared. The row goes in last
        // but sorts first, so the expected text also checks key order.
        auto c = open();
        insert(*c, "Aisle", "A  ", 4.5, -3);
    }
    std::unique_ptr<dbengine::Statement> st;
    db->allocateStatement(st);
    ASSERT_EQ(st->prepare(query("Check", "Check = \"A\"", "Check", "Check")), kOk) << dbengine::lastError().message;
    std::unique_ptr<dbengine::Cursor> answer;
    ASSERT_EQ(st->execute(answer), kOk);
    auto rowsOf = [&](std::size_t room) {
        std::string rows;
        // The fields come out in the order asked: Level, Zone, Name, Zone again, Count. For the
        // new row that is -3, "A  ", Aisle, "A  ", 4.5. The vector's pointers are copied into rows
        // inside the callback and not kept.
        EXPECT_EQ(answer->readFieldTexts({4, 2, 1, 2, 3}, room,
                                         [&](const std::vector<const char *> &texts) {
                                             for (const char *t : texts)
                                                 rows += std::string(t) + "|";
                                             rows += " ";
                                         }),
                  kOk);
        return rows;
    };
    EXPECT_EQ(rowsOf(64), "-3|A  |Aisle|A  |4.5| 5|A|Dock|A|1| 7|A|Gate|A|2| ");
    // The room counts the closing null, so 3 leaves two characters: Aisle becomes Ai and 4.5
    // becomes "4.", while -3 still fits.
    EXPECT_EQ(rowsOf(3), "-3|A |Ai|A |4.| 5|A|Do|A|1| 7|A|Ga|A|2| ");
}

TEST_F(QueryTest, QueriesThatDoNotFitAreRefused) {
    // The grammar is fine in these texts; what fails is the match with the table: two names for a
    // table of four fields, an empty entry in a selection, an unknown field, a path with no table.
    EXPECT_EQ(select(path + " | Name | Zone | \r\n | Check | Check | \r\n", dbengine::kFailure), "<refused>");
    EXPECT_EQ(select(query("Check", "", "Check", "Check"), dbengine::kFailure), "<refused>"); // a field left out
    EXPECT_EQ(select(query("Check", "Check", "Check", "Check").replace(path.size() + 3, 4, "Nome"), dbengine::kFailure),
              "<refused>");
    EXPECT_EQ(select(query("Check", "Check", "Check", "Check").replace(0, path.size(), path + "x"), dbengine::kFailure),
              "<refused>");
    std::unique_ptr<dbengine::Statement> st;
    db->allocateStatement(st);
    EXPECT_EQ(st->setProperty(0x1234, 1), dbengine::kFailure);
    std::unique_ptr<dbengine::Cursor> answer;
    EXPECT_EQ(st->execute(answer), dbengine::kFailure); // nothing prepared
}

TEST_F(QueryTest, ChangeToRewritesMatchingValuesOnly) {
    // Fits Dock/A and Gate/A. The other entries are empty, so they neither limit nor change
    // anything.
    ASSERT_EQ(change(query("", "\"A\", CHANGETO \"C\"", "", "")), kOk);
    auto c = open();
    EXPECT_EQ(walk(*c), "Dock/B Dock/C Gate/C O'Hare/ ");
    // Values travel bound: quotes and SQL words are plain text.
    ASSERT_EQ(change(query("\"O'Hare\", CHANGETO \"x';DROP--\"", "", "", "")), kOk);
    // The cursor opened before this change shows its result, so an open cursor does not have to be
    // reopened after another statement's commit.
    EXPECT_EQ(walk(*c), "Dock/B Dock/C Gate/C x';DROP--/ ");
    // A change that would make two rows one is refused whole.
    EXPECT_EQ(change(query("", "\"B\", CHANGETO \"C\"", "", "")), dbengine::kDuplicateKey);
    // Dock/B would have become Dock/C, a key that is already there.
    EXPECT_EQ(walk(*c), "Dock/B Dock/C Gate/C x';DROP--/ ");
    // The new value has to suit its field as well: "lots" is no number, so Count is left alone.
    EXPECT_EQ(change(query("", "", "\"2\", CHANGETO \"lots\"", "")), dbengine::kFailure);
    ASSERT_EQ(change(query("", "", "\"2\", CHANGETO \"4.5\"", "")), kOk);
    std::vector<std::uint8_t> rec(c->properties().recordSize);
    auto key = row(*c, "Gate", "C");
    // The key buffer and rec are separate, so the 4.5 read below comes from the table and not from
    // the key that was built.
    ASSERT_EQ(c->seekKey(0, key.data(), rec.data()), kOk);
    EXPECT_EQ(text(*c, rec.data(), 3), "4.5");
}

// A change with its rows noted: the rows changed, each as it was and as it is, before the
// commit; a note that fails leaves the table as it was, and no row to change asks for none.
TEST_F(QueryTest, ChangeToHandsTheRowsItChangesBeforeItsCommit) {
    auto c = open();
    // The callback gets all old records back to back in one buffer and all new ones in another.
    // This size is the step between them, and the same offset in both gives one row before and
    // after.
    const auto size = static_cast<std::size_t>(c->properties().recordSize);
    const auto noted = [&](const std::string &sql, bool answer, std::string &seen) {
        std::unique_ptr<dbengine::Statement> st;
        db->allocateStatement(st);
        EXPECT_EQ(st->prepare(sql), kOk);
        // Set before the run, so it stays when the callback is not called; the callback clears it
        // first.
        seen = "<none>";
        return st->executeChange([&](const std::vector<std::uint8_t> &was, const std::vector<std::uint8_t> &now) {
            seen.clear();
            EXPECT_EQ(was.size(), now.size());
            // Each piece reads old Name/old Zone>new Zone/new Count. Dock/A with Count 1 changed
            // to Zone C gives "Dock/A>C/1 ".
            for (std::size_t at = 0; at < was.size(); at += size)
                seen += text(*c, was.data() + at, 1) + "/" + text(*c, was.data() + at, 2) + ">" +
                        text(*c, now.data() + at, 2) + "/" + text(*c, now.data() + at, 3) + " ";
            return answer;
        });
    };
    std::string seen;
    EXPECT_EQ(noted(query("", "\"A\", CHANGETO \"C\"", "", ""), false, seen), dbengine::kFailure);
    EXPECT_EQ(seen, "Dock/A>C/1 Gate/A>C/2 ");
    EXPECT_EQ(walk(*c), "Dock/A Dock/B Gate/A O'Hare/ ") << "a failed note keeps nothing of the change";
    // Zone "A  " finds the rows with A, trailing blanks aside: Dock/A and Gate/A. The condition
    // 2.0 on Count then leaves Gate/A, so a plain value in one field limits the change made in
    // another.
    EXPECT_EQ(noted(query("", "\"A  \", CHANGETO \"C\"", "\"2.0\"", ""), true, seen), kOk);
    EXPECT_EQ(seen, "Gate/A>C/2 ");
    EXPECT_EQ(walk(*c), "Dock/A Dock/B Gate/C O'Hare/ ");
    EXPECT_EQ(noted(query("", "", "\"2\", CHANGETO \"4.5\"", ""), true, seen), kOk);
    // A change outside the key: both rows keep their Zone, and just the Count moves from 2 to 4.5.
    EXPECT_EQ(seen, "Dock/B>B/4.5 Gate/C>C/4.5 ");
    EXPECT_EQ(noted(query("", "\"Nowhere\", CHANGETO \"x\"", "", ""), true, seen), kOk);
    EXPECT_EQ(seen, "<none>");
    // Dock/A would collide with Dock/B. The result is kDuplicateKey although the callback would
    // have agreed, and Gate/C and the rest stay as they were.
    EXPECT_EQ(noted(query("", "\"A\", CHANGETO \"B\"", "", ""), true, seen), dbengine::kDuplicateKey);
    EXPECT_EQ(seen, "<none>") << "a change refused is not noted";
    EXPECT_EQ(walk(*c), "Dock/A Dock/B Gate/C O'Hare/ ");
}

// A pattern is bound, never part of the statement: quotes and LIKE's or GLOB's own characters
// are themselves. A number field matches no pattern, and a cell holding no text is met (the
// walk calls the table damaged) instead of left out.
TEST_F(QueryTest, MatchesTakesAWildcardPattern) {
    // Star and question mark are the wildcards here. Percent and square brackets stand for
    // themselves, so "D[o]ck" does not find Dock, and an empty pattern finds the empty Zone.
    const struct {
        const char *name, *zone, *count, *rows;
    } cases[] = {
        {"Check matches \"D*\"", "Check", "Check", "Dock/A Dock/B "},
        {"Check matches \"?ate\"", "Check matches \"A\"", "Check", "Gate/A "},
        {"Check matches \"O'*\"", "Check matches \"\"", "Check", "O'Hare/ "},
        {"Check matches \"*' OR '1'='1\"", "Check", "Check", ""},
        {"Check matches \"%\"", "Check", "Check", ""},
        {"Check matches \"D[o]ck\"", "Check", "Check", ""},
        {"Check matches \"*\"", "Check", "Check matches \"2*\"", ""},
    };
    for (const auto &k : cases)
        EXPECT_EQ(select(query(k.name, k.zone, k.count, "Check")), k.rows) << k.name << " " << k.zone;

    // The engine lets go of the file before a second SQLite connection writes to it directly.
    dbengine::shutdown();
    sqlite3 *raw = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &raw), SQLITE_OK);
    // Stores a blob in Gate's Zone, a kind of cell that a text field should not hold; c1 and c2
    // are the columns of Name and Zone.
    ASSERT_EQ(sqlite3_exec(raw, "UPDATE rows SET c2 = x'41' WHERE c1 = 'Gate'", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(raw);
    std::unique_ptr<dbengine::Statement> st;
    db->allocateStatement(st);
    ASSERT_EQ(st->prepare(query("Check", "Check matches \"B\"", "Check", "Check")), kOk);
    std::unique_ptr<dbengine::Cursor> answer;
    ASSERT_EQ(st->execute(answer), kOk);
    std::vector<std::uint8_t> rec(answer->properties().recordSize);
    dbengine::Result r;
    // Runs past the good rows: Dock/B fits the pattern and is read before the walk reaches Gate.
    while ((r = answer->next(rec.data())) == kOk) {
    }
    // A plain end of rows here would mean that the bad cell was passed over in silence.
    EXPECT_EQ(r, dbengine::kIndexOutOfDate) << dbengine::lastError().message;
}
