#pragma once
// Drives the archive reader with the bytes of one input as a zip file: its directory read, its
// members (up to a size) extracted, its comment rewritten; and an archive written from pieces
// of the input read back. Whatever comes: a refusal has a reason; a member extracted has the
// size the directory gives and a failed one leaves no file behind; a plain member name holds no
// folder, no control character and is never "." or ".."; a new comment reads back with the
// members unchanged; and what is written reads back as it went in. Used by a seeded random
// test and by the libFuzzer target.
#include "platform/archive/archive.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace orvessa::fuzz {

class ArchiveFuzzDriver {
public:
    using Failure = std::function<void(const std::string &what)>;
    explicit ArchiveFuzzDriver(Failure fail) : fail_(std::move(fail)) {
        std::string folder = (std::filesystem::temp_directory_path() / "orvessa-archive-fuzz-XXXXXX").string();
        if (mkdtemp(folder.data()))
            dir_ = folder;
        // The site's settings: extracted files get its access.
        setenv("ORVESSA_INI", (dir_ / "PRAXON32.INI").c_str(), 1);
    }
    ~ArchiveFuzzDriver() {
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }

    void Run(const std::uint8_t *data, std::size_t size) {
        const std::string bytes(reinterpret_cast<const char *>(data), size);
        const std::string path = (dir_ / "input.zip").string();
        write(path, bytes);
        readInput(path);
        roundTrip(bytes);
        std::error_code ec;
        for (const auto &entry : std::filesystem::directory_iterator(dir_, ec))
            if (entry.path().filename() != "PRAXON32.INI")
                std::filesystem::remove_all(entry.path(), ec);
    }

    std::size_t extracted() const { return extracted_; }

private:
    static constexpr std::uint64_t kMaxExtract = 1 << 20;

    void readInput(const std::string &path) {
        std::vector<archive::Entry> entries;
        std::string comment;
        const archive::Status read = archive::readDirectory(path, entries, &comment);
        if (!read.ok()) {
            if (read.text.empty())
                fail_("a directory refused without a reason");
            return;
        }
        int n = 0;
        for (const archive::Entry &entry : entries) {
            const std::string plain = archive::plainMemberName(entry.name);
            if (!plain.empty() && (plain.find_first_of("/\\") != std::string::npos || plain == "." || plain == ".."))
                fail_("a plain member name \"" + plain + "\" holds a folder");
            for (unsigned char c : plain)
                if (c < 0x20 || c == 0x7f)
                    fail_("a plain member name holds a control character");
            if (plain.empty() || entry.size > kMaxExtract || n >= 4)
                continue;
            const std::string target = (dir_ / ("out" + std::to_string(n++))).string();
            const archive::Status s = archive::extractMembers(path, {{entry.name, target}});
            std::error_code ec;
            if (s.ok()) {
                ++extracted_;
                // Names stored twice extract the first; its size is the one a directory read finds first.
                if (std::filesystem::file_size(target, ec) != firstSize(entries, entry.name))
                    fail_("member \"" + plain + "\" extracted to another size than its directory gives");
            } else {
                if (s.text.empty())
                    fail_("an extraction refused without a reason");
                if (std::filesystem::exists(target, ec))
                    fail_("a failed extraction left its file");
            }
        }
        for (const auto &entry : std::filesystem::directory_iterator(dir_))
            if (entry.path().filename().string().find("input.zip") == std::string::npos &&
                entry.path().filename().string().rfind("out", 0) != 0 && entry.path().filename() != "PRAXON32.INI")
                fail_("a leftover " + entry.path().filename().string());
        const archive::Status commented = archive::setArchiveComment(path, "fuzz");
        if (commented.ok()) {
            std::vector<archive::Entry> again;
            std::string newComment;
            if (!archive::readDirectory(path, again, &newComment).ok() || newComment != "fuzz" ||
                again.size() != entries.size())
                fail_("a new comment did not read back with the members as they were");
            for (std::size_t i = 0; i < again.size() && i < entries.size(); ++i)
                if (again[i].name != entries[i].name || again[i].size != entries[i].size)
                    fail_("a new comment changed member " + entries[i].name);
        } else if (commented.text.empty()) {
            fail_("a comment refused without a reason");
        }
    }

    static std::uint64_t firstSize(const std::vector<archive::Entry> &entries, const std::string &name) {
        for (const archive::Entry &e : entries)
            if (e.name == name)
                return e.size;
        return 0;
    }

    // Members cut from the input at its zero bytes; the first piece is the comment.
    void roundTrip(const std::string &bytes) {
        std::vector<std::string> pieces;
        for (std::size_t at = 0; at <= bytes.size() && pieces.size() < 5;) {
            const std::size_t next = std::min(bytes.find('\0', at), bytes.size());
            pieces.push_back(bytes.substr(at, next - at));
            at = next + 1;
        }
        std::vector<archive::Member> members;
        for (std::size_t i = 1; i < pieces.size(); ++i) {
            const std::string source = (dir_ / ("in" + std::to_string(i))).string();
            write(source, pieces[i]);
            members.push_back({source, "member" + std::to_string(i) + ".db"});
        }
        const std::string path = (dir_ / "written.zip").string();
        const archive::Status made = archive::createArchive(path, members, pieces[0]);
        if (!made.ok()) {
            // The zip library refuses a comment that is not text (control characters, or bytes
            // that are not UTF-8).
            if (plainText(pieces[0]) || made.text.empty())
                fail_("an archive was not written: " + made.text);
            return;
        }
        std::vector<archive::Entry> entries;
        std::string comment;
        if (!archive::readDirectory(path, entries, &comment).ok() || comment != pieces[0] ||
            entries.size() != members.size()) {
            fail_("a written archive does not read back");
            return;
        }
        for (std::size_t i = 0; i < members.size(); ++i) {
            const std::string target = (dir_ / "back").string();
            if (entries[i].name != members[i].name || !archive::extractMembers(path, {{members[i].name, target}}).ok() ||
                read(target) != pieces[i + 1])
                fail_("member " + members[i].name + " does not read back as written");
        }
    }

    static bool plainText(const std::string &text) {
        for (unsigned char c : text)
            if ((c < 0x20 && c != '\t' && c != '\r' && c != '\n') || c >= 0x7f)
                return false;
        return true;
    }

    static void write(const std::string &path, const std::string &bytes) {
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    }
    static std::string read(const std::string &path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    Failure fail_;
    std::filesystem::path dir_;
    std::size_t extracted_ = 0;
};

} // namespace orvessa::fuzz
