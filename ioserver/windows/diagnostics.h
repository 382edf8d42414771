#pragma once
// The I/O server reports on itself: a statistics line in the main window's caption (strings in
// use, the transports' queue lengths, string memory) and a box for every database error with
// its table and the line it came from.
#include "platform/dbengine/dbengine.h"

#include <cstddef>
#include <string>

class _pxClass;

namespace orvessa {

class IOServerWindow;

// The caption's statistics line: with bit 1 " Strs:" and the number of strings, with bit 2
// " HQS:" and " PQS:" and the two queue lengths, with bit 4 "  Mem:" and the bytes; the
// server's title when nothing is asked for.
std::string StatisticsCaption(int what, long strings, long holdingQueue, long packetQueue, long bytes);

// Turns the statistics on for the window (how often > 0) or off: the string type then tells
// CountStringAllocation of every text block it gives out.
void StartStringStatistics(IOServerWindow *window, int howOften, int what);
void StopStringStatistics();
// Rewrites the window's caption on every how-often-th block.
void CountStringAllocation(std::size_t blockBytes);

// The table layer's checker in this program: 0 for code 0; 1 for any other code, shown (only
// with [Commander] "Debug" set, and never for the everyday codes) in a box captioned
// "BDE Error in Line: <line> -- IOServer - <table>", which does not stop the caller.
int ReportDatabaseError(const _pxClass &table, dbengine::Result code, int line);

} // namespace orvessa
