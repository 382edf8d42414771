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

// Regions of at least this many bytes, at most so many of them, written in pieces of this size.
constexpr std::uint64_t kRegionBytes = 256 * 1024;
constexpr std::uint64_t kMostRegions = 256;
constexpr std::size_t kWriteBytes = 32 * 1024;

// Little-endian, whatever the host.
void PutCount(std::string &out, std::size_t n) {
    const auto v = static_cast<std::uint32_t>(n);
    const char bytes[4] = {static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF),
                           static_cast<char>((v >> 16) & 0xFF), static_cast<char>((v >> 24) & 0xFF)};
    out.append(bytes, 4);
}

void EncodeAppend(const CStringArray &line, std::string &out) {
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
    PlanRegions(order, sizes);
    if (MakeFile() && Scatter(store, order))
        return;
    m_sizes.clear();
    m_offsets.clear();
    m_regions.clear();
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

// Consecutive positions fill a region until it holds its share of the bytes.
void CSortedLines::PlanRegions(const std::vector<std::size_t> &order, const std::vector<std::uint32_t> &sizes) {
    const std::size_t n = order.size();
    m_sizes.resize(n);
    std::uint64_t total = 0;
    for (std::size_t k = 0; k < n; ++k) {
        m_sizes[k] = sizes.at(order[k]);
        total += m_sizes[k];
    }
    m_fileSize = total;
    const std::uint64_t regionBytes = std::max(kRegionBytes, total / kMostRegions + 1);
    std::uint64_t at = 0;
    for (std::size_t k = 0; k < n; ++k) {
        if (m_regions.empty() || at - m_regions.back().start >= regionBytes)
            m_regions.push_back({k, at, 0, 0, {}});
        at += m_sizes[k];
    }
    m_offsets.assign(n, 0);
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

std::size_t CSortedLines::RegionOf(std::size_t position) const {
    const auto after = std::upper_bound(m_regions.begin(), m_regions.end(), position,
                                        [](std::size_t p, const Region &r) { return p < r.firstPosition; });
    return static_cast<std::size_t>(after - m_regions.begin()) - 1;
}

// One pass over the store in its own order (each chunk loaded once): every line goes to the
// write buffer of its position's region.
bool CSortedLines::Scatter(CReportStore &store, const std::vector<std::size_t> &order) {
    std::vector<std::size_t> positionOf(order.size());
    for (std::size_t k = 0; k < order.size(); ++k)
        positionOf.at(order[k]) = k;
    for (std::size_t i = 0; i < order.size(); ++i) {
        const CStringArray *line = store.GetAt(static_cast<int>(i));
        if (!line) {
            Fail(store.Failed() ? store.GetError() : "a report line cannot be read");
            return false;
        }
        const std::size_t k = positionOf[i];
        Region &region = m_regions[RegionOf(k)];
        m_offsets[k] = region.start + region.filled;
        const std::size_t before = region.buffer.size();
        if (region.buffer.capacity() == 0)
            region.buffer.reserve(kWriteBytes + 1024);
        EncodeAppend(*line, region.buffer);
        region.filled += region.buffer.size() - before;
        if (region.buffer.size() >= kWriteBytes && !Flush(region))
            return false;
    }
    for (std::size_t r = 0; r < m_regions.size(); ++r) {
        Region &region = m_regions[r];
        if (!region.buffer.empty() && !Flush(region))
            return false;
        std::string().swap(region.buffer);
        const std::uint64_t end = r + 1 < m_regions.size() ? m_regions[r + 1].start : m_fileSize;
        if (region.start + region.filled != end) {
            Fail("the sort work file's lines are not the sizes measured");
            return false;
        }
    }
    return true;
}

bool CSortedLines::Flush(Region &region) {
    if (!WriteAt(m_fd, region.buffer, region.start + region.written)) {
        Fail(std::string("cannot write the sort work file: ") + std::strerror(errno));
        return false;
    }
    region.written += region.buffer.size();
    region.buffer.clear();
    ++m_nWrites;
    return true;
}

const CStringArray *CSortedLines::GetAt(std::size_t position) {
    if (Failed() || position >= GetCount())
        return nullptr;
    const std::size_t r = RegionOf(position);
    if (r != m_loaded && !LoadRegion(r))
        return nullptr;
    const char *at = m_readBuffer.data() + (m_offsets[position] - m_regions[r].start);
    if (!Decode(at, at + m_sizes[position], m_line)) {
        Fail("the sort work file does not hold what was written");
        return nullptr;
    }
    return &m_line;
}

// Reads region r whole.
bool CSortedLines::LoadRegion(std::size_t r) {
    m_loaded = SIZE_MAX;
    const std::uint64_t from = m_regions[r].start;
    const std::uint64_t end = r + 1 < m_regions.size() ? m_regions[r + 1].start : m_fileSize;
    const std::size_t want = static_cast<std::size_t>(end - from);
    m_readBuffer.resize(want);
    std::size_t done = 0;
    while (done < want) {
        const ssize_t n = ::pread(m_fd, m_readBuffer.data() + done, want - done, static_cast<off_t>(from + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            m_readBuffer.clear();
            Fail(n == 0 ? std::string("the sort work file is shorter than written")
                        : std::string("cannot read the sort work file: ") + std::strerror(errno));
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    ++m_nReads;
    m_loaded = r;
    return true;
}

void CSortedLines::Fail(const std::string &why) {
    if (m_strError.empty())
        m_strError = why;
    std::fprintf(stderr, "kindrel: sorted report lines: %s\n", why.c_str());
}

} // namespace orvessa::reports
