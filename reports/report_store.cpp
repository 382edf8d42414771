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
constexpr std::size_t kTagLength = 7;

// The tag names files: at most 7 characters, letters and digits only.
std::string FileTag(const std::string &tag) {
    std::string out;
    for (char c : tag.substr(0, kTagLength))
        out += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return out.empty() ? std::string("rpt") : out;
}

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
    m_writer.Close(m_spillPath, ignored);
    if (m_folder.empty())
        return;
    std::error_code ec;
    std::filesystem::remove_all(m_folder, ec);
    if (ec)
        std::fprintf(stderr, "kindrel: cannot remove the report work folder %s: %s\n", m_folder.c_str(),
                     ec.message().c_str());
}

template <class Texts> int CReportStore::Put(const Texts &texts) {
    if (IsFinished() || Failed())
        return -1;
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
    if (!Spill(m_nSpilled) || !m_writer.Close(m_spillPath, why) || !DecodeChunk(m_pending.Bytes(), m_chunk)) {
        if (!Failed())
            Fail(why.empty() ? "the report work file " + m_spillPath.string() + " does not hold what was written" : why);
        m_pending.Clear(true);
        m_chunk.clear();
        return false;
    }
    ++m_nSpilled;
    m_nChunkInMemory = m_nSpilled - 1;
    m_nTotal = static_cast<int>(m_pending.Lines()) + m_nChunkSize * (m_nSpilled - 1);
    m_pending.Clear(true);
    m_nLoads = 0;
    return true;
}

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
    m_places.resize(static_cast<std::size_t>(chunkNumber) + 1);
    m_places[static_cast<std::size_t>(chunkNumber)] = place;
    m_nFileSize = place.offset + place.size;
    return true;
}

// The chunk in memory goes before the next is read, so at most one is ever resident.
bool CReportStore::Load(int chunkNumber) {
    m_chunk.clear();
    m_nChunkInMemory = -1;
    std::string why;
    if (!ReadChunkFile(SpillPath(), m_nFileSize, m_places[static_cast<std::size_t>(chunkNumber)], m_chunk, why)) {
        Fail(why);
        return false;
    }
    const int expected = chunkNumber == m_nSpilled - 1 ? m_nTotal - chunkNumber * m_nChunkSize : m_nChunkSize;
    if (static_cast<int>(m_chunk.size()) != expected) {
        m_chunk.clear();
        Fail("the report work file " + SpillPath().string() + " does not hold what was written");
        return false;
    }
    m_nChunkInMemory = chunkNumber;
    ++m_nLoads;
    return true;
}

bool CReportStore::EnsureFolder() {
    if (!m_folder.empty())
        return true;
    std::error_code ec;
    std::filesystem::path base = std::filesystem::temp_directory_path(ec);
    if (ec)
        base = "/tmp";
    std::string pattern = (base / ("kindrel-" + m_strTag + "-XXXXXX")).string();
    if (!::mkdtemp(pattern.data())) {
        Fail("cannot make a report work folder in " + base.string() + ": " + std::strerror(errno));
        return false;
    }
    m_folder = pattern;
    m_spillPath = m_folder / ("0." + m_strTag);
    return true;
}

void CReportStore::Fail(const std::string &why) {
    if (m_strError.empty())
        m_strError = why;
    std::fprintf(stderr, "kindrel: report store \"%s\": %s\n", m_strTag.c_str(), why.c_str());
}

} // namespace orvessa::reports
