// Event Control Language module files: the name a module's row stores, the path the module
// editor is started on (never outside the module folder), and the start itself, checked on a
// stand-in editor that records its arguments.
#include "hardware/catalogs/module_files.h"
#include "tests/hardware/module_editor_stub.h"

#include <cstdlib>

using namespace orvessa;
using namespace orvessa::test;

// Table-driven tests feed typed texts through ModuleFileName and ModuleFilePath and compare the
// results with literal strings. The path tests rewrite the settings file before each call, so the
// folder comes from the current setting. The editor tests name a stub program in the settings or
// put it on PATH, call StartModuleEditor, and then read back the arguments the stub recorded. Each
// TempSite has to exist before its settings are written.
TEST(ModuleFileName, IsTheBaseNameWithTheModuleExtension) {
    struct Case {
        const char *text, *stored;
    };
    // Slash, backslash and a drive colon all end the folder part, and just the last extension is
    // replaced, so "door.1.txt" gives "door.1.ecl". In ".." the second dot starts the extension,
    // which leaves "." plus ".ecl". Empty text stays empty, while a text ending in a separator has
    // an empty base name and gives ".ecl".
    const Case cases[] = {
        {"C:\\temp\\gate", "gate.ecl"},
        {"gate.txt", "gate.ecl"},
        {"gate.ecl", "gate.ecl"},
        {"", ""},
        {"gate", "gate.ecl"},
        {"C:gate.txt", "gate.ecl"},
        {"/home/op/lobby.txt", "lobby.ecl"},
        {"..\\..\\etc\\passwd", "passwd.ecl"},
        {"../../x.sh", "x.ecl"},
        {"mixed/slash\\door.1.txt", "door.1.ecl"},
        {"..", "..ecl"},
        {"C:\\temp\\", ".ecl"},
        {"front door", "front door.ecl"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ModuleFileName(c.text), c.stored) << "\"" << c.text << "\"";
}

TEST(ModuleFileName, ALongBaseNameIsCutSoTheExtensionFits) {
    const std::string long_(200, 'm');
    // The stored name is held to 128 bytes: 124 of the base name plus the 4 of ".ecl".
    EXPECT_EQ(ModuleFileName(long_ + ".txt"), std::string(124, 'm') + ".ecl");
    // A two-byte character across the cut goes whole.
    const std::string accented = std::string(123, 'm') + "\xC3\xA9" + "xyz";
    // The two-byte character fills bytes 124 and 125, so a cut after 124 would split it. The name
    // therefore ends at 123 letters, one byte short of the limit.
    EXPECT_EQ(ModuleFileName(accented), std::string(123, 'm') + ".ecl");
}

TEST(ModuleFilePath, LiesInTheModuleFolderWhateverTheTextNames) {
    TempSite site;
    const std::string root = site.root().string();
    struct Case {
        const char *moduleDir; // nullptr: no setting
        const char *text;
        std::string path;
    };
    // Drive letters map to lower-case folders under the site root, while a path starting with a
    // slash is used as it stands. A trailing separator in the setting makes no difference. Empty
    // text gives an empty path, not the folder itself.
    const Case cases[] = {
        {"D:\\ecl\\", "gate.ecl", root + "/d/ecl/gate.ecl"},
        {"D:\\ecl", "gate.ecl", root + "/d/ecl/gate.ecl"},
        {"D:\\ecl", "C:\\temp\\gate", root + "/d/ecl/gate.ecl"},
        {"D:\\ecl", "..\\..\\..\\etc\\passwd", root + "/d/ecl/passwd.ecl"},
        {"/srv/modules", "../gate.txt", "/srv/modules/gate.ecl"},
        {"/srv/modules/", "gate", "/srv/modules/gate.ecl"},
        {nullptr, "gate", root + "/c/cordex32/modules/gate.ecl"},
        {"D:\\ecl", "", ""},
    };
    for (const Case &c : cases) {
        // The case without a setting writes an empty file, so the folder of the case before it
        // cannot linger.
        site.writeIni(c.moduleDir ? std::string("[Commander]\nModuleDir=") + c.moduleDir + "\n" : "");
        EXPECT_EQ(ModuleFilePath(c.text), c.path) << (c.moduleDir ? c.moduleDir : "(no setting)") << " + " << c.text;
    }
}

TEST(ModuleEditor, StartsDirectlyWithThePathAsOneArgument) {
    TempSite site;
    ModuleEditorStub stub;
    site.writeIni("[Commander]\nModuleEditor=" + stub.program().string() + "\n");
    // Blanks and shell characters reach the program as they are, in one argument.
    const std::string path = "/srv/modules/front door;$(touch x)|b&&c.ecl";
    EXPECT_EQ(StartModuleEditor(path), 0);
    EXPECT_EQ(stub.takeArguments(), std::vector<std::string>{path});
    // An empty path must give an empty argument list, not a list holding one empty string.
    EXPECT_EQ(StartModuleEditor(""), 0);
    EXPECT_EQ(stub.takeArguments(), std::vector<std::string>{}) << "no file: no argument";
}

TEST(ModuleEditor, IsFoundByItsNameOnThePathAndAMissingOneIsReported) {
    TempSite site;
    EXPECT_EQ(ModuleEditorProgram(), "pastrel.exe");
    ModuleEditorStub stub("pastrel");
    // The value is copied before setenv, which may invalidate the pointer getenv returned. The
    // null check is needed because a std::string cannot be built from a null pointer.
    const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    // The stub's folder goes first so that it wins over another program of the same name.
    setenv("PATH", (stub.folder().string() + ":" + oldPath).c_str(), 1);
    EXPECT_EQ(StartModuleEditor("/srv/modules/gate.ecl"), 0) << "\"pastrel.exe\" is the program pastrel";
    EXPECT_EQ(stub.takeArguments(), std::vector<std::string>{"/srv/modules/gate.ecl"});
    setenv("PATH", oldPath.c_str(), 1);

    site.writeIni("[Commander]\nModuleEditor=no-such-editor\n");
    EXPECT_EQ(StartModuleEditor("/srv/modules/gate.ecl"), 2);
    // This replaces the whole mode, so no execute bit is left. The file still exists, which
    // separates result 5 from the 2 given for a program that cannot be found.
    std::filesystem::permissions(stub.program(), std::filesystem::perms::owner_read);
    site.writeIni("[Commander]\nModuleEditor=" + stub.program().string() + "\n");
    EXPECT_EQ(StartModuleEditor("/srv/modules/gate.ecl"), 5) << "not executable";
}
