#pragma once
// The general zones of an APM's first door taken by other intervals, so that a schedule saved
// next finds none free (I, J, K and S are no general zones).
#include "common/pxtables/pxtables.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>

namespace orvessa::test {

inline void takeGeneralZones(const std::string &apm, const std::string &network, char first = 'A',
                             char last = 'Z') {
    for (char zone = first; zone <= last; ++zone) {
        if (std::strchr("IJKS", zone))
            continue;
        pxAPMZoneRecord row;
        row.SetText("Name", apm), row.SetText("Network", network), row.SetText("Door", "1");
        row.SetText("Zone", std::string(1, zone)), row.SetText("Interval", std::string("Other ") + zone);
        row.SetText("Count", "1"), row.SetText("Modified", "N");
        ASSERT_TRUE(pxAPMZone().Insert(row)) << zone;
    }
}

} // namespace orvessa::test
