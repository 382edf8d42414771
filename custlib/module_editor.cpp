/*
 * Looks up the module folder and the editor program in one settings section at each call, keeping
 * no copy here, and starts the editor through the shared program launcher.
 */
#include "custlib/module_editor.h"

#include "custlib/access_window.h"
#include "custlib/program_window.h"
#include "platform/ini/ini.h"

#include <vector>

namespace orvessa {

namespace {

constexpr const char *Section = "Commander";
constexpr std::size_t FolderSize = 128; // the terminator included
constexpr std::size_t ProgramSize = 256;

} // namespace

std::string ModuleDir() { return ini::profileString(Section, "ModuleDir", kModuleDirDefault, FolderSize); }

std::string ModuleEditorProgram() {
    return ini::profileString(Section, "ModuleEditor", kModuleEditorDefault, ProgramSize);
}

int StartModuleEditor(const std::string &path) {
    std::vector<std::string> arguments;
    // An empty string pushed here would still count as an argument.
    if (!path.empty())
        arguments.push_back(path);
    return StartProgramFile(ModuleEditorProgram(), arguments, ShowNormal);
}

} // namespace orvessa
