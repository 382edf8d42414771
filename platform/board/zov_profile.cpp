// The profile pair: private-profile strings on the suite's INI files.
#include "platform/board/board_state.h"
#include "platform/board/zov.h"
#include "platform/ini/ini.h"
#include "platform/paths/paths.h"

#include <algorithm>
#include <cstring>

namespace orvessa::board {

std::filesystem::path profileFilePath(const std::string &file) {
    if (file.find_first_of("/\\") == std::string::npos)
        return paths::siteRoot() / file;
    return paths::hostPath(file);
}

namespace {

// Copies text into the caller's buffer of size bytes, cut to fit; the characters copied.
std::int16_t copyOut(const std::string &text, char *buffer, int size) {
    const std::size_t n = std::min(text.size(), static_cast<std::size_t>(size - 1));
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
    return static_cast<std::int16_t>(std::min<std::size_t>(n, 0x7FFF));
}

// Names one after the other, each ending in a zero, the list ending in a second zero; a list
// that does not fit is cut at a name and its count is size - 2, as the profile call answers.
std::int16_t copyNames(const std::vector<std::string> &names, char *buffer, int size) {
    if (size < 2) {
        buffer[0] = '\0';
        return 0;
    }
    std::size_t at = 0;
    const std::size_t room = static_cast<std::size_t>(size) - 1;
    for (const std::string &name : names) {
        if (at + name.size() + 1 > room) {
            const std::size_t n = room > at + 1 ? room - at - 1 : 0;
            std::memcpy(buffer + at, name.data(), n);
            buffer[at + n] = '\0';
            buffer[size - 1] = '\0';
            return static_cast<std::int16_t>(std::min(size - 2, 0x7FFF));
        }
        std::memcpy(buffer + at, name.data(), name.size());
        at += name.size();
        buffer[at++] = '\0';
    }
    buffer[at] = '\0';
    return static_cast<std::int16_t>(std::min<std::size_t>(at, 0x7FFF));
}

std::string trimmedDefault(const char *text) {
    std::string out = text ? text : "";
    while (!out.empty() && out.back() == ' ')
        out.pop_back();
    return out;
}

} // namespace

} // namespace orvessa::board

using namespace orvessa::board;

std::int16_t ZOV_GetProfileString(const char *section, const char *key, const char *defaultText, char *buffer,
                                  int size, const char *file) {
    traceCall("ZOV_GetProfileString", {size});
    if (!buffer || size <= 0 || !file)
        return 0;
    const orvessa::ini::IniFile ini(profileFilePath(file));
    if (!section)
        return copyNames(ini.sectionNames(), buffer, size);
    if (!key)
        return copyNames(ini.keyNames(section), buffer, size);
    return copyOut(ini.getString(section, key, trimmedDefault(defaultText)), buffer, size);
}

std::int16_t ZOV_WriteProfileString(const char *section, const char *key, const char *value, const char *file) {
    traceCall("ZOV_WriteProfileString", {});
    if (!section || !file || Board::get().config.fileWritesFail)
        return 0;
    orvessa::ini::IniFile ini(profileFilePath(file));
    if (!key)
        return ini.deleteSection(section) ? 1 : 0;
    return ini.writeString(section, key, value ? std::optional<std::string>(value) : std::nullopt) ? 1 : 0;
}
