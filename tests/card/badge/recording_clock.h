#pragma once
// The badging link's fixed waits recorded instead of waited.
#include "card/badge/badging.h"

#include <vector>

namespace orvessa::test {

class RecordingClock : public BadgeClock {
public:
    void Wait(int milliseconds) override { waits.push_back(milliseconds); }
    std::vector<int> waits;
};

} // namespace orvessa::test
