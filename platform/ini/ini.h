#pragma once
// INI files with the profile-string behaviour the suite relies on: section and key names
// compared without regard to case, defaults for missing keys, integer reads that take the
// leading number, values cut to the caller's buffer size, writes that keep every other line
// and comment, a key or section deleted by writing no value, and an atomic replace on write.
// A new settings file is private (or shared with the site's group); a rewritten one keeps its
// mode and group.
#include "platform/filemodes/filemodes.h"

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace orvessa::ini {

// A settings file is a few KiB: one larger than this (or a device without end) is taken for a
// mistake, and neither read (its settings are the defaults) nor written, and said once.
inline constexpr std::size_t kMaxFileSize = 4u << 20;
// A file is read again only when its size, times or identity changed since it was read, or
// when it had changed less than this before that read: a second change within the file
// system's timestamp granularity could leave all of them as they were.
inline constexpr std::chrono::milliseconds kUntrustedAfterChange{2000};

// $ORVESSA_INI when set, else PRAXON32.INI in the site folder.
std::filesystem::path mainIniPath();

// The access for what the suite makes in the site: shared with the group that [Site]
// "Share Group" of the main INI file names, else private.
filemodes::Access siteAccess();

class IniFile {
public:
    explicit IniFile(std::filesystem::path path);

    const std::filesystem::path &path() const { return path_; }

    // The value of key in section, or def when the key is missing. Leading and trailing blanks
    // are dropped, and one pair of enclosing quotes. bufferSize > 0 cuts the answer to
    // bufferSize - 1 bytes as a fixed-size buffer of that size would (never inside a UTF-8
    // character); 0 means no limit.
    std::string getString(const std::string &section, const std::string &key, const std::string &def,
                          std::size_t bufferSize = 0) const;
    // The leading integer of the value (blanks, an optional sign, decimal digits or 0x hex;
    // "42A9" reads 42), wrapping to 32 bits as the original does; def when the key is missing
    // or its value is empty.
    int getInt(const std::string &section, const std::string &key, int def) const;
    bool hasKey(const std::string &section, const std::string &key) const;
    std::vector<std::string> sectionNames() const;
    std::vector<std::string> keyNames(const std::string &section) const;

    // Writes key=value, adding the section or key when missing; nullopt deletes the key.
    // False (with the file unchanged) when the file cannot be written, or when a name or value
    // would not read back as written: a line break anywhere, a blank name, a key name holding
    // "=" or starting with "[" or ";", a section name holding "]".
    bool writeString(const std::string &section, const std::string &key, const std::optional<std::string> &value);
    bool deleteKey(const std::string &section, const std::string &key) { return writeString(section, key, std::nullopt); }
    bool deleteSection(const std::string &section);

private:
    std::filesystem::path path_;
};

// The main INI file, as it is at the call (settings are read each time they are needed; the
// file itself only when it changed).
std::string profileString(const std::string &section, const std::string &key, const std::string &def,
                          std::size_t bufferSize = 0);
int profileInt(const std::string &section, const std::string &key, int def);
bool writeProfileString(const std::string &section, const std::string &key, const std::optional<std::string> &value);

// An INI flag is on when its text begins with "Y", "y" or "1".
bool isFlagOn(const std::string &text);
// Reads a flag of the main INI file.
bool profileFlag(const std::string &section, const std::string &key, const std::string &def = "N");

} // namespace orvessa::ini
