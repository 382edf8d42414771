/*
 * Moves encoded chunks between memory and one spill file. The encoder's bytes go out through the
 * writer at the offset the caller gives, and the resulting place is what a later read needs to
 * find them. Reading back takes two paths that share one decoder: a single chunk into strings, or
 * a scan whose chunks are split into views. File input and output uses explicit offsets, so no
 * call depends on a file position, and failures come back as false, with a reason text from the
 * file functions.
 */
#include "reports/spill_file.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orvessa::reports {

namespace {

constexpr char kMagic[4] = {'O', 'R', 'S', '1'};

// Reads the encoding back, checking each count against what is left of the bytes: into lines
// of their own (decode) or as each line's bytes (split).
class Decoder {
public:
    explicit Decoder(std::string_view bytes) : bytes_(bytes) {}

    // May return false with some lines already in chunk; DecodeChunk empties it then.
    bool decode(Chunk &chunk) {
        std::uint32_t lines = 0;
        if (!header(lines))
            return false;
        chunk.reserve(lines);
        for (std::uint32_t i = 0; i < lines; ++i) {
            std::uint32_t texts = 0;
            // A text takes at least its 4-byte length, so this bounds the reserve below by the
            // bytes present, even when the stored count is damaged.
            if (!count(texts, 4))
                return false;
            CStringArray line;
            line.reserve(texts);
            for (std::uint32_t t = 0; t < texts; ++t) {
                std::uint32_t size = 0;
                if (!count(size, 1))
                    return false;
                line.emplace_back(bytes_.substr(at_, size));
                at_ += size;
            }
            chunk.push_back(std::move(line));
        }
        // Bytes left over after the last line mean the counts do not describe this data, so it is
        // refused too.
        return at_ == bytes_.size();
    }

    bool split(std::vector<std::string_view> &out) {
        std::uint32_t lines = 0;
        if (!header(lines))
            return false;
        out.reserve(lines);
        for (std::uint32_t i = 0; i < lines; ++i) {
            const std::size_t start = at_;
            std::uint32_t texts = 0;
            if (!count(texts, 4))
                return false;
            for (std::uint32_t t = 0; t < texts; ++t) {
                std::uint32_t size = 0;
                if (!count(size, 1))
                    return false;
                at_ += size;
            }
            // The view starts at the line's text count, as EncodedLine expects: a line with the
            // single text "ab" gives 4 + 4 + 2 = 10 bytes.
            out.push_back(bytes_.substr(start, at_ - start));
        }
        return at_ == bytes_.size();
    }

private:
    bool header(std::uint32_t &lines) {
        // Input shorter than the mark compares unequal here, so at_ is moved to 4 only when 4
        // bytes exist.
        if (bytes_.substr(0, sizeof kMagic) != std::string_view(kMagic, sizeof kMagic))
            return false;
        at_ = sizeof kMagic;
        return count(lines, 4);
    }

    // A count, when the bytes left can hold that many items of at least itemBytes each.
    bool count(std::uint32_t &n, std::size_t itemBytes) {
        // at_ never passes the end, since callers advance only by sizes checked here; the
        // subtraction therefore cannot wrap.
        if (bytes_.size() - at_ < 4)
            return false;
        n = 0;
        for (int i = 0; i < 4; ++i)
            n |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes_[at_ + i])) << (8 * i);
        at_ += 4;
        // Dividing avoids the overflow that n * itemBytes could meet. With 10 bytes left and items
        // of 4, at most 2 are accepted, so a count of 3 fails.
        return n <= (bytes_.size() - at_) / itemBytes;
    }

    std::string_view bytes_;
    std::size_t at_ = 0;
};

std::string systemError(const char *what, const std::filesystem::path &path) {
    return std::string(what) + " " + path.string() + ": " + std::strerror(errno);
}

