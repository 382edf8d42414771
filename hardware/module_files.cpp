/*
 * Reduces the text given for a module to a bare file name, joins it to the configured folder and
 * starts the editor program on the resulting path, with no state kept between calls.
 */
#include "hardware/module_files.h"

#include "custlib/access_window.h"
#include "platform/ini/ini.h"
#include "platform/paths/paths.h"

#include <cctype>
#include <vector>

namespace orvessa {

namespace {

constexpr const char *Section = "Commander";
constexpr std::size_t FolderSize = 128; // the terminator included
constexpr std::size_t ProgramSize = 256;
constexpr const char *Extension = ".ecl";
constexpr int ShowNormal = 1;

bool hasDrive(const std::string &text) {
    return text.size() >= 2 && std::isalpha(static_cast<unsigned char>(text[0])) && text[1] == ':';
}

} // namespace

std::string ModuleDir() { return ini::profileString(Section, "ModuleDir", kModuleDirDefault, FolderSize); }

std::string ModuleEditorProgram() {
    return ini::profileString(Section, "ModuleEditor", kModuleEditorDefault, ProgramSize);
}

std::string ModuleFileName(const std::string &text) {
    if (text.empty())
        return {};
    std::string base = hasDrive(text) ? text.substr(2) : text;
    if (const auto slash = base.find_last_of("\\/"); slash != std::string::npos)
        base.erase(0, slash + 1);
    // The folder is gone by now, so a dot in a folder name cannot be taken for the extension. Only
    // the last dot counts: "a.b.txt" gives "a.b.ecl".
    if (const auto dot = base.rfind('.'); dot != std::string::npos)
        base.erase(dot);
    const std::size_t room = kModuleFileSize - std::char_traits<char>::length(Extension);
    if (base.size() > room) {
        // The room is 128 - 4 = 124 bytes. When byte 124 continues a UTF-8 character, the cut
        // moves back to that character's first byte, so the character is dropped whole.
        std::size_t cut = room;
        while (cut > 0 && (static_cast<unsigned char>(base[cut]) & 0xC0) == 0x80)
            --cut; // never inside a character
        base.resize(cut);
    }
    return base + Extension;
}

std::string ModuleFilePath(const std::string &text) {
    const std::string name = ModuleFileName(text);
    return name.empty() ? std::string() : paths::hostPath(paths::joinPath(ModuleDir(), name));
}

int StartModuleEditor(const std::string &path) {
    std::vector<std::string> arguments;
    if (!path.empty())
        arguments.push_back(path);
    return StartProgramFile(ModuleEditorProgram(), arguments, ShowNormal);
}

} // namespace orvessa
