/*
 * Orders tab-separated rows by one column, either pair by pair through a comparator object or as a
 * whole through two sorts, one for a vector and one for a list window. The sorts take each row's
 * key out once, sort the keys with std::stable_sort and then put the rows in that order.
 * Descending order is made by swapping the two operands, not by reversing the result, so rows with
 * equal keys keep their order in both directions. Text goes through CompareTexts in each of these
 * ways, numbers through LeadingDecimal.
 */
#include "card/cards/list_sort.h"

#include "custlib/list_box_wind.h"
#include "dbshell/cards/card_number.h"

#include <QStringList>
#include <algorithm>
#include <string_view>
#include <vector>

namespace orvessa {

namespace {

bool isUpper(unsigned char c) { return c >= 'A' && c <= 'Z'; }
bool isLower(unsigned char c) { return c >= 'a' && c <= 'z'; }

// Primary weight: every non-letter by its code below the letters, the letters by the
// alphabet, bytes past ASCII after them.
int primaryWeight(unsigned char c) {
    if (isUpper(c))
        return 0x100 + (c - 'A');
    if (isLower(c))
        return 0x100 + (c - 'a');
    // The three ranges cannot meet: ASCII non-letters stay at 0x7F or below, letters take 0x100 to
    // 0x119, and bytes from 0x80 up land on 0x280 to 0x2FF.
    return c < 0x80 ? c : 0x200 + c;
}

int sign(double d) { return d < 0 ? -1 : d > 0 ? 1 : 0; }

} // namespace

int TLwStringDataCompare::CompareTexts(const std::string &a, const std::string &b) {
    const std::size_t n = a.size() < b.size() ? a.size() : b.size();
    for (std::size_t i = 0; i < n; ++i) {
        const int d = primaryWeight(static_cast<unsigned char>(a[i])) - primaryWeight(static_cast<unsigned char>(b[i]));
        if (d != 0)
            return d < 0 ? -1 : 1;
    }
    // Length counts before case: "CARD" comes before "cards" because it is shorter, although its
    // letters are upper case.
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    // Alike but for case: the first letter that differs decides, lower case first.
    for (std::size_t i = 0; i < n; ++i)
        if (a[i] != b[i])
            return isLower(static_cast<unsigned char>(a[i])) ? -1 : 1;
    return 0;
}

int TLwStringDataCompare::CompareNumbers(const std::string &a, const std::string &b) {
    return sign(LeadingDecimal(a) - LeadingDecimal(b));
}

bool TLwStringDataCompare::GetColumnText(const std::string *rowText, int column, std::string &out) {
    // The row is kept in work_, so further columns can be read with nullptr without passing it
    // again. The object therefore carries state from call to call.
    if (rowText)
        work_ = *rowText;
    out.clear();
    if (column < 0)
        return false;
    std::size_t at = 0;
    for (int i = 0;; ++i) {
        const std::size_t next = work_.find(separator_, at);
        if (next == std::string::npos) {
            if (i != column)
                return false;
            out = work_.substr(at);
            return true;
        }
        // For "7\tAnn\tHR" and column 1, the first pass finds the tab at 1 and moves on to 2; the
        // second finds the tab at 5 and takes 3 characters, "Ann". Column 3 runs out of tabs at
        // field 2 and gives false.
        if (i == column) {
            out = work_.substr(at, next - at);
            return true;
        }
        at = next + separator_.size();
    }
}

int TLwStringDataCompare::Compare(const std::string &row1, const std::string &row2, const TLwSortInfo &info) {
    const std::string &first = info.ascending ? row1 : row2;
    const std::string &second = info.ascending ? row2 : row1;
    // The result is not needed: a missing field leaves the text empty, and the row is compared as
    // an empty text.
    GetColumnText(&first, info.column, firstText_);
    GetColumnText(&second, info.column, secondText_);
    switch (info.compareKind) {
    case TLwSortInfo::CompareText:
        return CompareTexts(firstText_, secondText_);
    case TLwSortInfo::CompareNumber:
        return CompareNumbers(firstText_, secondText_);
    default:
        return 0;
    }
}

void SortRowTexts(std::vector<std::string> &rows, const TLwSortInfo &info) {
    const bool numeric = info.compareKind == TLwSortInfo::CompareNumber;
    if (!numeric && info.compareKind != TLwSortInfo::CompareText)
        return;
    struct Keyed {
        std::string column;
        double number;
        // Points into rows, which must not grow or shrink until the texts have been moved out
        // below.
        std::string *row;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(rows.size());
    for (std::string &row : rows) {
        std::string_view field(row);
        for (int i = 0; i < info.column; ++i) {
            const auto tab = field.find('\t');
            // A row with too few fields ends up with an empty view, which further steps leave
            // empty, so it sorts as an empty text.
            field = tab == std::string_view::npos ? std::string_view() : field.substr(tab + 1);
        }
        field = field.substr(0, field.find('\t'));
        std::string column(field);
        const double number = numeric ? LeadingDecimal(column) : 0;
        keyed.push_back({std::move(column), number, &row});
    }
    std::stable_sort(keyed.begin(), keyed.end(), [numeric, &info](const Keyed &a, const Keyed &b) {
        const Keyed &x = info.ascending ? a : b, &y = info.ascending ? b : a;
        // Strictly less, as std::stable_sort requires: equal keys must give false both ways, also
        // when x and y are swapped. Negating the result for descending order would break that.
        return numeric ? x.number < y.number : TLwStringDataCompare::CompareTexts(x.column, y.column) < 0;
    });
    std::vector<std::string> sorted;
    sorted.reserve(rows.size());
    for (Keyed &k : keyed)
        sorted.push_back(std::move(*k.row));
    rows = std::move(sorted);
}

void SortListWindow(TListBoxWind &list, const TLwSortInfo &info) {
    const int n = list.GetCount();
    // Each row's column taken out once, not twice per comparison.
    struct Keyed {
        std::string column;
        double number;
        QString row;
    };
    std::vector<Keyed> keyed;
    // Keeps a negative count from turning into a huge size.
    keyed.reserve(static_cast<std::size_t>(std::max(n, 0)));
    for (int i = 0; i < n; ++i) {
        Keyed k{{}, 0, list.GetString(i)};
        k.column = list.FieldOf(k.row, info.column).toUtf8().toStdString();
        k.number = LeadingDecimal(k.column);
        keyed.push_back(std::move(k));
    }
    const bool numeric = info.compareKind == TLwSortInfo::CompareNumber;
    if (numeric || info.compareKind == TLwSortInfo::CompareText)
        std::stable_sort(keyed.begin(), keyed.end(), [numeric, &info](const Keyed &a, const Keyed &b) {
            const Keyed &x = info.ascending ? a : b, &y = info.ascending ? b : a;
            return numeric ? x.number < y.number : TLwStringDataCompare::CompareTexts(x.column, y.column) < 0;
        });
    QStringList texts;
    texts.reserve(static_cast<int>(keyed.size()));
    for (Keyed &k : keyed)
        texts.push_back(std::move(k.row));
    // The list is emptied and refilled from the copies taken above, so only the row texts are
    // carried over here. For an unknown compare kind they go back in the order they had.
    list.SetRedraw(false);
    list.ClearList();
    list.AddStrings(texts);
    list.SetRedraw(true);
}

} // namespace orvessa