// pwrite may take only part of the bytes, so the loop goes on from done until all are written; an
// interrupted call is repeated.
bool writeAt(int fd, std::uint64_t offset, const std::string &bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::pwrite(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // A return of 0 sets no errno, so one is supplied for the caller's message.
            if (n == 0)
                errno = ENOSPC;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// Fills bytes to its present size, so the caller must resize it first.
bool readAt(int fd, std::uint64_t offset, std::string &bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::pread(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = EIO; // shorter than it said
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

} // namespace

const std::string &ChunkEncoder::Bytes() {
    // Fills in the line count that Clear left as zeros; more lines may follow, as each call writes
    // the count anew.
    PutCount(m_bytes.data() + sizeof kMagic, m_nLines);
    return m_bytes;
}

void ChunkEncoder::Clear(bool release) {
    // The swap gives the memory back; assign alone would keep the capacity.
    if (release)
        std::string().swap(m_bytes);
    m_bytes.assign(kMagic, sizeof kMagic);
    m_bytes.append(4, '\0');
    m_nLines = 0;
}

SpillWriter::~SpillWriter() {
    if (m_fd >= 0)
        ::close(m_fd);
}

bool SpillWriter::Append(const std::filesystem::path &path, std::uint64_t fileSize, const std::string &bytes,
                         ChunkPlace &place, std::string &error) {
    if (m_fd < 0) {
        // Truncates only for the first chunk; a reopening with fileSize above 0 keeps the chunks
        // already written.
        const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (fileSize == 0 ? O_TRUNC : 0);
        m_fd = ::open(path.c_str(), flags, 0600);
        if (m_fd < 0) {
            error = systemError("cannot create", path);
            return false;
        }
    }
    if (!writeAt(m_fd, fileSize, bytes)) {
        // The message is built before close, which could change errno.
        error = systemError("cannot write", path);
        ::close(m_fd);
        m_fd = -1;
        return false;
    }
    // Set only on success. A first chunk of 100 bytes gets offset 0 and size 100, and the next is
    // appended with fileSize 100.
    place.offset = fileSize;
    place.size = bytes.size();
    return true;
}

bool SpillWriter::Close(const std::filesystem::path &path, std::string &error) {
    if (m_fd < 0)
        return true;
    const int fd = m_fd;
    // Forgotten before closing, so that the destructor does not close the same descriptor again,
    // even when close fails.
    m_fd = -1;
    // Some file systems report a failed write only at close, so its result counts.
    if (::close(fd) != 0) {
        error = systemError("cannot write", path);
        return false;
    }
    return true;
}

bool ReadChunkFile(const std::filesystem::path &path, std::uint64_t fileSize, const ChunkPlace &place, Chunk &chunk,
                   std::string &error) {
    chunk.clear();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = systemError("cannot open", path);
        return false;
    }
    struct stat st {};
    std::string bytes;
    bool read = ::fstat(fd, &st) == 0;
    // Kept apart from read: a wrong length is damage rather than a system error, and it is found
    // before any memory is taken for the chunk.
    const bool sized = read && static_cast<std::uint64_t>(st.st_size) == fileSize;
    if (sized) {
        bytes.resize(static_cast<std::size_t>(place.size));
        read = readAt(fd, place.offset, bytes);
    }
    if (!read)
        error = systemError("cannot read", path);
    ::close(fd);
    if (!read)
        return false;
    if (!sized || !DecodeChunk(bytes, chunk)) {
        chunk.clear();
        error = "damaged work file " + path.string();
        return false;
    }
    return true;
}

bool SplitChunk(std::string_view bytes, std::vector<std::string_view> &lines) {
    lines.clear();
    // The views point into the caller's bytes, which must stay alive and unchanged while lines is
    // used.
    if (Decoder(bytes).split(lines))
        return true;
    lines.clear();
    return false;
}

SpillScanner::~SpillScanner() {
    if (m_fd >= 0)
        ::close(m_fd);
}

bool SpillScanner::Open(const std::filesystem::path &path, std::uint64_t fileSize, std::string &error) {
    m_path = path;
    m_fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (m_fd < 0) {
        error = systemError("cannot open", path);
        return false;
    }
    struct stat st {};
    // The descriptor stays open on this failure and the next; the destructor closes it.
    if (::fstat(m_fd, &st) != 0) {
        error = systemError("cannot read", path);
        return false;
    }
    if (static_cast<std::uint64_t>(st.st_size) != fileSize) {
        error = "damaged work file " + path.string();
        return false;
    }
    return true;
}

bool SpillScanner::Read(std::uint64_t offset, std::uint64_t size, std::string &bytes, std::string &error) {
    // Reusing one buffer saves allocations, but views split from its former contents are no longer
    // valid.
    bytes.resize(static_cast<std::size_t>(size));
    if (m_fd >= 0 && readAt(m_fd, offset, bytes))
        return true;
    error = systemError("cannot read", m_path);
    return false;
}

bool DecodeChunk(const std::string &bytes, Chunk &chunk) {
    chunk.clear();
    if (Decoder(bytes).decode(chunk))
        return true;
    chunk.clear();
    return false;
}

} // namespace orvessa::reports
