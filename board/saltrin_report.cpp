#include "board/saltrin_report.h"

#include "platform/board/zov.h"
#include "platform/ui/message_box.h"
#include "platform/ui/termination_signals.h"

#include <cstdio>

namespace orvessa::saltrin {

namespace {

// Appends one formatted line to the report.
template <typename... Args> void Append(std::string &report, const char *format, Args... args) {
    char line[128];
    std::snprintf(line, sizeof line, format, args...);
    report += line;
}

void Show(const std::string &text, const SaltrinTexts &texts) { ui::messageBox(nullptr, text, texts.caption, ui::BoxOk); }

} // namespace

// A BoardRev without a letter shows "0": a zero byte would end the text the box shows there.
std::string FormatRecord(const board::BoardInfoRecord &r) {
    const int letter = r.boardRev >> 8 & 0xFF;
    std::string report;
    Append(report, "LibVer=%d BetaVer=%d DebugStat=%d\n", r.libVer, r.betaVer, r.debugStat);
    Append(report, "BusType=%d, VGAMem=%d, SClk=%d, BWidthLim=%d\n", r.busType, r.vgaMem, r.sClk, r.bWidthLim);
    Append(report, "BIOSVer=0x%x, BoardConfig=0x%lx\n", r.biosVer, static_cast<unsigned long>(r.boardConfig));
    Append(report, "BoardRev=%c%2.2d, SerialNum=%ld\n", letter == 0 ? '0' : letter, r.boardRev & 0xFF,
           static_cast<long>(static_cast<std::int32_t>(r.serialNum)));
    Append(report, "ScalerRev=%d\n", r.scalerRev);
    return report;
}

int RunSaltrin(const SaltrinTexts &texts) {
    // Only boxes: a signal answers the one shown, the rest are logged, and the board is stopped.
    const ui::CloseOnSignals stopOnSignals(texts.caption.c_str(), {});
    if (ZOV_Init() != 0)
        Show(texts.retrying, texts);
    std::string report;
    if (ZOV_Init() != 0)
        report = texts.initError;
    board::BoardInfoRecord record;
    ZOV_GetVersionInfo(&record);
    ZOV_Cleanup();
    Show(report + FormatRecord(record), texts);
    return 0;
}

} // namespace orvessa::saltrin
