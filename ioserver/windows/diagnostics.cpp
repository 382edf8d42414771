/*
 * Shows string and queue counts in the server window's title, and reports table engine errors on
 * stderr and, if the profile asks for it, in a notice. StartStringStatistics installs
 * CountStringAllocation as the counting hook, which rewrites the title at every howOften-th
 * allocation until StopStringStatistics removes it. Both halves share one static record: the error
 * notice takes its parent window from there, and that is null before a start and after a stop.
 */
#include "ioserver/windows/diagnostics.h"

#include "common/nstring.h"
#include "common/pxclass.h"
#include "common/pxmanager.h"
#include "ioserver/windows/server_window.h"
#include "ioserver/lines/transport.h"
#include "platform/ini/ini.h"
#include "platform/journal/journal.h"
#include "platform/ui/message_box.h"

#include <cstdio>

namespace orvessa {

namespace {

struct Statistics {
    IOServerWindow *window = nullptr;
    int howOften = 0;
    int what = 0;
    long allocations = 0;
    bool writing = false; // the caption's own texts are allocations too
};

Statistics statistics;

// Counts digits without the sign, and gives 1 for 0.
int digits(long value) {
    int n = 1;
    for (long v = value < 0 ? -value : value; v >= 10; v /= 10)
        ++n;
    return n;
}

} // namespace

// The bits of what choose the parts: 1 for strings, 2 for the queues, 4 for memory. Short numbers
// are padded so the title shifts less: what 5 with 42 strings and 512 bytes gives " Strs: 42  Mem:
// 512". With no bit set the plain title comes back.
std::string StatisticsCaption(int what, long strings, long holdingQueue, long packetQueue, long bytes) {
    std::string line;
    if (what & 1) {
        line += " Strs:";
        if (digits(strings) == 2)
            line += ' ';
        line += std::to_string(strings);
    }
    if (what & 2)
        line += " HQS:" + std::to_string(holdingQueue) + " PQS:" + std::to_string(packetQueue);
    if (what & 4) {
        line += "  Mem:";
        if (digits(bytes) == 3)
            line += "  ";
        else if (digits(bytes) == 4)
            line += ' ';
        line += std::to_string(bytes);
    }
    return line.empty() ? IOServerWindow::kTitle : line;
}

void StartStringStatistics(IOServerWindow *window, int howOften, int what) {
    // The record is filled before counting is switched on, because the hook reads it. The window
    // is kept even when howOften is 0.
    statistics = Statistics{window, howOften, what};
    if (howOften > 0)
        SetStringCounting(true, CountStringAllocation);
}

void StopStringStatistics() {
    // Counting is switched off before the record is cleared, and only if a start had switched it
    // on.
    if (statistics.howOften > 0)
        SetStringCounting(false);
    statistics = Statistics{};
}

void CountStringAllocation(std::size_t) {
    // Building the caption allocates strings and so calls this function again; the writing flag
    // ends that recursion, and those calls are not counted. The howOften test also protects the
    // division below from zero.
    if (statistics.howOften <= 0 || !statistics.window || statistics.writing)
        return;
    if (++statistics.allocations % statistics.howOften != 0)
        return;
    statistics.writing = true;
    long holding = 0, packets = 0;
    for (IOTransport *transport : statistics.window->Transports()) {
        holding += static_cast<long>(transport->WaitingPackets());
        packets += static_cast<long>(transport->OutstandingPackets());
    }
    const StringCounts counts = CurrentStringCounts();
    statistics.window->setWindowTitle(
        QString::fromStdString(StatisticsCaption(statistics.what, counts.strings, holding, packets, counts.bytes)));
    statistics.writing = false;
}

// Returns 0 only for success. Everyday results also give 1, but without any report.
int ReportDatabaseError(const _pxClass &table, dbengine::Result code, int line) {
    if (code == 0)
        return 0;
    if (IsEverydayEngineResult(code))
        return 1;
    const auto &info = dbengine::lastError();
    // The last error may belong to another failure, so its message is used only if its code
    // matches; otherwise the general text for the code serves.
    const std::string engineText = info.code == code ? info.message : dbengine::resultText(code);
    const std::string title = std::string(IOServerWindow::kTitle) + " - " + table.TableName();
    // An existing table is kept out of the error output, but it can still raise the notice below.
    if (code != dbengine::kTableExists)
        std::fprintf(stderr, "%sIOServer: table engine error %#x at line %d on %s: %s\n",
                     journal::prefix(journal::Priority::error), code, line,
                     table.FullPath().c_str(), engineText.c_str());
    if (ini::profileInt("Commander", "Debug", 0) == 0)
        return 1;
    std::string text = engineText;
    if (info.code == code) {
        int shown = 0;
        // Adds up to four context lines; empty ones are skipped and don't use up the count.
        for (const std::string &context : info.context)
            if (!context.empty() && shown++ < 4)
                text += "\r\n    " + context;
    }
    char caption[512];
    // A long title is cut to fit the buffer, with the terminating null kept.
    std::snprintf(caption, sizeof caption, "BDE Error in Line: %d -- %s", line, title.c_str());
    // A table error inside a tick must not stop the tick.
    ui::noticeBox(statistics.window, text, caption, ui::BoxOk | ui::BoxIconExclamation);
    return 1;
}

} // namespace orvessa
