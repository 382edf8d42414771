#pragma once
// The spill file of a report store: its chunks of report lines one after another, each in an
// encoding of our own (nothing else reads them): "ORS1", the line count, then per line its text
// count and per text its byte length and bytes; every count a 32-bit little-endian number.
// Reading checks the file's length against what was written and every count against the
// chunk's bytes, so a damaged or cut file is refused, never half read.
#include "reports/report_line.h"

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace orvessa::reports {

using Chunk = std::vector<CStringArray>;

// Where a chunk lies in its spill file.
struct ChunkPlace {
    std::uint64_t offset = 0;
    std::uint64_t size = 0;
};

// A chunk's encoding, made line by line as the lines arrive (no line is kept as strings).
class ChunkEncoder {
public:
    ChunkEncoder() { Clear(); }

    // Appends a line: any range of texts a string_view can be made of.
    template <class Texts> void AddLine(const Texts &texts) {
        std::size_t size = 4, count = 0;
        for (const auto &text : texts) {
            size += 4 + std::string_view(text).size();
            ++count;
        }
        const std::size_t at = m_bytes.size();
        m_bytes.resize(at + size);
        char *out = PutCount(m_bytes.data() + at, count);
        for (const auto &text : texts) {
            const std::string_view t(text);
            out = PutCount(out, t.size());
            if (!t.empty())
                std::memcpy(out, t.data(), t.size());
            out += t.size();
        }
        ++m_nLines;
    }
    std::size_t Lines() const { return m_nLines; }
    // The chunk as it is written: its line count in place.
    const std::string &Bytes();
    // Empties the chunk; keeping its room unless release.
    void Clear(bool release = false);

private:
    static char *PutCount(char *out, std::size_t n) {
        const auto v = static_cast<std::uint32_t>(n);
        for (int i = 0; i < 4; ++i)
            out[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
        return out + 4;
    }

    std::string m_bytes;
    std::size_t m_nLines = 0;
};

// The spill file as its store appends chunks to it: opened by the first chunk and kept open
// until Close.
class SpillWriter {
public:
    SpillWriter() = default;
    SpillWriter(const SpillWriter &) = delete;
    SpillWriter &operator=(const SpillWriter &) = delete;
    ~SpillWriter();

    // Writes a chunk's bytes at the end of the file at path, which holds fileSize bytes
    // (created 0600 when fileSize is 0); its place in place. False with the reason in error
    // (the file is closed then).
    bool Append(const std::filesystem::path &path, std::uint64_t fileSize, const std::string &bytes, ChunkPlace &place,
                std::string &error);
    // Closes the file; false with the reason when what was written may not be there.
    bool Close(const std::filesystem::path &path, std::string &error);

private:
    int m_fd = -1;
};

// One line as its chunk encodes it: the text count, then each text's length and bytes. A view
// into the chunk's bytes, which SplitChunk has checked.
class EncodedLine {
public:
    explicit EncodedLine(std::string_view bytes) : m_bytes(bytes) {}
    // Text i, empty past the line's end.
    std::string_view Text(std::size_t i) const {
        std::size_t at = 0;
        if (i >= Count(at))
            return {};
        for (std::size_t t = 0; t < i; ++t)
            at += Count(at);
        const std::size_t size = Count(at);
        return m_bytes.substr(at, size);
    }

private:
    // The count at at, which then stands past it.
    std::size_t Count(std::size_t &at) const {
        std::uint32_t n = 0;
        for (int i = 0; i < 4; ++i)
            n |= static_cast<std::uint32_t>(static_cast<unsigned char>(m_bytes[at + i])) << (8 * i);
        at += 4;
        return n;
    }

    std::string_view m_bytes;
};

// The lines of a chunk's encoding as views into it, every count checked as DecodeChunk checks
// them; false (and no lines) when the bytes are not one.
bool SplitChunk(std::string_view bytes, std::vector<std::string_view> &lines);

// The spill file read from front to back in large reads, for a pass over all of a store's lines.
class SpillScanner {
public:
    SpillScanner() = default;
    SpillScanner(const SpillScanner &) = delete;
    SpillScanner &operator=(const SpillScanner &) = delete;
    ~SpillScanner();

    // Opens the file at path, which must hold exactly fileSize bytes; false with the reason.
    bool Open(const std::filesystem::path &path, std::uint64_t fileSize, std::string &error);
    // The size bytes from offset on, into bytes; false with the reason.
    bool Read(std::uint64_t offset, std::uint64_t size, std::string &bytes, std::string &error);

private:
    int m_fd = -1;
    std::filesystem::path m_path;
};

// Reads the chunk at place back into chunk (emptied first), the file holding exactly fileSize
// bytes; false with the reason.
bool ReadChunkFile(const std::filesystem::path &path, std::uint64_t fileSize, const ChunkPlace &place, Chunk &chunk,
                   std::string &error);
// Reads a chunk's encoding back into chunk (emptied first); false when the bytes are not one.
bool DecodeChunk(const std::string &bytes, Chunk &chunk);

} // namespace orvessa::reports
