// The journal's priority prefix is given only while standard error is the stream $JOURNAL_STREAM
// names: a terminal, a file or a pipe the variable does not name (a child that inherited the
// variable but not the stream) keeps its lines as they are.
#include "platform/journal/journal.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <unistd.h>

using namespace orvessa;

namespace {

// Standard error sent to a file for the test's length, and the "device:inode" naming it.
class StandardErrorInAFile : public ::testing::Test {
protected:
    void SetUp() override {
        char path[] = "/tmp/journal_test_XXXXXX";
        file_ = mkstemp(path);
        ASSERT_GE(file_, 0);
        unlink(path);
        std::fflush(stderr);
        saved_ = dup(2);
        ASSERT_EQ(dup2(file_, 2), 2);
        struct stat status {};
        ASSERT_EQ(fstat(2, &status), 0);
        stream_ = std::to_string(status.st_dev) + ":" + std::to_string(status.st_ino);
    }
    void TearDown() override {
        unsetenv("JOURNAL_STREAM");
        std::fflush(stderr);
        dup2(saved_, 2);
        close(saved_);
        close(file_);
    }
    std::string stream_;
    int file_ = -1, saved_ = -1;
};

TEST_F(StandardErrorInAFile, ThePrefixOnlyWhenTheVariableNamesThisStream) {
    const std::string device = stream_.substr(0, stream_.find(':'));
    const struct {
        const char *what;
        std::string value;
        bool set;
        const char *error, *warning;
    } cases[] = {
        {"unset", "", false, "", ""},
        {"this stream", stream_, true, "<3>", "<4>"},
        {"another inode", device + ":1", true, "", ""},
        {"empty", "", true, "", ""},
        {"no colon", device, true, "", ""},
        {"trailing text", stream_ + "x", true, "", ""},
    };
    for (const auto &c : cases) {
        if (c.set)
            setenv("JOURNAL_STREAM", c.value.c_str(), 1);
        else
            unsetenv("JOURNAL_STREAM");
        EXPECT_STREQ(journal::prefix(journal::Priority::error), c.error) << c.what;
        EXPECT_STREQ(journal::prefix(journal::Priority::warning), c.warning) << c.what;
    }
    setenv("JOURNAL_STREAM", stream_.c_str(), 1);
    EXPECT_STREQ(journal::prefix(journal::Priority::info), "<6>");
}

} // namespace
