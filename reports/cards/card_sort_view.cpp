#include "reports/cards/card_sort_view.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <numeric>

namespace orvessa::reports {

namespace {

bool StartsWithDigit(std::string_view key) { return !key.empty() && key[0] >= '0' && key[0] <= '9'; }

// The whole number of the key's leading digits; 14 digits fit.
long long LeadingNumber(std::string_view key) {
    long long value = 0;
    for (char c : key) {
        if (c < '0' || c > '9')
            break;
        value = value * 10 + (c - '0');
    }
    return value;
}

int Sign(long long v) { return v > 0 ? 1 : v < 0 ? -1 : 0; }

template <class T> int Compare3(T a, T b) { return a > b ? 1 : a < b ? -1 : 0; }

int CompareBytes(const std::string &a, const std::string &b) { return Sign(a.compare(b)); }

int CompareNumbers(const std::string &a, const std::string &b) { return Compare3(LeadingNumber(a), LeadingNumber(b)); }

// The first 14 characters of a text (UTF-8: never half a character).
std::string_view KeyOf(std::string_view text) {
    if (text.size() <= kCardSortKeyCharacters)
        return text; // no more characters than bytes
    std::size_t end = 0;
    for (std::size_t characters = 0; end < text.size() && characters < kCardSortKeyCharacters; ++characters) {
        ++end;
        while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
            ++end;
    }
    return text.substr(0, end);
}

// A number's order word: "0" in the top byte, the number below it.
constexpr std::uint64_t kNumberOrder = std::uint64_t{'0'} << 56;
constexpr std::uint64_t kNumberBits = (std::uint64_t{1} << 56) - 1;

// Only a number's order word has "0" in its top byte: a name never begins with a digit.
bool IsNumberOrder(std::uint64_t order) { return (order >> 56) == '0'; }

std::uint64_t BigEndian(const unsigned char *bytes) {
    std::uint64_t v = 0;
    for (int i = 0; i < 8; ++i)
        v = (v << 8) | bytes[i];
    return v;
}

} // namespace

std::string CardSortKey(const std::string &text) { return std::string(KeyOf(text)); }

// Numbers only when both keys are numbers: a rule that looked at one key alone would put a key
// with a leading digit after a name and that name after it, and leave such lists in no order.
int CompareCardKeys(const std::string &a, const std::string &b) {
    return StartsWithDigit(a) && StartsWithDigit(b) ? CompareNumbers(a, b) : CompareBytes(a, b);
}

CCardSortView::~CCardSortView() = default;

CCardSortView::SortEntry CCardSortView::MakeKey(std::size_t line, std::string_view key) {
    const auto at = static_cast<std::uint32_t>(line);
    if (StartsWithDigit(key))
        return {kNumberOrder | static_cast<std::uint64_t>(LeadingNumber(key)), 0, at, 0};
    unsigned char bytes[16] = {};
    std::memcpy(bytes, key.data(), std::min<std::size_t>(key.size(), 16));
    SortEntry entry{BigEndian(bytes), BigEndian(bytes + 8), at, 0};
    if (key.size() > 16) {
        m_wholeKeys.emplace_back(key);
        entry.whole = static_cast<std::uint32_t>(m_wholeKeys.size());
    }
    return entry;
}

// Bytes: the packed first 16 (a number's order word orders it against a name as its first
// bytes would), then, where those agree, the whole keys.
int CCardSortView::CompareNames(const SortEntry &a, const SortEntry &b) const {
    if (a.order != b.order)
        return a.order < b.order ? -1 : 1;
    if (a.next != b.next)
        return a.next < b.next ? -1 : 1;
    if (!a.whole || !b.whole)
        return a.whole ? 1 : b.whole ? -1 : 0; // the one of 16 bytes is the other's beginning
    return CompareBytes(m_wholeKeys[a.whole - 1], m_wholeKeys[b.whole - 1]);
}

// The bytes of two numbers are not kept (the sort never asks for them): read from the store.
int CCardSortView::CompareStoredKeys(std::size_t a, std::size_t b) {
    const auto keyOf = [this](std::size_t line) {
        const CStringArray *texts = m_pSortedStore ? m_pSortedStore->GetAt(static_cast<int>(line)) : nullptr;
        return texts ? CardSortKey(At(*texts, m_nSortColumn)) : std::string();
    };
    const std::string first = keyOf(a);
    return CompareBytes(first, keyOf(b));
}

int CCardSortView::CompareByText(int i, int j) {
    const SortEntry &a = m_sortEntries[static_cast<std::size_t>(i)], &b = m_sortEntries[static_cast<std::size_t>(j)];
    if (IsNumberOrder(a.order) && IsNumberOrder(b.order))
        return CompareStoredKeys(a.line, b.line);
    return CompareNames(a, b);
}

int CCardSortView::CompareByNumber(int i, int j) {
    const std::uint64_t a = m_sortEntries[static_cast<std::size_t>(i)].order;
    const std::uint64_t b = m_sortEntries[static_cast<std::size_t>(j)].order;
    return Compare3(IsNumberOrder(a) ? a & kNumberBits : 0, IsNumberOrder(b) ? b & kNumberBits : 0);
}

// Two numbers by their numbers, a number against a name by their first bytes, two names by
// their bytes: the order words decide all but equal numbers and names that agree in their
// first 16 bytes (CompareTies). Small, so that the sort has it inline.
inline int CCardSortView::CompareEntries(const SortEntry &a, const SortEntry &b) const {
    if (a.order != b.order)
        return a.order < b.order ? -1 : 1;
    if (a.next != b.next)
        return a.next < b.next ? -1 : 1;
    return CompareTies(a, b);
}

// Equal order words: names by the rest of their bytes; then the store's order.
int CCardSortView::CompareTies(const SortEntry &a, const SortEntry &b) const {
    if ((a.whole || b.whole) && !IsNumberOrder(a.order)) // then neither is a number: their top bytes agree
        if (const int byText = CompareNames(a, b))
            return byText;
    return Compare3(a.line, b.line);
}

int CCardSortView::CompareLines(int i, int j) {
    return CompareEntries(m_sortEntries[static_cast<std::size_t>(i)], m_sortEntries[static_cast<std::size_t>(j)]);
}

// While a sort runs its entries move; the index is made from them at its end.
void CCardSortView::SwapLines(int i, int j) {
    const auto a = static_cast<std::size_t>(i), b = static_cast<std::size_t>(j);
    if (!m_sortEntries.empty())
        std::swap(m_sortEntries[a], m_sortEntries[b]);
    else
        std::swap(m_pSortIndex[a], m_pSortIndex[b]);
}

void CCardSortView::ForgetKeys() {
    std::vector<SortEntry>().swap(m_sortEntries);
    std::vector<std::string>().swap(m_wholeKeys);
}

void CCardSortView::DropSort() {
    m_pSortIndex.clear();
    ForgetKeys();
    m_pSortedLines.reset();
    m_pSortedStore = nullptr;
}

void CCardSortView::SortCardLines(CReportStore &store, std::size_t column, const std::vector<std::size_t> &sections) {
    // The work file of the last order is written over by the next, not made anew.
    std::unique_ptr<CSortedLines> work = std::move(m_pSortedLines);
    DropSort();
    const std::size_t n = static_cast<std::size_t>(std::max(0, store.GetCount()));
    m_pSortIndex.resize(n);
    std::iota(m_pSortIndex.begin(), m_pSortIndex.end(), std::size_t{0});
    m_pSortedStore = &store;
    m_nSortColumn = column;
    std::vector<std::uint32_t> sizes;
    if (n < 2 || !ReadKeys(store, column, sizes))
        return;
    // SortLines, its hooks (final) done inline: CompareLines and SwapLines on the entries.
    SortEntry *const entries = m_sortEntries.data();
    auto compare = [this, entries](int i, int j) { return CompareEntries(entries[i], entries[j]); };
    auto swap = [entries](int i, int j) { std::swap(entries[i], entries[j]); };
    std::vector<std::size_t> starts = sections.empty() ? std::vector<std::size_t>{0} : sections;
    for (std::size_t s = 0; s < starts.size(); ++s) {
        const std::size_t last = s + 1 < starts.size() ? starts[s + 1] - 1 : n - 1;
        if (starts[s] >= last || last >= n)
            continue;
        // All names or all numbers: the compare is a total order (ties go by the store's
        // order), so any sort gives the quicksort's order, and std::sort is quicker. A number
        // against a name compares by bytes, which need not be transitive: then only the
        // quicksort's own compares give its order.
        SortEntry *const first = entries + starts[s], *const end = entries + last + 1;
        const bool numbers = IsNumberOrder(first->order);
        if (std::all_of(first, end, [numbers](const SortEntry &e) { return IsNumberOrder(e.order) == numbers; }))
            std::sort(first, end, [this](const SortEntry &a, const SortEntry &b) { return CompareEntries(a, b) < 0; });
        else
            SortPositions(static_cast<int>(starts[s]), static_cast<int>(last), compare, swap);
    }
    for (std::size_t k = 0; k < n; ++k)
        m_pSortIndex[k] = m_sortEntries[k].line;
    ForgetKeys();
    if (!sizes.empty())
        WriteSortedCopy(store, sizes, std::move(work));
}

// Without the copy the lines are still read in order, through the index.
void CCardSortView::WriteSortedCopy(CReportStore &store, const std::vector<std::uint32_t> &sizes,
                                    std::unique_ptr<CSortedLines> work) {
    if (work && work->Rewrite(store, m_pSortIndex, sizes)) {
        m_pSortedLines = std::move(work);
        return;
    }
    work.reset();
    m_pSortedLines = std::make_unique<CSortedLines>(store, m_pSortIndex, sizes);
    if (m_pSortedLines->Failed())
        m_pSortedLines.reset();
}

// The entry of every line, and its size when the lines fill more than one chunk; false when
// there is no room for them or the store cannot be read.
bool CCardSortView::ReadKeys(CReportStore &store, std::size_t column, std::vector<std::uint32_t> &sizes) {
    const std::size_t n = m_pSortIndex.size();
    const bool copy = n > static_cast<std::size_t>(store.GetChunkSize());
    try {
        m_sortEntries.resize(n);
        if (copy)
            sizes.resize(n);
    } catch (const std::bad_alloc &) {
        std::fprintf(stderr, "kindrel: no memory for the keys of %zu report lines; they stay unsorted\n", n);
        ForgetKeys();
        sizes = {};
        return false;
    }
    std::size_t seen = 0;
    const bool read = store.ScanLines([&](std::size_t first, const std::vector<std::string_view> &lines) {
        if (first != seen || lines.size() > n - first)
            return false;
        for (std::size_t l = 0; l < lines.size(); ++l) {
            m_sortEntries[first + l] = MakeKey(first + l, KeyOf(EncodedLine(lines[l]).Text(column)));
            if (copy)
                sizes[first + l] = static_cast<std::uint32_t>(lines[l].size());
        }
        seen = first + lines.size();
        return true;
    });
    if (read && seen == n)
        return true;
    ForgetKeys();
    sizes = {};
    return false;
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
