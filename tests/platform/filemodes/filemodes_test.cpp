/*
 * Creates files and folders in temporary directories through filemodes and compares the resulting
 * mode bits and group with what the Access value asks for. An Access with a group means shared,
 * 0660 for files and 02770 for folders; one without means private, 0600 and 0700. The umask is
 * varied because it must not affect the result, and things that already exist must keep the mode
 * they had. accessForGroup() is tested first, as the step that turns a group name into an Access.
 */
#include "platform/filemodes/filemodes.h"
#include "tests/support/file_access.h"
#include "tests/support/temp_site.h"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace orvessa;
using test::modeOf;
using test::octal;
using test::groupOf;

namespace {

// A mode passed only to open() or mkdir() loses the umask's bits: 0660 becomes 0640 under 022 and
// 0600 under 077. Under 0 nothing is removed, so a mode that is too wide shows up there.
const mode_t kUmasks[] = {0, 022, 077};

std::string describe(mode_t mask, bool shared) {
    char text[64];
    std::snprintf(text, sizeof text, "umask %03o, %s", static_cast<unsigned>(mask), shared ? "shared" : "private");
    return text;
}

TEST(AccessForGroup, NamesAGroupOrFallsBackToPrivateAndSaysWhy) {
    const test::TestGroup group = test::shareableGroup();
    EXPECT_FALSE(filemodes::accessForGroup("").group) << "no name: private";
    EXPECT_EQ(filemodes::accessForGroup(group.name).group, group.id) << group.name;

    // The capture has to surround both calls, since the message is expected from the first and
    // silence from the second.
    testing::internal::CaptureStderr();
    const auto unknown = filemodes::accessForGroup("no-such-group-here");
    filemodes::accessForGroup("no-such-group-here");
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(unknown.group);
    EXPECT_EQ(unknown.fileMode(), 0600u);
    EXPECT_EQ(unknown.folderMode(), 0700u);
    EXPECT_NE(said.find("[Site] \"Share Group\" names \"no-such-group-here\", which is no group"), std::string::npos)
        << said;
    // Equal first and last positions mean a single occurrence. Both would also be equal if nothing
    // was printed, which the check before this one rules out.
    EXPECT_EQ(said.find("no-such-group-here"), said.rfind("no-such-group-here")) << "said once: " << said;
}

TEST(AccessForGroup, AnAccountOutsideTheGroupMakesItsFilesPrivate) {
    const struct passwd *nobody = getpwnam("nobody");
    if (geteuid() != 0 || !nobody)
        GTEST_SKIP() << "needs root to act as an account outside the group";
    const test::TestGroup group = test::shareableGroup();
    const uid_t uid = nobody->pw_uid;
    const gid_t gid = nobody->pw_gid;
    if (gid == group.id)
        GTEST_SKIP() << "nobody's own group is the test group";
    // Dropping root cannot be undone, so it happens in a child and the test process keeps its
    // identity.
    const pid_t child = fork();
    if (child == 0) {
        // The order matters: setgroups() and setgid() need the privilege that setuid() gives up.
        // Clearing the supplementary groups matters as well, or the child could still belong to
        // the test group through root's list.
        if (setgroups(0, nullptr) != 0 || setgid(gid) != 0 || setuid(uid) != 0)
            _exit(2);
        // Exit status 1 means a group was granted, 2 that the identity could not be changed, 0 the
        // expected private access. _exit() skips the exit handlers and stream buffers inherited
        // from the test process.
        _exit(filemodes::accessForGroup(group.name).group ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
}

TEST(MakeFolders, EveryNewFolderTakesTheModeAndGroupWhateverTheUmask) {
    const test::TestGroup group = test::shareableGroup();
    for (mode_t mask : kUmasks) {
        for (bool shared : {false, true}) {
            test::TempDir dir;
            const filemodes::Access access = shared ? filemodes::Access{group.id} : filemodes::privateAccess();
            const std::string row = describe(mask, shared);
            test::ScopedUmask umask(mask);
            // A true result means failure here, the reverse of replaceFile(). One call must create
            // three levels, and the trailing slash must not count as a fourth.
            ASSERT_FALSE(filemodes::makeFolders(dir / "c" / "Orvessa" / "Data/", access)) << row;
            for (const auto &folder : {dir / "c", dir / "c" / "Orvessa", dir / "c" / "Orvessa" / "Data"}) {
                // The leading 2 in 02770 is the set-group-ID bit, which makes entries created
                // inside take the folder's group instead of their creator's.
                EXPECT_EQ(octal(modeOf(folder)), octal(shared ? 02770u : 0700u)) << folder << ", " << row;
                if (shared) {
                    EXPECT_EQ(groupOf(folder), group.id) << folder << ", " << row;
                }
            }
        }
    }
}

TEST(MakeFolders, FoldersAlreadyThereAreLeftAsTheyAre) {
    test::TempDir dir;
    std::filesystem::create_directory(dir / "kept");
    chmod((dir / "kept").c_str(), 0755);
    ASSERT_FALSE(filemodes::makeFolders(dir / "kept" / "new", filemodes::privateAccess()));
    EXPECT_EQ(octal(modeOf(dir / "kept")), octal(0755));
    EXPECT_EQ(octal(modeOf(dir / "kept" / "new")), octal(0700));
    test::writeFile(dir / "file", "x");
    EXPECT_TRUE(filemodes::makeFolders(dir / "file" / "below", filemodes::privateAccess())) << "a file is in the way";
}

TEST(ReplaceFile, ANewFileTakesTheAccessAndAnExistingOneKeepsItsModeAndGroup) {
    const test::TestGroup group = test::shareableGroup();
    for (mode_t mask : kUmasks) {
        for (bool shared : {false, true}) {
            test::TempDir dir;
            const auto path = dir / "file.txt";
            const filemodes::Access access = shared ? filemodes::Access{group.id} : filemodes::privateAccess();
            test::ScopedUmask umask(mask);
            ASSERT_TRUE(filemodes::replaceFile(path, "one", access)) << describe(mask, shared);
            EXPECT_EQ(octal(modeOf(path)), octal(shared ? 0660u : 0600u)) << "new, " << describe(mask, shared);
            if (shared) {
                EXPECT_EQ(groupOf(path), group.id) << "new, " << describe(mask, shared);
            }

            // A uid of -1 leaves the owner alone. The mode set next, 0640, is neither the private
            // 0600 nor the shared 0660, so keeping it cannot be confused with applying an Access
            // afresh.
            ASSERT_EQ(chown(path.c_str(), static_cast<uid_t>(-1), group.id), 0);
            ASSERT_EQ(chmod(path.c_str(), 0640), 0);
            ASSERT_TRUE(filemodes::replaceFile(path, "two", filemodes::privateAccess())) << describe(mask, shared);
            EXPECT_EQ(test::readFile(path), "two");
            EXPECT_EQ(octal(modeOf(path)), octal(0640)) << "rewritten, " << describe(mask, shared);
            EXPECT_EQ(groupOf(path), group.id) << "rewritten, " << describe(mask, shared);
        }
    }
}

TEST(ReplaceFile, AMissingFolderOrAReadOnlyFileIsAFailureThatChangesNothing) {
    test::TempDir dir;
    EXPECT_FALSE(filemodes::replaceFile(dir / "missing" / "file.txt", "x", filemodes::privateAccess()));
    EXPECT_FALSE(std::filesystem::exists(dir / "missing"));
    test::writeFile(dir / "kept.txt", "kept");
    chmod((dir / "kept.txt").c_str(), 0444);
    // Root can write to a 0444 file, and a rename asks permission of the folder rather than of the
    // file replaced. The refusal therefore has to hold even where the system would allow the
    // write.
    EXPECT_FALSE(filemodes::replaceFile(dir / "kept.txt", "x", filemodes::privateAccess()));
    EXPECT_EQ(test::readFile(dir / "kept.txt"), "kept");
    EXPECT_EQ(octal(modeOf(dir / "kept.txt")), octal(0444));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1) << "no temporary file left";
}

TEST(OpenOrCreate, CreatesWithTheAccessAndOpensAnExistingFileAsItIs) {
    test::TempDir dir;
    // With no umask, the 0600 below can come only from the Access.
    test::ScopedUmask umask(0);
    const int made = filemodes::openOrCreate(dir / "lock", O_RDWR, filemodes::privateAccess());
    ASSERT_GE(made, 0);
    close(made);
    EXPECT_EQ(octal(modeOf(dir / "lock")), octal(0600));
    chmod((dir / "lock").c_str(), 0640);
    const int opened = filemodes::openOrCreate(dir / "lock", O_RDWR, filemodes::privateAccess());
    ASSERT_GE(opened, 0);
    close(opened);
    EXPECT_EQ(octal(modeOf(dir / "lock")), octal(0640));
    EXPECT_LT(filemodes::createNew(dir / "lock", O_RDWR, filemodes::privateAccess()), 0) << "createNew never opens";
}

} // namespace
