// Operator accounts written to table "operator", on table files and on the SQL server: the
// password only as a salted hash, an edit without one keeps the stored credential as it is,
// the mask within the writer's rights, a changed user id that is taken keeps the old row, and
// an account changed elsewhere since it was loaded is not written back over that change.
#include "card/shell/operator_store.h"
#include "common/pxtables/operator_password.h"
#include "platform/dbengine/dbengine.h"
#include "tests/dbshell/shell/shell_fixture.h"

#include <functional>

using namespace orvessa;
using shelltest::Engine;

namespace {

constexpr std::uint32_t kMaster = 0x1FFFF, kLimited = 2 | 16 | 32 | 65536;

class OperatorStoreTest : public shelltest::ShellTablesTest {
protected:
    void SetUp() override {
        ShellTablesTest::SetUp();
        if (IsSkipped())
            return;
        table_ = std::make_unique<pxOperator>();
        ASSERT_TRUE(table_->Create());
    }
    void TearDown() override {
        table_.reset();
        ShellTablesTest::TearDown();
    }
    pxOperator &table() { return *table_; }

    // A new account as the editor stores it.
    bool add(const std::string &id, const std::string &password, std::uint32_t mask,
             std::uint32_t grantor = kMaster) {
        return StoreOperatorAccount(table(), 1, pxOperatorRecord(), {id, id + " the operator", password, mask},
                                    grantor);
    }
    std::optional<pxOperatorRecord> row(const std::string &id) {
        pxOperatorRecord r;
        r.SetText("UserId", id);
        return table().Find(r) ? std::optional(r) : std::nullopt;
    }
    // The account as an editor loads it, changed and stored in mode 2.
    bool edit(const std::string &id, OperatorAccountEdit change, std::uint32_t grantor = kMaster) {
        const auto loaded = row(id);
        EXPECT_TRUE(loaded.has_value()) << id;
        return loaded && StoreOperatorAccount(table(), 2, *loaded, change, grantor);
    }

    std::unique_ptr<pxOperator> table_;
};

} // namespace

TEST_P(OperatorStoreTest, PasswordsAreKeptAsSaltedHashesOnly) {
    ASSERT_TRUE(add("ANNA", "Secret7", 16));
    ASSERT_TRUE(add("BERT", "Secret7", 16));
    ASSERT_TRUE(add("CARL", "", 16)) << "an empty password is accepted";
    const std::string anna = row("ANNA")->Text("Password"), bert = row("BERT")->Text("Password");
    EXPECT_EQ(anna.find("Secret7"), std::string::npos) << anna;
    EXPECT_NE(anna, bert) << "the same password, two salts";
    EXPECT_TRUE(pxOperatorPasswordMatches(*row("ANNA"), "Secret7"));
    EXPECT_TRUE(pxOperatorPasswordMatches(*row("BERT"), "Secret7"));
    EXPECT_FALSE(pxOperatorPasswordMatches(*row("ANNA"), "secret7"));
    EXPECT_NE(std::string(row("CARL")->Text("Password")), "") << "the hash of the empty text";
    EXPECT_TRUE(pxOperatorPasswordMatches(*row("CARL"), ""));
    EXPECT_FALSE(pxOperatorPasswordMatches(*row("CARL"), "x"));
}

TEST_P(OperatorStoreTest, AnEditWithoutAPasswordKeepsTheCredentialAsItIs) {
    ASSERT_TRUE(add("ANNA", "Secret7", 16));
    const std::string before = row("ANNA")->Text("Password");
    ASSERT_TRUE(edit("ANNA", {"ANNA", "Anna Berg", std::nullopt, 16 | 32}));
    EXPECT_EQ(std::string(row("ANNA")->Text("Password")), before);
    EXPECT_STREQ(row("ANNA")->Text("Name"), "Anna Berg");
    EXPECT_EQ(row("ANNA")->Number("Privilege Mask"), 48);

    ASSERT_TRUE(edit("ANNA", {"ANNE", "Anna Berg", std::nullopt, 16})) << "a new user id";
    EXPECT_FALSE(row("ANNA").has_value());
    EXPECT_EQ(std::string(row("ANNE")->Text("Password")), before);

    ASSERT_TRUE(edit("ANNE", {"ANNE", "Anna Berg", std::string("Other9"), 16}));
    EXPECT_FALSE(pxOperatorPasswordMatches(*row("ANNE"), "Secret7"));
    EXPECT_TRUE(pxOperatorPasswordMatches(*row("ANNE"), "Other9"));
}

