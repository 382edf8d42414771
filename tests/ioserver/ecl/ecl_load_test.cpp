// Reading module files in a running server: the module folder of the settings, file names from
// the table that try to leave it, files that are no plain files, files without CR LF line ends,
// and the file lock held by another program.
#include "tests/ioserver/ecl/ecl_fixture.h"
#include "platform/ini/ini.h"
#include "platform/ipc/instance_lock.h"
#include "platform/runtime/runtime_dir.h"

#include <QProcess>
#include <gtest/gtest.h>

#include <chrono>
#include <sys/stat.h>

namespace orvessa::test {
namespace {

using EclLoading = EclSite;
namespace fs = std::filesystem;

// A good load moves the module from Start to Initialize; a refused one ends in Destroy, as the
// tests below show. Only lines ended by CR LF count: the file has three of them and then "tail"
// without an end, so LineCount() is 3 and not 4.
TEST_F(EclLoading, AModuleReadsItsFileFromTheModuleFolder) {
    addModule("gate", crlf({"; the gate", "[open(gate)]", "resident"}) + "tail");
    auto script = load("gate");
    EXPECT_EQ(script->State(), ScriptState::Initialize);
    EXPECT_EQ(script->LineCount(), 3);
    EXPECT_EQ(script->File(), "gate.ecl");

    // The row holds a backslash, which is an ordinary name character to a POSIX file system. The
    // load succeeds only if it is taken as a folder separator.
    fs::create_directories(moduleDir() / "site b");
    writeFile(moduleDir() / "site b" / "door.ecl", crlf({"[open(door)]"}));
    addRow("door", "site b\\door.ecl");
    EXPECT_EQ(load("door")->State(), ScriptState::Initialize) << "a subfolder, written the Windows way";
    // Dots alone are no reason to refuse a name. "site b\..\gate.ecl" ends at gate.ecl inside the
    // module folder, so what counts is where the path leads.
    addRow("back", "site b\\..\\gate.ecl");
    EXPECT_EQ(load("back")->State(), ScriptState::Initialize) << "a way out and back in";
}

TEST_F(EclLoading, TheSettingNamesTheFolder) {
    const fs::path elsewhere = rig.site.root() / "elsewhere";
    fs::create_directories(elsewhere);
    writeFile(elsewhere / "x.ecl", crlf({"[open(x)]"}));
    // The setting changes while the server is already up and before the module loads. This test
    // puts x.ecl nowhere but in the new folder, so reaching Initialize shows that the setting was
    // followed.
    ASSERT_TRUE(ini::writeProfileString("Commander", "ModuleDir", elsewhere.string()));
    addRow("x", "x.ecl");
    auto script = load("x");
    ASSERT_EQ(script->State(), ScriptState::Initialize);
    // The file has no header, and lines above the first header start out in the loop section. In
    // Initialize the line would be passed over, so the state is set to Loop before the pass.
    script->SetState(ScriptState::Loop);
    script->RunPass();
    EXPECT_EQ(postedLines(), std::vector<std::string>{"[open(x)]"});
}

TEST_F(EclLoading, AFileOutsideTheModuleFolderNeverOpens) {
    // Each target outside holds a line that would be posted if it were read.
    writeFile(rig.site.root() / "secret.ecl", crlf({"[open(secret)]"}));
    // Gives the "drive" name below a target, should "C:" ever be mapped to a folder "c" of the
    // site.
    writeFile(rig.site.root() / "c" / "secret.ecl", crlf({"[open(secret)]"}));
    // Both links have names without dots that lie inside the module folder. Comparing path text
    // would let them through; the way out shows only once links are resolved.
    fs::create_symlink(rig.site.root() / "secret.ecl", moduleDir() / "link.ecl");
    fs::create_directory_symlink(rig.site.root(), moduleDir() / "up");
    const std::vector<std::pair<std::string, std::string>> names = {
        {"dots, Windows way", "..\\..\\secret.ecl"},
        {"dots to the system", "..\\..\\..\\..\\..\\..\\..\\..\\..\\etc\\passwd"},
        {"dots", "../../secret.ecl"},
        {"absolute", (rig.site.root() / "secret.ecl").string()},
        {"absolute system file", "/etc/passwd"},
        {"drive", "C:\\secret.ecl"},
        {"a link out", "link.ecl"},
        {"a folder link out", "up\\secret.ecl"},
        {"the folder itself", ""},
        {"the folder's parent", ".."},
    };
    int n = 0;
    for (const auto &[what, file] : names) {
        // Every case gets its own row. The log check includes the ": file" after the name, so
        // "escape1" cannot match a message about "escape10".
        const std::string name = "escape" + std::to_string(++n);
        addRow(name, file);
        // The capture spans a single load, so the log belongs to this case alone. Each capture has
        // to be fetched before the next begins, as GoogleTest allows one at a time.
        testing::internal::CaptureStderr();
        auto script = load(name);
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_EQ(script->State(), ScriptState::Destroy) << what;
        EXPECT_EQ(script->LineCount(), 0) << what;
        EXPECT_NE(log.find("module " + name + ": file"), std::string::npos) << what << ": " << log;
    }
    EXPECT_EQ(postedLines(), std::vector<std::string>{});
}

TEST_F(EclLoading, WhatIsNoReadablePlainFileEndsTheModule) {
    // Opening a pipe for reading normally blocks until a writer comes, and none ever does here. A
    // load that opened it like a plain file would hang the server, hence the time limit below.
    ASSERT_EQ(::mkfifo((moduleDir() / "pipe.ecl").c_str(), 0600), 0);
    addRow("pipe", "pipe.ecl");
    fs::create_directory(moduleDir() / "folder.ecl");
    addRow("folder", "folder.ecl");
    addRow("missing", "missing.ecl");
    writeFile(moduleDir() / "locked.ecl", crlf({"[open(x)]"}));
    fs::permissions(moduleDir() / "locked.ecl", fs::perms::none);
    addRow("locked", "locked.ecl");
    const auto before = std::chrono::steady_clock::now();
    for (const char *name : {"pipe", "folder", "missing"})
        EXPECT_EQ(load(name)->State(), ScriptState::Destroy) << name;
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(1)) << "nothing waited on the pipe";
    // Root reads files whatever their permission bits say, so the "locked" case proves something
    // only for another user.
    if (::geteuid() != 0) {
        EXPECT_EQ(load("locked")->State(), ScriptState::Destroy) << "unreadable";
    }
}

TEST_F(EclLoading, AModuleWithoutRowIsNeverStarted) {
    // No LoadFile() is called: the constructor looks for the row and settles on Destroy by itself
    // when there is none.
    Script script(*host, "nobody");
    EXPECT_EQ(script.State(), ScriptState::Destroy);
}

TEST_F(EclLoading, AFileWithoutCrLfIsLoggedAtLoad) {
    // Two LF ends but no CR LF mean that the file holds no line at all. It still loads and reaches
    // Initialize; the log message is the only hint, since the pass then posts nothing and the
    // module ends in Destroy.
    addModule("unix", "[open(a)]\n[open(b)]\n");
    testing::internal::CaptureStderr();
    auto script = load("unix");
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(script->State(), ScriptState::Initialize);
    EXPECT_NE(log.find("module unix: file \"unix.ecl\" has no line ended by CR LF"), std::string::npos) << log;
    script->RunPass();
    EXPECT_EQ(postedLines(), std::vector<std::string>{});
    EXPECT_EQ(script->State(), ScriptState::Destroy);

    // The counterpart: one line ended by CR LF is enough to keep the message out of the log.
    addModule("dos", crlf({"[open(a)]"}));
    testing::internal::CaptureStderr();
    load("dos");
    EXPECT_EQ(testing::internal::GetCapturedStderr().find("CR LF"), std::string::npos);
}

// Another program reads a module file: it holds the lock ("flock" stands for it, holding it
// until its standard input closes).
TEST_F(EclLoading, AFileLockHeldElsewhereLeavesTheModuleInStartForTheNextTick) {
    const auto lockFile = runtime::endpointPath("lock", Script::kFileLockName);
    ASSERT_TRUE(lockFile);
    QProcess holder;
    // "flock" runs the shell only once it has the lock, so the word "held" on its output proves
    // that the lock is taken. With -o the shell does not inherit the lock, which therefore goes
    // when "flock" itself ends.
    holder.start("flock", {"-o", QString::fromStdString(lockFile->string()), "sh", "-c", "echo held; read x"});
    ASSERT_TRUE(holder.waitForReadyRead(10000));
    ASSERT_TRUE(ipc::isInstanceLockHeld(Script::kFileLockName));

    addModule("busy", crlf({"[open(a)]"}));
    // Built directly instead of through load(), so that the first LoadFile() can be timed and its
    // result seen before the second.
    auto script = std::make_unique<Script>(*host, "busy");
    const auto before = std::chrono::steady_clock::now();
    script->LoadFile();
    const auto waited = std::chrono::steady_clock::now() - before;
    // A busy lock is no failure: the state stays Start, and a later call can try again. The bounds
    // show that one call waits for about a second and then gives up.
    EXPECT_EQ(script->State(), ScriptState::Start);
    EXPECT_GE(waited, std::chrono::milliseconds(900));
    EXPECT_LT(waited, std::chrono::milliseconds(1500));

    // Closing the input ends "read x", then the shell, then "flock". Waiting for that exit makes
    // sure that the lock is free before LoadFile() is called again.
    holder.closeWriteChannel();
    ASSERT_TRUE(holder.waitForFinished(10000));
    script->LoadFile();
    EXPECT_EQ(script->State(), ScriptState::Initialize);
    EXPECT_FALSE(ipc::isInstanceLockHeld(Script::kFileLockName)) << "let go after the read";
}

} // namespace
} // namespace orvessa::test
