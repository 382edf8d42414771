/*
 * Exercises the registry store on disk through its write, read, delete and key calls. Each test
 * gets a temporary folder of its own, named to the store by an environment variable, so values do
 * not pass from one test to the next. Keys are built from one base path plus an operator id, the
 * part the tests vary by case, by path characters and by length.
 */
#include "platform/registry/registry.h"
#include "tests/support/temp_site.h"

#include <cstdlib>
#include <gtest/gtest.h>

using namespace orvessa::registry;
using orvessa::test::TempDir;

namespace {

class Registry : public ::testing::Test {
protected:
    void SetUp() override { setenv("ORVESSA_REGISTRY_DIR", dir.c_str(), 1); }
    void TearDown() override { unsetenv("ORVESSA_REGISTRY_DIR"); }
    TempDir tmp;
    // Built from tmp, so it must stay declared after it: members are initialised in order of
    // declaration.
    std::string dir = tmp.str() + "/registry";
    const KeyPath base{"SOFTWARE", "Velcor Access Control", "Orvessa", "Operator"};
    KeyPath operatorKey(const std::string &op) const {
        KeyPath k = base;
        k.push_back(op);
        k.push_back("Commander");
        return k;
    }
};

} // namespace

TEST_F(Registry, NumbersAndTextsRoundTripWithNamesComparedWithoutCase) {
    EXPECT_FALSE(keyExists(Hive::LocalMachine, operatorKey("Default")));
    ASSERT_TRUE(writeNumber(Hive::LocalMachine, operatorKey("Default"), "X", 20));
    ASSERT_TRUE(writeText(Hive::LocalMachine, operatorKey("Default"), "Last\tView", "line1\nline2 100%"));
    EXPECT_TRUE(keyExists(Hive::LocalMachine, operatorKey("DEFAULT")));
    EXPECT_EQ(readValue(Hive::LocalMachine, operatorKey("default"), "x")->number, 20u);
    EXPECT_EQ(readValue(Hive::LocalMachine, operatorKey("Default"), "LAST\tVIEW")->text, "line1\nline2 100%");
    // The text has 16 characters (5, a line break, 10); the size counts one more, as a registry
    // text includes its terminating zero.
    EXPECT_EQ(readValue(Hive::LocalMachine, operatorKey("Default"), "Last\tView")->byteSize(), 17u);
    EXPECT_FALSE(readValue(Hive::CurrentUser, operatorKey("Default"), "X")) << "hives are apart";

    ASSERT_TRUE(writeNumber(Hive::LocalMachine, operatorKey("Default"), "x", 0xFFFFFFFFu));
    EXPECT_EQ(readValue(Hive::LocalMachine, operatorKey("Default"), "X")->number, 0xFFFFFFFFu) << "overwritten in place";
    EXPECT_TRUE(deleteValue(Hive::LocalMachine, operatorKey("Default"), "X"));
    EXPECT_FALSE(readValue(Hive::LocalMachine, operatorKey("Default"), "X"));
}

TEST_F(Registry, HostileOperatorIdsStayInsideTheirOwnKey) {
    const char *ids[] = {"..", "../../etc", "Default\\Commander", "a/b", "%2e%2e", ".", "Bob Smith"};
    for (const char *id : ids) {
        ASSERT_TRUE(writeNumber(Hive::LocalMachine, operatorKey(id), "X", 7)) << id;
        const std::string folder = escapeKeyName(id);
        EXPECT_EQ(folder.find_first_of("/.\\"), std::string::npos) << id;
        // This test writes nothing under "Default", so a value found there could only have come
        // from one of the ids above.
        EXPECT_FALSE(readValue(Hive::LocalMachine, operatorKey("Default"), "X")) << id << " reached Default's key";
    }
    // Nothing was written outside the store.
    for (const auto &e : std::filesystem::recursive_directory_iterator(tmp.path()))
        EXPECT_EQ(e.path().string().rfind(dir, 0), 0u) << e.path();
    EXPECT_EQ(readValue(Hive::LocalMachine, operatorKey("Default\\Commander"), "X")->number, 7u);
}

TEST_F(Registry, EmptyOrOverlongNamesAreRefused) {
    EXPECT_FALSE(writeNumber(Hive::LocalMachine, operatorKey(""), "X", 1));
    EXPECT_FALSE(readValue(Hive::LocalMachine, operatorKey(""), "X"));
    // The limit is not on the raw length: 100 slashes are refused while 200 plain letters pass,
    // since a slash cannot stand in a folder name and has to be escaped.
    EXPECT_FALSE(writeNumber(Hive::LocalMachine, operatorKey(std::string(100, '/')), "X", 1));
    EXPECT_TRUE(writeNumber(Hive::LocalMachine, operatorKey(std::string(200, 'a')), "X", 1));
}
