/*
 * Gathers report lines into a pending chunk, appends full chunks to one work file and reads them
 * back by index or in a scan. A store has two phases: Put takes lines until Finish writes the last
 * chunk and fixes the total, and only then do GetAt and ScanLines deliver lines. The place
 * recorded for each chunk lets a line be found by dividing its index by the chunk size. Once the
 * store has failed, adding, finishing and reading all refuse.
 */
#include "reports/report_store.h"

#include "platform/ini/ini.h"
#include "reports/wait_cursor.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace orvessa::reports {

namespace {

constexpr int kDefaultChunkSize = 200;
// A scan reads whole chunks until a read holds at least this much.
constexpr std::uint64_t kScanBytes = 256 * 1024;
constexpr std::size_t kTagLength = 7;

// The tag names files: at most 7 characters, letters and digits only.
std::string FileTag(const std::string &tag) {
    // "Sales/2024" is cut to "Sales/2" and becomes "Sales_2"; an empty tag becomes "rpt".
    std::string out;
    for (char c : tag.substr(0, kTagLength))
        out += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return out.empty() ? std::string("rpt") : out;
}

// -1 asks for the ini setting. Other values below 1 give the default, because GetAt divides by the
// result.
int ChunkSizeSetting(int asked) {
    if (asked != -1)
        return asked > 0 ? asked : kDefaultChunkSize;
    const int n = ini::profileInt("Report Manager", "FileSize", kDefaultChunkSize);
    return n > 0 ? n : kDefaultChunkSize;
}

} // namespace

CReportStore::CReportStore(const std::string &tag, int chunkSize)
    : m_nChunkSize(ChunkSizeSetting(chunkSize)), m_strTag(FileTag(tag)) {}

CReportStore::~CReportStore() {
    WaitCursor wait;
    m_chunk.clear();
    std::string ignored;
    // The file is closed before its folder is removed. A close error no longer matters here, and
    // the error_code overload keeps remove_all from throwing out of the destructor.
    m_writer.Close(m_spillPath, ignored);
    if (m_folder.empty())
        return;
    std::error_code ec;
    std::filesystem::remove_all(m_folder, ec);
    if (ec)
        std::fprintf(stderr, "kindrel: cannot remove the report work folder %s: %s\n", m_folder.c_str(),
                     ec.message().c_str());
}

// Returns the position within the pending chunk, not within the report: with chunks of 200, the
// 201st line returns 0. A refused line gives -1.
template <class Texts> int CReportStore::Put(const Texts &texts) {
    if (IsFinished() || Failed())
        return -1;
    // A full chunk is written only when another line arrives, so the chunk left for Finish is
    // empty only if the report has no lines.
    if (static_cast<int>(m_pending.Lines()) >= m_nChunkSize) {
        const bool spilled = Spill(m_nSpilled);
        m_pending.Clear();
        if (!spilled)
            return -1;
        ++m_nSpilled;
    }
    m_pending.AddLine(texts);
    return static_cast<int>(m_pending.Lines()) - 1;
}

int CReportStore::Add(const CStringArray &line) { return Put(line); }

int CReportStore::AddTexts(std::span<const std::string_view> texts) { return Put(texts); }

bool CReportStore::Finish() {
    if (IsFinished() || Failed())
        return !Failed();
    std::string why;
    // The last chunk is written and the file closed, then the pending bytes are decoded into
    // m_chunk, so the last chunk is in memory without being read back. The fallback text serves a
    // failed decode, which gives no reason of its own.
    if (!Spill(m_nSpilled) || !m_writer.Close(m_spillPath, why) || !DecodeChunk(m_pending.Bytes(), m_chunk)) {
        if (!Failed())
            Fail(why.empty() ? "the report work file " + m_spillPath.string() + " does not hold what was written" : why);
        m_pending.Clear(true);
        m_chunk.clear();
        return false;
    }
    ++m_nSpilled;
    m_nChunkInMemory = m_nSpilled - 1;
    // 450 lines in chunks of 200 make three chunks: 50 + 200 * 2 = 450.
    m_nTotal = static_cast<int>(m_pending.Lines()) + m_nChunkSize * (m_nSpilled - 1);
    m_pending.Clear(true);
    m_nLoads = 0;
    return true;
}

// The pointer is good until a call loads another chunk. Null means either past the end or a failed
// read, so callers check Failed() to tell them apart.
const CStringArray *CReportStore::GetAt(int i) {
    if (!IsFinished() || Failed() || i < 0 || i >= m_nTotal)
        return nullptr;
    const int k = i / m_nChunkSize;
    if (k != m_nChunkInMemory && !Load(k))
        return nullptr;
    const auto at = static_cast<std::size_t>(i % m_nChunkSize);
    return at < m_chunk.size() ? &m_chunk[at] : nullptr;
}

int CReportStore::GetCount() const {
    return IsFinished() ? m_nTotal : m_nSpilled * m_nChunkSize + static_cast<int>(m_pending.Lines());
}

