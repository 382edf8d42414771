/*
 * Reduces typed or picked text to a bare ".ecl" file name and builds its path in the module
 * folder, working on the text alone.
 */
#include "hardware/catalogs/module_files.h"

#include "platform/paths/paths.h"

#include <cctype>

namespace orvessa {

namespace {

constexpr const char *Extension = ".ecl";

bool hasDrive(const std::string &text) {
    return text.size() >= 2 && std::isalpha(static_cast<unsigned char>(text[0])) && text[1] == ':';
}

} // namespace

std::string ModuleFileName(const std::string &text) {
    if (text.empty())
        return {};
    // The drive is removed separately because "C:gate" has no slash for the next step to cut at.
    std::string base = hasDrive(text) ? text.substr(2) : text;
    if (const auto slash = base.find_last_of("\\/"); slash != std::string::npos)
        base.erase(0, slash + 1);
    // Only the last extension goes: "gate.v2.txt" becomes "gate.v2.ecl".
    if (const auto dot = base.rfind('.'); dot != std::string::npos)
        base.erase(dot);
    const std::size_t room = kModuleFileSize - std::char_traits<char>::length(Extension);
    if (base.size() > room) {
        // base[cut] is the first byte dropped. While it is a UTF-8 continuation byte, the cut
        // moves back to the start of that character.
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

} // namespace orvessa
