#pragma once
// A door's (or floor group's) card table as a test compares it: its rows as "flag card
// intervals", sorted.
#include "tables/door_cards.h"

#include <algorithm>
#include <string>
#include <vector>

namespace orvessa::test {

inline std::vector<std::string> DoorCardRowTexts(int hash) {
    pxDoorCard table(hash);
    pxDoorCardRecord row;
    std::vector<std::string> texts;
    for (bool found = table.SelectWhere(row); found; found = table.SelectNext(row))
        texts.push_back(std::string(row.Text("Flags")) + " " + row.Text("Card") + " " +
                        std::to_string(static_cast<long>(row.Number("Intervals"))));
    table.SelectEnd();
    std::sort(texts.begin(), texts.end());
    return texts;
}

} // namespace orvessa::test
