#pragma once
// Zip archives that ordinary zip tools read: written from a list of files (deflate, level 6),
// their directory and comment read, members extracted. A table file is zipped from a copy of
// the table at one moment (platform/dbengine's snapshot), other files as they are.
//
// Member names are plain file names: an archive is written only with such names, and a member
// is extracted only to a target the caller names. An archive or an extracted file appears
// only when complete: it is written under a temporary name beside it, flushed and renamed
// over, so a failure or a killed program leaves the earlier file in place. What the suite
// writes gets the site's mode and group.
#include <cstdint>
#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvessa::archive {

// Status codes are negative: the zip library's error codes negated, and two of our own.
inline constexpr int kOk = 0;
inline constexpr int kBadMemberName = -100;
inline constexpr int kTableCopyFailed = -101;

struct Status {
    int code = kOk;
    std::string text; // "Write error: No space left on device"; empty for kOk
    bool ok() const { return code == kOk; }
};

// A file to archive: its host path and the plain name it is stored under.
struct Member {
    std::string source;
    std::string name;
};

// A member of an archive as its directory tells it; the name as stored, unconverted.
struct Entry {
    std::string name;
    std::uint64_t size = 0;
    std::uint64_t packedSize = 0;
    std::time_t modified = 0;
};

// What an extraction writes: the member by its stored name, to a host path.
struct Extraction {
    std::string member;
    std::string target;
};

// The member being worked on ("Inserting card.db", "Extracting hi010198.db") and the whole
// job's percent done; called when either changes.
using Progress = std::function<void(const std::string &text, int percent)>;

inline constexpr int kCompressionLevel = 6;

// Writes the archive at path from members, in their order, each with its file's modification
// time; with a comment when one is given. An existing archive is replaced only when the new
// one is complete. No members gives an empty archive.
Status createArchive(const std::string &path, const std::vector<Member> &members,
                     const std::optional<std::string> &comment, const Progress &progress = {});

// The members of an archive in their order, and its comment when asked.
Status readDirectory(const std::string &path, std::vector<Entry> &entries, std::string *comment = nullptr);

// Extracts members to their targets (each replaced when complete; its modification time the
// member's). Stops at the first failure; targets written before it stay.
Status extractMembers(const std::string &path, const std::vector<Extraction> &extractions,
                      const Progress &progress = {});

// Rewrites the archive with a new comment; the members are copied as they are.
Status setArchiveComment(const std::string &path, const std::string &comment);

// The file name a stored member name stands for: any drive and folders (either separator)
// dropped. Empty when nothing usable is left: an empty name, "." or "..", or a name that holds
// a control character.
std::string plainMemberName(std::string_view stored);

} // namespace orvessa::archive
