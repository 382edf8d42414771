// Operator accounts written to table "operator", on table files and on the SQL server: the
// password only as a salted hash, an edit without one keeps the stored credential as it is,
// the mask within the writer's rights, and a changed user id that is taken keeps the old row.
#include "card/shell/operator_store.h"
#include "common/pxtables/operator_password.h"
#include "tests/dbshell/shell_fixture.h"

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

INSTANTIATE_TEST_SUITE_P(Engines, OperatorStoreTest, ::testing::Values(Engine::tables, Engine::sql),
                         shelltest::engineName);
