#include "reports/cards/sorted_lines.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace orvessa::reports {

namespace {

constexpr std::size_t kReadWindow = 64 * 1024;

void PutCount(std::string &out, std::size_t n) {
    const auto v = static_cast<std::uint32_t>(n);
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<char>((v >> shift) & 0xFF));
}

void Encode(const CStringArray &line, std::string &out) {
    out.clear();
    PutCount(out, line.size());
    for (const std::string &text : line) {
        PutCount(out, text.size());
        out += text;
    }
}

bool GetCount(const char *&at, const char *end, std::uint32_t &n) {
    if (end - at < 4)
        return false;
    n = 0;
    for (int i = 0; i < 4; ++i)
        n |= static_cast<std::uint32_t>(static_cast<unsigned char>(at[i])) << (8 * i);
    at += 4;
    return true;
}

// Every count is checked against the bytes the line has, so damage is refused, never half read.
bool Decode(const char *at, const char *end, CStringArray &line) {
    line.clear();
    std::uint32_t texts = 0;
    if (!GetCount(at, end, texts) || texts > static_cast<std::size_t>(end - at) / 4)
        return false;
    line.reserve(texts);
    for (std::uint32_t t = 0; t < texts; ++t) {
        std::uint32_t size = 0;
        if (!GetCount(at, end, size) || size > static_cast<std::size_t>(end - at))
            return false;
        line.emplace_back(at, size);
        at += size;
    }
    return at == end;
}

bool WriteAt(int fd, const std::string &bytes, std::uint64_t offset) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::pwrite(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(offset + done));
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

} // namespace

std::uint32_t EncodedLineSize(const CStringArray &line) {
    std::size_t size = 4;
    for (const std::string &text : line)
        size += 4 + text.size();
    return static_cast<std::uint32_t>(size);
}

CSortedLines::CSortedLines(CReportStore &store, const std::vector<std::size_t> &order,
                           const std::vector<std::uint32_t> &sizes) {
    if (sizes.size() != order.size()) {
        Fail("the line sizes do not fit the order");
        return;
    }
    m_offsets.resize(order.size() + 1);
    std::uint64_t at = 0;
    for (std::size_t k = 0; k < order.size(); ++k) {
        m_offsets[k] = at;
        at += sizes.at(order[k]);
    }
    m_offsets.back() = at;
    if (MakeFile() && Scatter(store, order))
        return;
    m_offsets.clear();
}

CSortedLines::~CSortedLines() {
    if (m_fd >= 0)
        ::close(m_fd);
    if (m_folder.empty())
        return;
    std::error_code ec;
    std::filesystem::remove_all(m_folder, ec);
    if (ec)
        std::fprintf(stderr, "kindrel: cannot remove the sort work folder %s: %s\n", m_folder.c_str(),
                     ec.message().c_str());
}

bool CSortedLines::MakeFile() {
    std::error_code ec;
    std::filesystem::path base = std::filesystem::temp_directory_path(ec);
    if (ec)
        base = "/tmp";
    std::string pattern = (base / "kindrel-sort-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) {
        Fail("cannot make a sort work folder in " + base.string() + ": " + std::strerror(errno));
        return false;
    }
    m_folder = pattern;
    const std::filesystem::path file = m_folder / "lines";
    m_fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (m_fd < 0) {
        Fail("cannot create " + file.string() + ": " + std::strerror(errno));
        return false;
    }
    return true;
}

// One pass over the store in its own order (a chunk loaded once), each line written where its
// sort position puts it.
bool CSortedLines::Scatter(CReportStore &store, const std::vector<std::size_t> &order) {
    std::vector<std::uint64_t> target(order.size());
    for (std::size_t k = 0; k < order.size(); ++k)
        target.at(order[k]) = m_offsets[k];
    std::string bytes;
    for (std::size_t i = 0; i < order.size(); ++i) {
        const CStringArray *line = store.GetAt(static_cast<int>(i));
        if (!line) {
            Fail(store.Failed() ? store.GetError() : "a report line cannot be read");
            return false;
        }
        Encode(*line, bytes);
        if (!WriteAt(m_fd, bytes, target[i])) {
            Fail(std::string("cannot write the sort work file: ") + std::strerror(errno));
            return false;
        }
    }
    return true;
}

const CStringArray *CSortedLines::GetAt(std::size_t position) {
    if (Failed() || position >= GetCount())
        return nullptr;
    const std::uint64_t begin = m_offsets[position], end = m_offsets[position + 1];
    const bool buffered = begin >= m_bufferStart && end <= m_bufferStart + m_buffer.size();
    if (!buffered && !Fill(begin, end - begin))
        return nullptr;
    const char *at = m_buffer.data() + (begin - m_bufferStart);
    if (!Decode(at, at + (end - begin), m_line)) {
        Fail("the sort work file does not hold what was written");
        return nullptr;
    }
    return &m_line;
}

// Reads the window from `from`, at least `atLeast` bytes.
bool CSortedLines::Fill(std::uint64_t from, std::uint64_t atLeast) {
    const std::uint64_t left = m_offsets.back() - from;
    const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(left, std::max<std::uint64_t>(kReadWindow, atLeast)));
    m_buffer.resize(want);
    m_bufferStart = from;
    std::size_t done = 0;
    while (done < want) {
        const ssize_t n = ::pread(m_fd, m_buffer.data() + done, want - done, static_cast<off_t>(from + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            m_buffer.clear();
            Fail(n == 0 ? std::string("the sort work file is shorter than written")
                        : std::string("cannot read the sort work file: ") + std::strerror(errno));
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    ++m_nReads;
    return true;
}

void CSortedLines::Fail(const std::string &why) {
    if (m_strError.empty())
        m_strError = why;
    std::fprintf(stderr, "kindrel: sorted report lines: %s\n", why.c_str());
}

} // namespace orvessa::reports
