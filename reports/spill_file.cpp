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

void putCount(std::string &out, std::size_t n) {
    const auto v = static_cast<std::uint32_t>(n);
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<char>((v >> shift) & 0xFF));
}

std::string encode(const Chunk &chunk) {
    std::string out(kMagic, sizeof kMagic);
    putCount(out, chunk.size());
    for (const CStringArray &line : chunk) {
        putCount(out, line.size());
        for (const std::string &text : line) {
            putCount(out, text.size());
            out += text;
        }
    }
    return out;
}

// Reads the encoding back, checking each count against what is left of the bytes.
class Decoder {
public:
    explicit Decoder(const std::string &bytes) : bytes_(bytes) {}

    bool decode(Chunk &chunk) {
        if (bytes_.compare(0, sizeof kMagic, kMagic, sizeof kMagic) != 0)
            return false;
        at_ = sizeof kMagic;
        std::uint32_t lines = 0;
        if (!count(lines, 4))
            return false;
        chunk.reserve(lines);
        for (std::uint32_t i = 0; i < lines; ++i) {
            std::uint32_t texts = 0;
            if (!count(texts, 4))
                return false;
            CStringArray line;
            line.reserve(texts);
            for (std::uint32_t t = 0; t < texts; ++t) {
                std::uint32_t size = 0;
                if (!count(size, 1))
                    return false;
                line.emplace_back(bytes_, at_, size);
                at_ += size;
            }
            chunk.push_back(std::move(line));
        }
        return at_ == bytes_.size();
    }

private:
    // A count, when the bytes left can hold that many items of at least itemBytes each.
    bool count(std::uint32_t &n, std::size_t itemBytes) {
        if (bytes_.size() - at_ < 4)
            return false;
        n = 0;
        for (int i = 0; i < 4; ++i)
            n |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes_[at_ + i])) << (8 * i);
        at_ += 4;
        return n <= (bytes_.size() - at_) / itemBytes;
    }

    const std::string &bytes_;
    std::size_t at_ = 0;
};

std::string systemError(const char *what, const std::filesystem::path &path) {
    return std::string(what) + " " + path.string() + ": " + std::strerror(errno);
}

bool writeAll(int fd, const std::string &bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = ENOSPC;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

bool readAll(int fd, std::string &bytes) {
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return false;
    bytes.resize(static_cast<std::size_t>(st.st_size));
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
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

bool WriteChunkFile(const std::filesystem::path &path, const Chunk &chunk, std::string &error) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        error = systemError("cannot create", path);
        return false;
    }
    const bool written = writeAll(fd, encode(chunk));
    if (!written)
        error = systemError("cannot write", path);
    if (::close(fd) != 0 && written) {
        error = systemError("cannot write", path);
        return false;
    }
    return written;
}

bool ReadChunkFile(const std::filesystem::path &path, Chunk &chunk, std::string &error) {
    chunk.clear();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = systemError("cannot open", path);
        return false;
    }
    std::string bytes;
    const bool read = readAll(fd, bytes);
    if (!read)
        error = systemError("cannot read", path);
    ::close(fd);
    if (!read)
        return false;
    if (!Decoder(bytes).decode(chunk)) {
        chunk.clear();
        error = "damaged work file " + path.string();
        return false;
    }
    return true;
}

} // namespace orvessa::reports
