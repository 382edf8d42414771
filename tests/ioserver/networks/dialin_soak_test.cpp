// Many calls on both kinds of dial-in line, each with faults drawn at random (callers that give
// up, answer wrongly, fall silent or hang up, modems that answer OK, records with wrong sums,
// error records, stray bytes, replies in pieces): every call ends with the modem waiting again,
// no APM is left behind, and the heap in use stays flat. ORVESSA_SOAK_CALLS sets the number of
// calls of each kind (500 by default).
#include "tests/ioserver/networks/dialin_fixture.h"

#include <malloc.h>

#include <cstdlib>
#include <iostream>
#include <random>

namespace orvessa::test {
namespace {

int soakCalls() {
    const char *set = std::getenv("ORVESSA_SOAK_CALLS");
    const int calls = set ? std::atoi(set) : 0;
    return calls > 0 ? calls : 500;
}

// Calls made before the heap is first measured: caches and the tables' pages settle.
constexpr int kWarmUpCalls = 50;
// Growth of the heap in use allowed over the calls after the warm-up.
constexpr std::size_t kMaxGrowth = 256 * 1024;
// Ticks of 100 ms a call may take: the longest (a call that never finishes, on a modem that
// never takes the escape) ends within a minute and a half.
constexpr int kCallTicks = 1200;

std::size_t heapInUse() { return mallinfo2().uordblks; }

// The simulator's and the rig's records are let go, so only the line's own memory counts.
template <class Rig> void forget(Rig &d) {
    d.rig.sim->clearRecords();
    d.rig.publisher.exceptions.clear();
    d.rig.publisher.stateChanges.clear();
    d.captions.clear();
    d.trace.clear();
    d.traffic.shown.clear();
}

TEST(DialInSoak, PanelNetworksCallingInWithFaultsEveryCallEndsWaitingAndNothingIsLeft) {
    auto made = std::make_unique<panelsim::NetworkCaller>("WAREHOUSE", 7, "pw12");
    panelsim::NetworkCaller &caller = *made;
    DialInRig d("Dialin", std::move(made));
    d.rig.addNetwork({.name = "WAREHOUSE", .type = "Dialup", .protocol = "4420p", .baud = "2400", .password = "pw12"});
    d.rig.addApm({.name = "Dock", .address = 7, .type = "4420p"}, "WAREHOUSE");
    pxAPM4420pRecord model;
    model.SetText("Name", "Dock");
    model.SetText("Network", "WAREHOUSE");
    ASSERT_TRUE(pxAPM4420p().Insert(model));
    d.rig.addPoint("Dock Gate", "Dock", "101", "Input", true, "WAREHOUSE");
    d.modem->setAnswerDelay(2);
    d.makePort();
    d.modemPort().setTrace(nullptr);
    ASSERT_TRUE(d.setUp());

    std::mt19937 random(22);
    const auto draw = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
    const int calls = soakCalls();
    std::size_t heapAfterWarmUp = 0;
    int answered = 0;
    for (int call = 0; call < calls; ++call) {
        const int fault = draw(10);
        caller.setAccountReply(fault == 1 ? "J 00-INOWHERE,07" : fault == 2 ? "J 00-IWAREHOUSE" : "");
        caller.setSilent(fault == 3);
        d.modem->setAnswerWithOk(fault == 4);
        d.modem->setMaxRings(fault == 5 ? 1 : 8);
        d.rig.sim->faults().splitSize = fault == 6 ? 1 + static_cast<std::size_t>(draw(3)) : 0;
        const int hangUpAt = fault == 7 ? 1 + draw(12) : -1;

        const int before = d.count("Modem : Waiting...");
        ASSERT_TRUE(d.modem->ring(2400)) << "call " << call;
        bool done = false;
        for (int t = 0; t < kCallTicks && !done; ++t) {
            if (t == hangUpAt)
                d.modem->hangUpRemote();
            d.quickTick();
            done = d.count("Modem : Waiting...") > before;
        }
        ASSERT_TRUE(done) << "call " << call << " with fault " << fault << " ended waiting; captions:\n"
                          << DialInRig::joined(d.captions);
        ASSERT_EQ(d.answer->state(), IOAnswer::ANSWER_WAITING) << "call " << call;
        bool apmLeft = false;
        d.answer->ForEachApm([&](IOApm &) { apmLeft = true; });
        ASSERT_FALSE(apmLeft) << "call " << call;
        ASSERT_EQ(d.answer->apmList().size(), 0) << "call " << call;
        ASSERT_EQ(d.answer->WaitingPackets() + d.answer->OutstandingPackets(), 0u) << "call " << call;
        answered += fault == 0 || fault == 6;
        forget(d);
        if (call + 1 == kWarmUpCalls)
            heapAfterWarmUp = heapInUse();
    }
    EXPECT_GE(caller.eventsReported(), answered) << "every call without a fault of the caller's reported its event";
    std::cout << calls << " calls, " << answered << " answered without a fault; heap in use after " << kWarmUpCalls << " calls "
              << heapAfterWarmUp << ", at the end " << heapInUse() << "\n";
    if (calls > kWarmUpCalls) {
        const std::size_t now = heapInUse();
        EXPECT_LE(now, heapAfterWarmUp + kMaxGrowth) << "heap in use after the warm-up " << heapAfterWarmUp
                                                     << ", after " << calls << " calls " << now;
    }
}

TEST(DialInSoak, OtherFamilyPanelsCallingWithFaultsEveryCallEndsWaiting) {
    const std::array<std::uint8_t, 5> source{1, 2, 3, 4, 5};
    auto made = std::make_unique<panelsim::OtherFamilyCaller>(panelsim::OtherFamilyCaller::Family::Commander, source, 7);
    panelsim::OtherFamilyCaller &caller = *made;
    DialInRig d("Velcor", std::move(made));
    d.modem->setAnswerDelay(2);
    d.rig.sim->setTickInterval(2);
    d.makePort();
    d.modemPort().setTrace(nullptr);
    ASSERT_TRUE(d.setUp());

    std::mt19937 random(107);
    const auto draw = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
    const int calls = soakCalls();
    std::size_t heapAfterWarmUp = 0;
    int finished = 0;
    for (int call = 0; call < calls; ++call) {
        const int fault = draw(10);
        caller.setFamily(draw(2) == 0 ? panelsim::OtherFamilyCaller::Family::Commander
                                      : panelsim::OtherFamilyCaller::Family::HolmvanePlus);
        const double rate = fault < 5 ? 0.0 : 0.2;
        caller.setFaults({.errorRecord = rate, .badSum = rate, .strayF = rate, .longViolation = 0.5});
        caller.setBytesPerTick(1 + draw(3));
        caller.setEarlyViolation(fault == 5);
        d.modem->setAnswerWithOk(fault == 6);
        d.modem->setMaxRings(fault == 7 ? 1 : 8);
        const int hangUpAt = fault == 8 ? 1 + draw(30) : -1;

        const int before = d.count("Modem : Waiting...");
        const int finalOks = caller.finalOksSent();
        ASSERT_TRUE(d.modem->ring(110)) << "call " << call;
        bool done = false;
        for (int t = 0; t < kCallTicks && !done; ++t) {
            if (t == hangUpAt)
                d.modem->hangUpRemote();
            d.quickTick();
            done = d.count("Modem : Waiting...") > before;
        }
        ASSERT_TRUE(done) << "call " << call << " with fault " << fault << " ended waiting; captions:\n"
                          << DialInRig::joined(d.captions);
        ASSERT_EQ(d.velcor->state(), VelcorPanel::VELCOR_WAITING) << "call " << call;
        ASSERT_TRUE(d.velcor->records().empty()) << "call " << call;
        ASSERT_FALSE(d.velcor->callTimer().running()) << "call " << call;
        finished += caller.finalOksSent() > finalOks;
        forget(d);
        if (call + 1 == kWarmUpCalls)
            heapAfterWarmUp = heapInUse();
    }
    EXPECT_GE(finished, calls / 2) << "most calls ran to the final OK";
    std::cout << calls << " calls, " << finished << " ran to the final OK; heap in use after " << kWarmUpCalls << " calls "
              << heapAfterWarmUp << ", at the end " << heapInUse() << "\n";
    if (calls > kWarmUpCalls) {
        const std::size_t now = heapInUse();
        EXPECT_LE(now, heapAfterWarmUp + kMaxGrowth) << "heap in use after the warm-up " << heapAfterWarmUp
                                                     << ", after " << calls << " calls " << now;
    }
}

} // namespace
} // namespace orvessa::test
