#include "reports/cards/card_sort_view.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <numeric>

namespace orvessa::reports {

namespace {

bool StartsWithDigit(const std::string &key) { return !key.empty() && key[0] >= '0' && key[0] <= '9'; }

// The whole number of the key's leading digits; 14 digits fit.
long long LeadingNumber(const std::string &key) {
    long long value = 0;
    for (char c : key) {
        if (c < '0' || c > '9')
            break;
        value = value * 10 + (c - '0');
    }
    return value;
}

int Sign(long long v) { return v > 0 ? 1 : v < 0 ? -1 : 0; }

int CompareBytes(const std::string &a, const std::string &b) { return Sign(a.compare(b)); }

int CompareNumbers(const std::string &a, const std::string &b) {
    const long long x = LeadingNumber(a), y = LeadingNumber(b);
    return x > y ? 1 : x < y ? -1 : 0;
}

} // namespace

std::string CardSortKey(const std::string &text) {
    std::size_t end = 0;
    for (std::size_t characters = 0; end < text.size() && characters < kCardSortKeyCharacters; ++characters) {
        ++end;
        while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
            ++end;
    }
    return text.substr(0, end);
}

// Numbers only when both keys are numbers: a rule that looked at one key alone would put a key
// with a leading digit after a name and that name after it, and leave such lists in no order.
int CompareCardKeys(const std::string &a, const std::string &b) {
    return StartsWithDigit(a) && StartsWithDigit(b) ? CompareNumbers(a, b) : CompareBytes(a, b);
}

CCardSortView::~CCardSortView() = default;

CCardSortView::SortKey CCardSortView::MakeKey(const std::string &key, std::vector<std::string> &wholeKeys) {
    SortKey k;
    for (std::size_t p = 0; p < 16; ++p) {
        const std::uint64_t byte = p < key.size() ? static_cast<unsigned char>(key[p]) : 0;
        (p < 8 ? k.high : k.low) = ((p < 8 ? k.high : k.low) << 8) | byte;
    }
    k.number = LeadingNumber(key);
    const unsigned char first = key.empty() ? 0 : static_cast<unsigned char>(key[0]);
    k.start = key.empty() || first < '0' ? 0 : first <= '9' ? 1 : 2;
    if (key.size() > 16) {
        wholeKeys.push_back(key);
        k.whole = static_cast<std::uint32_t>(wholeKeys.size());
    }
    return k;
}

// Bytes: the packed first 16, then, where those agree, the whole keys.
int CCardSortView::CompareByText(int i, int j) {
    const SortKey &a = m_sortKeys[static_cast<std::size_t>(i)], &b = m_sortKeys[static_cast<std::size_t>(j)];
    if (a.high != b.high)
        return a.high < b.high ? -1 : 1;
    if (a.low != b.low)
        return a.low < b.low ? -1 : 1;
    if (!a.whole || !b.whole)
        return a.whole ? 1 : b.whole ? -1 : 0; // the one of 16 bytes is the other's beginning
    return CompareBytes(m_wholeKeys[a.whole - 1], m_wholeKeys[b.whole - 1]);
}

int CCardSortView::CompareByNumber(int i, int j) {
    const long long a = m_sortKeys[static_cast<std::size_t>(i)].number;
    const long long b = m_sortKeys[static_cast<std::size_t>(j)].number;
    return a > b ? 1 : a < b ? -1 : 0;
}

// A key that begins with a digit against one that does not: their first bytes decide, as
// bytes; two that begin with digits: their numbers. Then the store's order.
int CCardSortView::CompareLines(int i, int j) {
    const std::size_t a = m_pSortIndex[static_cast<std::size_t>(i)], b = m_pSortIndex[static_cast<std::size_t>(j)];
    const std::uint8_t startA = m_sortKeys[static_cast<std::size_t>(i)].start;
    const std::uint8_t startB = m_sortKeys[static_cast<std::size_t>(j)].start;
    int byKey;
    if (startA != startB)
        byKey = startA < startB ? -1 : 1;
    else
        byKey = startA == 1 ? CCardSortView::CompareByNumber(i, j) : CCardSortView::CompareByText(i, j);
    if (byKey != 0)
        return byKey;
    return a > b ? 1 : a < b ? -1 : 0;
}

void CCardSortView::SwapLines(int i, int j) {
    std::swap(m_pSortIndex[static_cast<std::size_t>(i)], m_pSortIndex[static_cast<std::size_t>(j)]);
    if (!m_sortKeys.empty())
        std::swap(m_sortKeys[static_cast<std::size_t>(i)], m_sortKeys[static_cast<std::size_t>(j)]);
}

void CCardSortView::ForgetKeys() {
    std::vector<SortKey>().swap(m_sortKeys);
    std::vector<std::string>().swap(m_wholeKeys);
}

void CCardSortView::DropSort() {
    m_pSortIndex.clear();
    ForgetKeys();
    m_pSortedLines.reset();
    m_pSortedStore = nullptr;
}

void CCardSortView::SortCardLines(CReportStore &store, std::size_t column, const std::vector<std::size_t> &sections) {
    DropSort();
    const std::size_t n = static_cast<std::size_t>(std::max(0, store.GetCount()));
    m_pSortIndex.resize(n);
    std::iota(m_pSortIndex.begin(), m_pSortIndex.end(), std::size_t{0});
    m_pSortedStore = &store;
    std::vector<std::uint32_t> sizes;
    if (n < 2 || !ReadKeys(store, column, sizes))
        return;
    std::vector<std::size_t> starts = sections.empty() ? std::vector<std::size_t>{0} : sections;
    for (std::size_t s = 0; s < starts.size(); ++s) {
        const std::size_t last = s + 1 < starts.size() ? starts[s + 1] - 1 : n - 1;
        if (starts[s] < last && last < n)
            SortLines(static_cast<int>(starts[s]), static_cast<int>(last));
    }
    ForgetKeys();
    if (sizes.empty())
        return;
    m_pSortedLines = std::make_unique<CSortedLines>(store, m_pSortIndex, sizes);
    // Without the copy the lines are still read in order, through the index.
    if (m_pSortedLines->Failed())
        m_pSortedLines.reset();
}

// The key of every line, and its size when the lines fill more than one chunk; false when
// there is no room for them or a line cannot be read.
bool CCardSortView::ReadKeys(CReportStore &store, std::size_t column, std::vector<std::uint32_t> &sizes) {
    const std::size_t n = m_pSortIndex.size();
    const bool copy = n > static_cast<std::size_t>(store.GetChunkSize());
    try {
        m_sortKeys.resize(n);
        if (copy)
            sizes.resize(n);
    } catch (const std::bad_alloc &) {
        std::fprintf(stderr, "kindrel: no memory for the keys of %zu report lines; they stay unsorted\n", n);
        ForgetKeys();
        sizes = {};
        return false;
    }
    for (std::size_t i = 0; i < n; ++i) {
        const CStringArray *line = store.GetAt(static_cast<int>(i));
        if (!line) {
            ForgetKeys();
            sizes = {};
            return false;
        }
        m_sortKeys[i] = MakeKey(column < line->size() ? CardSortKey((*line)[column]) : std::string(), m_wholeKeys);
        if (copy)
            sizes[i] = EncodedLineSize(*line);
    }
    return true;
}

const CStringArray *CCardSortView::SortedLine(std::size_t position) {
    if (position >= m_pSortIndex.size() || !m_pSortedStore)
        return nullptr;
    if (m_pSortedLines) {
        if (const CStringArray *line = m_pSortedLines->GetAt(position))
            return line;
        m_pSortedLines.reset(); // its file failed: the index still gives every line
    }
    return m_pSortedStore->GetAt(static_cast<int>(m_pSortIndex[position]));
}

} // namespace orvessa::reports