bool CReportStore::Spill(int chunkNumber) {
    if (!EnsureFolder())
        return false;
    std::string why;
    ChunkPlace place;
    if (!m_writer.Append(m_spillPath, m_nFileSize, m_pending.Bytes(), place, why)) {
        Fail(why);
        return false;
    }
    // Place and file size are recorded only after the append succeeded.
    m_places.resize(static_cast<std::size_t>(chunkNumber) + 1);
    m_places[static_cast<std::size_t>(chunkNumber)] = place;
    m_nFileSize = place.offset + place.size;
    return true;
}

// Counts on m_nTotal, so it holds only after Finish: of 450 lines, chunk 2 has 450 - 400 = 50.
int CReportStore::LinesOfChunk(int chunkNumber) const {
    return chunkNumber == m_nSpilled - 1 ? m_nTotal - chunkNumber * m_nChunkSize : m_nChunkSize;
}

// The chunk in memory goes before the next is read, so at most one is ever resident.
bool CReportStore::Load(int chunkNumber) {
    m_chunk.clear();
    // Forgotten before the read, so a failure cannot leave the number of a chunk that is no longer
    // there.
    m_nChunkInMemory = -1;
    std::string why;
    if (!ReadChunkFile(SpillPath(), m_nFileSize, m_places[static_cast<std::size_t>(chunkNumber)], m_chunk, why)) {
        Fail(why);
        return false;
    }
    if (static_cast<int>(m_chunk.size()) != LinesOfChunk(chunkNumber)) {
        m_chunk.clear();
        Fail("the report work file " + SpillPath().string() + " does not hold what was written");
        return false;
    }
    m_nChunkInMemory = chunkNumber;
    ++m_nLoads;
    return true;
}

// Consecutive chunks of the file are read together; each is checked as a load checks it.
bool CReportStore::ScanLines(const ChunkVisitor &visit) {
    if (!IsFinished() || Failed())
        return false;
    // The scan reads through a scanner of its own and leaves m_chunk alone unless it fails, so
    // lines obtained from GetAt stay valid.
    SpillScanner file;
    std::string why;
    if (!file.Open(SpillPath(), m_nFileSize, why)) {
        FailRead(why);
        return false;
    }
    std::string block;
    std::vector<std::string_view> lines;
    for (int k = 0; k < m_nSpilled;) {
        const std::uint64_t from = m_places[static_cast<std::size_t>(k)].offset;
        std::uint64_t end = from + m_places[static_cast<std::size_t>(k)].size;
        int last = k;
        // Chunks of 100 KiB are read three at a time: the span grows to 200 and then 300 KiB,
        // where it passes the 256 KiB limit.
        while (last + 1 < m_nSpilled && end - from < kScanBytes &&
               m_places[static_cast<std::size_t>(last) + 1].offset == end)
            end += m_places[static_cast<std::size_t>(++last)].size;
        if (!file.Read(from, end - from, block, why)) {
            FailRead(why);
            return false;
        }
        for (; k <= last; ++k) {
            const ChunkPlace &place = m_places[static_cast<std::size_t>(k)];
            const std::string_view bytes(block.data() + (place.offset - from), static_cast<std::size_t>(place.size));
            if (!SplitChunk(bytes, lines) || static_cast<int>(lines.size()) != LinesOfChunk(k)) {
                FailRead("the report work file " + SpillPath().string() + " does not hold what was written");
                return false;
            }
            // The visitor gets the report index of the chunk's first line and must not keep the
            // views, since block and lines are reused. Its false ends the scan without marking the
            // store as failed.
            if (!visit(static_cast<std::size_t>(k) * static_cast<std::size_t>(m_nChunkSize), lines))
                return false;
        }
    }
    ++m_nScans;
    return true;
}

// A failed store keeps no lines in memory.
void CReportStore::FailRead(const std::string &why) {
    m_chunk.clear();
    m_nChunkInMemory = -1;
    Fail(why);
}

bool CReportStore::EnsureFolder() {
    if (!m_folder.empty())
        return true;
    std::error_code ec;
    std::filesystem::path base = std::filesystem::temp_directory_path(ec);
    if (ec)
        base = "/tmp";
    std::string pattern = (base / ("kindrel-" + m_strTag + "-XXXXXX")).string();
    // mkdtemp writes the unique name over the X's in pattern. m_folder is set only on success, so
    // the destructor removes only a folder made here.
    if (!::mkdtemp(pattern.data())) {
        Fail("cannot make a report work folder in " + base.string() + ": " + std::strerror(errno));
        return false;
    }
    m_folder = pattern;
    m_spillPath = m_folder / ("0." + m_strTag);
    return true;
}

void CReportStore::Fail(const std::string &why) {
    // The first reason is kept for GetError; later ones are only logged.
    if (m_strError.empty())
        m_strError = why;
    std::fprintf(stderr, "kindrel: report store \"%s\": %s\n", m_strTag.c_str(), why.c_str());
}

} // namespace orvessa::reports
