/*
 * Checks that the runtime folder named by the environment is created, or tightened, to owner-only
 * access, and that endpoint names become single, case-folded file names inside it.
 */
#include "platform/runtime/runtime_dir.h"
#include "tests/support/temp_site.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace orvessa;

TEST(RuntimeDir, CreatedPrivateUnderOverride) {
    test::TempDir tmp;
    const auto wanted = tmp.path() / "rt";
    setenv("ORVESSA_RUNTIME_DIR", wanted.c_str(), 1);
    auto dir = runtime::runtimeDir();
    ASSERT_TRUE(dir);
    EXPECT_EQ(*dir, wanted);
    struct stat st {};
    ASSERT_EQ(stat(wanted.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    unsetenv("ORVESSA_RUNTIME_DIR");
}

TEST(RuntimeDir, OpenFolderIsMadePrivate) {
    test::TempDir tmp;
    // Starts from a folder that others can read, so the 0700 below must come from runtimeDir()
    // changing an existing folder.
    chmod(tmp.path().c_str(), 0755);
    setenv("ORVESSA_RUNTIME_DIR", tmp.path().c_str(), 1);
    ASSERT_TRUE(runtime::runtimeDir());
    struct stat st {};
    ASSERT_EQ(stat(tmp.path().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    unsetenv("ORVESSA_RUNTIME_DIR");
}

TEST(RuntimeDir, EndpointNamesFoldCaseAndCannotEscape) {
    struct Case { const char *kind, *name, *want; };
    const Case cases[] = {
        {"mailslot", "messages", "mailslot.messages"},
        {"mailslot", "Messages", "mailslot.messages"},
        {"dde", "IOServer", "dde.ioserver"},
        {"pipe", "../etc/passwd", "pipe.%2e%2e%2fetc%2fpasswd"},
        {"pipe", "a b", "pipe.a%20b"},
    };
    // In "pipe.%2e%2e%2fetc%2fpasswd" the only plain dot is the one between kind and name; dots
    // and slashes of the name itself are escaped.
    for (const auto &c : cases)
        EXPECT_EQ(runtime::endpointFileName(c.kind, c.name), c.want) << c.name;
}
