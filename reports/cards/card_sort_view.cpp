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

const std::string &CCardSortView::KeyAt(int position) const {
    return m_sortKeys[m_pSortIndex[static_cast<std::size_t>(position)]];
}

int CCardSortView::CompareByText(int i, int j) { return CompareBytes(KeyAt(i), KeyAt(j)); }

int CCardSortView::CompareByNumber(int i, int j) { return CompareNumbers(KeyAt(i), KeyAt(j)); }

int CCardSortView::CompareLines(int i, int j) {
    const bool numbers = StartsWithDigit(KeyAt(i)) && StartsWithDigit(KeyAt(j));
    const int byKey = numbers ? CompareByNumber(i, j) : CompareByText(i, j);
    if (byKey != 0)
        return byKey;
    const std::size_t a = m_pSortIndex[static_cast<std::size_t>(i)], b = m_pSortIndex[static_cast<std::size_t>(j)];
    return a > b ? 1 : a < b ? -1 : 0;
}

void CCardSortView::SwapLines(int i, int j) {
    std::swap(m_pSortIndex[static_cast<std::size_t>(i)], m_pSortIndex[static_cast<std::size_t>(j)]);
}

void CCardSortView::DropSort() {
    m_pSortIndex.clear();
    m_sortKeys.clear();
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
    m_sortKeys = {};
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
        m_sortKeys = {};
        sizes = {};
        return false;
    }
    for (std::size_t i = 0; i < n; ++i) {
        const CStringArray *line = store.GetAt(static_cast<int>(i));
        if (!line) {
            m_sortKeys = {};
            sizes = {};
            return false;
        }
        m_sortKeys[i] = column < line->size() ? CardSortKey((*line)[column]) : std::string();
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
