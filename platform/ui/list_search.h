#pragma once
// How the list-like boxes search their lines by text: all of them ignore letter case, start
// after a given line, and either wrap round to the top or stop at the end. The boxes keep
// their lines differently (a flat list of texts, texts asked of an owner), so the search
// reads a line through the caller's function.
#include <QString>
#include <QStringView>

namespace orvessa::ui {

enum class SearchWrap { Round, ToEnd };

// The first line after start (a start outside 0..count-1 searches from the top) that passes;
// -1 when none does.
template <typename LineText, typename Passes>
int searchLines(int count, int start, SearchWrap wrap, LineText lineText, Passes passes) {
    if (count <= 0)
        return -1;
    const int first = (start < 0 || start >= count) ? 0 : start + 1;
    const int steps = wrap == SearchWrap::Round ? count : count - first;
    for (int step = 0; step < steps; ++step) {
        const int i = (first + step) % count;
        if (passes(lineText(i)))
            return i;
    }
    return -1;
}

// Where a sorted box puts a text among its count lines: after every line that is not greater
// (letter case ignored).
template <typename LineText> int sortedLinePosition(int count, LineText lineText, QStringView text) {
    int low = 0, high = count;
    while (low < high) {
        const int middle = low + (high - low) / 2;
        if (QStringView(lineText(middle)).compare(text, Qt::CaseInsensitive) <= 0)
            low = middle + 1;
        else
            high = middle;
    }
    return low;
}

inline bool sameTextIgnoringCase(QStringView line, QStringView text) {
    return line.compare(text, Qt::CaseInsensitive) == 0;
}

inline bool beginsWithIgnoringCase(QStringView line, QStringView prefix) {
    return line.startsWith(prefix, Qt::CaseInsensitive);
}

} // namespace orvessa::ui
