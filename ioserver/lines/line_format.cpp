/*
 * Applies a serial format to a port through its four setters, carries on after a refusal, and
 * describes it in one warning such as "9600 baud 7E1". The caller owns the flag that limits the
 * warning, so the limit lasts as long as that flag stays set.
 */
#include "ioserver/lines/line_format.h"
#include "platform/journal/journal.h"

#include <cstdio>

namespace orvessa {

namespace {

char parityLetter(int parity) {
    switch (parity) {
    case LineSettings::OddParity: return 'O';
    case LineSettings::EvenParity: return 'E';
    case LineSettings::MarkParity: return 'M';
    case LineSettings::SpaceParity: return 'S';
    default: return 'N';
    }
}

} // namespace

bool SetLineFormat(IOPort &port, const LineFormat &format, bool &shown) {
    // Each setter applies the whole format: all four are asked, whatever one of them answers.
    bool taken = port.SetBaudRate(format.baudRate);
    // The setter stands left of && so that it still runs when an earlier one failed.
    taken = port.SetByteSize(format.byteSize) && taken;
    taken = port.SetParity(format.parity) && taken;
    taken = port.SetStopBits(format.stopBits) && taken;
    // Later refusals are silent, but the result is still false.
    if (!taken && !shown) {
        shown = true;
        const std::string why = port.line() ? port.line()->errorText() : std::string("no line");
        std::fprintf(stderr, "%s%s: the line did not take %d baud %d%c%d (%s); going on with what it took\n",
                     journal::prefix(journal::Priority::warning),
                     port.portName().c_str(), format.baudRate, format.byteSize, parityLetter(format.parity),
                     format.stopBits == LineSettings::TwoStopBits ? 2 : 1, why.c_str());
    }
    return taken;
}

} // namespace orvessa
