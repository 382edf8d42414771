#pragma once
// Points that take part in the APM's tables and nothing more, for the tests of the panel links:
// they count as loaded at once, keep the state the panel reports in their row, mark their row
// initialized and unmodified when reloaded, and send nothing of their own (no state queries,
// no door settings), so a test of the APM's lines sees only the APM's. Doors keep the card
// reads the panel reports and count their interval downloads.
#include "ioserver/points/access_point.h"
#include "ioserver/panels/apm.h"
#include "ioserver/networks/network.h"
#include "ioserver/panels/panel_rows.h"

#include <deque>

namespace orvessa::test {

inline void flipStandInFlags(IOPoint &point) {
    const std::string network = point.apm().network() ? point.apm().network()->networkName() : std::string();
    ChangePointField(point.name(), point.apm().name(), network, "Initialized", "Y", "N");
    ChangePointField(point.name(), point.apm().name(), network, "Modified", "N", "Y");
}

class StandInPoint : public IOPoint {
public:
    StandInPoint(IOApm &apm, const std::string &name, int address) : IOPoint(apm, name, address) { setLoaded(true); }
    void Reload() override { flipStandInFlags(*this); }
};

class StandInDoor : public IOAccessPoint {
public:
    StandInDoor(IOApm &apm, const std::string &name, int address) : IOAccessPoint(apm, name, address, false) {
        setLoaded(true);
    }
    struct CardRead {
        int code = 0;
        std::string card;
        std::string text;
        timedate::Seconds time = 0;
    };
    void CheckSchedule() override {}
    void Reload() override { flipStandInFlags(*this); }
    void RequestState() override {}
    void SetMode(bool) override {}
    void HandleCommand(const std::string &, const NMessage &) override {}
    void SetState(int address, int code, timedate::Seconds time) override { IOPoint::SetState(address, code, time); }
    void CardEvent(int address, int code, const std::string &card, const std::string &text,
                   timedate::Seconds time) override {
        if (address == this->address())
            cardReads.push_back({code, card, text, time});
    }
    void LoadIntervals() override { ++intervalLoads; }

    std::deque<CardRead> cardReads;
    int intervalLoads = 0;
};

inline std::unique_ptr<IOPoint> makeStandInPoint(PointType type, IOApm &apm, const std::string &name, int address,
                                                 bool) {
    if (type == PointType::Access)
        return std::make_unique<StandInDoor>(apm, name, address);
    return std::make_unique<StandInPoint>(apm, name, address);
}

} // namespace orvessa::test