TEST_P(OperatorStoreTest, TheMaskStaysWithinTheWritersRights) {
    ASSERT_TRUE(add("NEW", "pw", kMaster, kLimited));
    EXPECT_EQ(row("NEW")->Number("Privilege Mask"), kLimited) << "Master asked by a limited operator";
    ASSERT_TRUE(add("ALL", "pw", kMaster, kMaster));
    EXPECT_EQ(row("ALL")->Number("Privilege Mask"), kMaster);

    // Events Acknowledge (0x100) is not the limited operator's to give or take.
    ASSERT_TRUE(add("EVENTS", "pw", 0x100 | 16));
    ASSERT_TRUE(edit("EVENTS", {"EVENTS", "", std::nullopt, kMaster}, kLimited));
    EXPECT_EQ(row("EVENTS")->Number("Privilege Mask"), 0x100 | kLimited);
    ASSERT_TRUE(edit("EVENTS", {"EVENTS", "", std::nullopt, 0}, kLimited));
    EXPECT_EQ(row("EVENTS")->Number("Privilege Mask"), 0x100);
}

// Another station took the id meanwhile: the insert or the replace fails whole.
TEST_P(OperatorStoreTest, ATakenUserIdKeepsEveryRowAsItWas) {
    ASSERT_TRUE(add("ANNA", "a", 16));
    ASSERT_TRUE(add("BERT", "b", 32));
    const pxOperatorRecord anna = *row("ANNA"), bert = *row("BERT");
    EXPECT_TRUE(OperatorUserIdTaken(table(), "ANNA"));
    EXPECT_FALSE(OperatorUserIdTaken(table(), "CARL"));

    EXPECT_FALSE(add("BERT", "x", 1));
    EXPECT_FALSE(edit("ANNA", {"BERT", "renamed", std::string("new"), 1}));
    for (const pxOperatorRecord *was : {&anna, &bert}) {
        const auto now = row(was->Text("UserId"));
        ASSERT_TRUE(now.has_value()) << was->Text("UserId");
        EXPECT_STREQ(now->Text("Name"), was->Text("Name"));
        EXPECT_STREQ(now->Text("Password"), was->Text("Password"));
        EXPECT_EQ(now->Number("Privilege Mask"), was->Number("Privilege Mask"));
    }
    EXPECT_EQ(table().RecordCount(), 2);
}

// Another station's write between this editor's load and its save: the save is refused and
// the other station's row stays as that station left it.
TEST_P(OperatorStoreTest, AnAccountChangedSinceItWasLoadedIsNotWrittenBack) {
    struct Case {
        const char *name;
        std::function<bool(pxOperator &, pxOperatorRecord &)> elsewhere;
        orvessa::dbengine::Result result;
    };
    const Case cases[] = {
        {"a new password",
         [](pxOperator &t, pxOperatorRecord &r) { return pxSetOperatorPassword(r, "Theirs1") && t.Update(r); },
         orvessa::dbengine::kRecordChanged},
        {"another name", [](pxOperator &t, pxOperatorRecord &r) {
             r.SetText("Name", "Theirs");
             return t.Update(r);
         },
         orvessa::dbengine::kRecordChanged},
        {"another mask",
         [](pxOperator &t, pxOperatorRecord &r) {
             r.SetNumber("Privilege Mask", 4);
             return t.Update(r);
         },
         orvessa::dbengine::kRecordChanged},
        {"deleted", [](pxOperator &t, pxOperatorRecord &r) { return t.Delete(r); }, orvessa::dbengine::kRowNotFound},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(add("ANNA", "Secret7", 16));
        const pxOperatorRecord loaded = *row("ANNA");
        pxOperator other;
        pxOperatorRecord theirs = loaded;
        ASSERT_TRUE(c.elsewhere(other, theirs));
        const auto before = row("ANNA");

        const OperatorAccountEdit mine{"ANNA", "Anna Berg", std::string("Mine2"), 48};
        EXPECT_FALSE(StoreOperatorAccount(table(), 2, loaded, mine, kMaster));
        EXPECT_EQ(table().LastResult(), c.result);
        const auto after = row("ANNA");
        ASSERT_EQ(after.has_value(), before.has_value());
        if (after) {
            EXPECT_STREQ(after->Text("Name"), before->Text("Name"));
            EXPECT_STREQ(after->Text("Password"), before->Text("Password"));
            EXPECT_EQ(after->Number("Privilege Mask"), before->Number("Privilege Mask"));
        }
        pxOperatorRecord gone;
        gone.SetText("UserId", "ANNA");
        table().Delete(gone);
    }
}

