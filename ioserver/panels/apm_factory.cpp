/*
 * Chooses the panel class for a table row from its type and floors texts, and builds a panel of a
 * given class. The two steps are separate: the class that ApmClassFor returns is what a caller
 * hands to MakeApm. Registered makers sit in one process-wide array and go before the built-in
 * constructors, so a registration affects the panels made after it, not those that exist.
 */
#include "ioserver/panels/apm_factory.h"

#include "ioserver/panels/apm4420k.h"
#include "ioserver/points/elevator.h"

#include <array>
#include <cctype>

namespace orvessa {

namespace {

constexpr int kMaxFloors = 64;

// The enumerators of ApmClass index these six slots, so a new enumerator needs a larger array.
// Being local, the array is built on first use, even when a static initializer elsewhere registers
// a maker.
std::array<ApmMaker, 6> &makers() {
    static std::array<ApmMaker, 6> registered;
    return registered;
}

// A text that holds a whole number (blanks around it allowed) from 1 to 64.
bool isFloorCount(const std::string &text) {
    std::size_t at = 0;
    while (at < text.size() && text[at] == ' ')
        ++at;
    int value = 0;
    std::size_t digits = 0;
    for (; at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])); ++at, ++digits)
        value = value * 10 + (text[at] - '0');
    while (at < text.size() && text[at] == ' ')
        ++at;
    // The digit count rules as well as the value: " 12 " passes, "65" fails on the range, and
    // "064" fails for its three digits.
    return digits > 0 && digits <= 2 && at == text.size() && value >= 1 && value <= kMaxFloors;
}

} // namespace

ApmClass ApmClassFor(const std::string &type, const std::string &floors) {
    if (type == "4420e")
        return ApmClass::Apm4420e;
    if (type == "4420")
        return ApmClass::Apm4420;
    if (type == "4420p")
        return ApmClass::Apm4420p;
    if (type == "4420k")
        return isFloorCount(floors) ? ApmClass::Elevator : ApmClass::Apm4420k;
    return ApmClass::Apm4410;
}

void RegisterApmClass(ApmClass apmClass, ApmMaker maker) {
    makers()[static_cast<std::size_t>(apmClass)] = std::move(maker);
}

std::unique_ptr<IOApm> MakeApm(ApmClass apmClass, IONetwork &network, const std::string &name) {
    // An empty function tests false, so a class without a registered maker goes on to the built-in
    // choices.
    if (const ApmMaker &maker = makers()[static_cast<std::size_t>(apmClass)])
        return maker(network, name);
    if (apmClass == ApmClass::Apm4410)
        return std::make_unique<IOApm4410>(network, name, false);
    if (apmClass == ApmClass::Apm4420e)
        return std::make_unique<IOApm4420e>(network, name, false);
    if (apmClass == ApmClass::Apm4420p)
        return std::make_unique<IOApm4420p>(network, name, false);
    if (apmClass == ApmClass::Apm4420k)
        return std::make_unique<IOApm4420k>(network, name, false);
    if (apmClass == ApmClass::Elevator)
        return std::make_unique<IOElevator>(network, name, false);
    return std::make_unique<IOApm4420>(network, name, false);
}

// The second door answers at address + 1, so 98 with two doors reaches 99 and passes, while 99
// would reach 100.
bool ApmAddressInRange(long address, int doors) { return address >= 1 && address + (doors > 1 ? 1 : 0) <= 99; }

} // namespace orvessa