// Two editors load one account: the first save is kept, the second refused; loaded afresh, the
// second editor's change is written, and so is a rename.
TEST_P(OperatorStoreTest, OfTwoEditorsOfOneAccountOnlyTheFirstSaveIsWritten) {
    ASSERT_TRUE(add("ANNA", "Secret7", 16));
    const pxOperatorRecord first = *row("ANNA"), second = *row("ANNA");
    ASSERT_TRUE(StoreOperatorAccount(table(), 2, first, {"ANNA", "", std::string("First1"), 16}, kMaster));
    EXPECT_FALSE(StoreOperatorAccount(table(), 2, second, {"ANNA", "Anna Berg", std::nullopt, 48}, kMaster));
    EXPECT_TRUE(pxOperatorPasswordMatches(*row("ANNA"), "First1"));
    EXPECT_STREQ(row("ANNA")->Text("Name"), "");
    EXPECT_EQ(row("ANNA")->Number("Privilege Mask"), 16);

    ASSERT_TRUE(edit("ANNA", {"ANNA", "Anna Berg", std::nullopt, 48}));
    EXPECT_STREQ(row("ANNA")->Text("Name"), "Anna Berg");
    EXPECT_EQ(row("ANNA")->Number("Privilege Mask"), 48);
    EXPECT_TRUE(pxOperatorPasswordMatches(*row("ANNA"), "First1"));
    ASSERT_TRUE(edit("ANNA", {"ANNE", "Anna Berg", std::nullopt, 48}));
    EXPECT_FALSE(row("ANNA").has_value());
    EXPECT_TRUE(pxOperatorPasswordMatches(*row("ANNE"), "First1"));
    EXPECT_EQ(table().RecordCount(), 1);
}

// A new user id is held to the account as loaded too: over another station's change or delete
// the rename is refused, the account keeps its id and that change, and no new id is made.
TEST_P(OperatorStoreTest, ARenameOfAnAccountChangedSinceItWasLoadedIsRefused) {
    struct Case {
        const char *name;
        std::function<bool(pxOperator &, pxOperatorRecord &)> elsewhere;
        orvessa::dbengine::Result result;
    };
    const Case cases[] = {
        {"a new password",
         [](pxOperator &t, pxOperatorRecord &r) { return pxSetOperatorPassword(r, "Theirs1") && t.Update(r); },
         orvessa::dbengine::kRecordChanged},
        {"deleted", [](pxOperator &t, pxOperatorRecord &r) { return t.Delete(r); }, orvessa::dbengine::kRowNotFound},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(add("ANNA", "Secret7", 16));
        const pxOperatorRecord loaded = *row("ANNA");
        pxOperator other;
        pxOperatorRecord theirs = loaded;
        ASSERT_TRUE(c.elsewhere(other, theirs));
        const auto before = row("ANNA");
        EXPECT_FALSE(StoreOperatorAccount(table(), 2, loaded, {"ANNE", "Anna Berg", std::nullopt, 48}, kMaster));
        EXPECT_EQ(table().LastResult(), c.result);
        EXPECT_FALSE(row("ANNE").has_value()) << "no account under the new id";
        ASSERT_EQ(row("ANNA").has_value(), before.has_value());
        if (before) {
            EXPECT_TRUE(pxOperatorPasswordMatches(*row("ANNA"), "Theirs1"));
        }
        pxOperatorRecord gone;
        gone.SetText("UserId", "ANNA");
        table().Delete(gone);
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, OperatorStoreTest, ::testing::Values(Engine::tables, Engine::sql),
                         shelltest::engineName);
