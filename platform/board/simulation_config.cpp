/*
 * Builds the settings of the simulated board from an INI file, starting from defaults and
 * replacing only what the file gives validly. readSimulationConfig first checks that the bytes are
 * text, then hands a ValueReader to one helper for each group of sections. Problems go to stderr
 * and never stop the reading: a bad value leaves its default, and a damaged file leaves all of
 * them.
 */
#include "platform/board/simulation_config.h"

#include "platform/ini/ini.h"
#include "platform/paths/paths.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

namespace orvessa::board {

namespace {

void logProblem(const std::filesystem::path &file, const std::string &what) {
    std::fprintf(stderr, "orvessa: board simulation %s: %s\n", file.c_str(), what.c_str());
}

// A settings file holds text: a NUL byte or bytes that are no UTF-8 mean it was damaged.
bool looksLikeText(const std::string &bytes) {
    // Each round steps over one whole character, so i always stands on a lead byte. An empty file
    // passes.
    for (std::size_t i = 0; i < bytes.size();) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        if (c == 0)
            return false;
        // The lead byte tells how many bytes follow: 0xC3 >> 5 is 6, so one more. A continuation
        // byte in this place matches no pattern and gives -1.
        const int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
        // The second test catches a character cut off by the end of the file, and keeps the loop
        // below inside the string.
        if (extra < 0 || i + static_cast<std::size_t>(extra) >= bytes.size())
            return false;
        for (int k = 1; k <= extra; ++k)
            if ((static_cast<unsigned char>(bytes[i + k]) & 0xC0) != 0x80)
                return false;
        i += static_cast<std::size_t>(extra) + 1;
    }
    return true;
}

// Reads whole-number settings strictly: decimal or 0x hex, nothing after it.
class ValueReader {
public:
    // Only a reference is kept, so the IniFile must outlive the reader.
    ValueReader(const ini::IniFile &file) : file_(file) {}

    std::optional<long long> number(const char *section, const char *key, long long low, long long high) const {
        // A missing key is normal and gives no message; only a value that is present but unusable
        // is reported.
        if (!file_.hasKey(section, key))
            return std::nullopt;
        const std::string text = file_.getString(section, key, "");
        // strtoll reports overflow through errno and does not clear it on success, so an old error
        // would otherwise reject a good number.
        errno = 0;
        char *end = nullptr;
        const long long value = std::strtoll(text.c_str(), &end, 0);
        // The empty text needs its own test, because strtoll returns 0 for it with end on the
        // terminator, which would pass as a valid 0. The test of *end refuses trailing characters,
        // as in 12abc.
        if (text.empty() || errno != 0 || *end != '\0' || value < low || value > high) {
            logProblem(file_.path(), "[" + std::string(section) + "] " + key + "=\"" + text +
                                         "\" is not a number from " + std::to_string(low) + " to " +
                                         std::to_string(high) + "; default used");
            return std::nullopt;
        }
        return value;
    }
    // The target keeps its earlier value when number gives nothing, which is how the defaults
    // survive. The cast is unchecked, so low and high must fit T.
    template <typename T> void into(T &target, const char *section, const char *key, long long low, long long high) const {
        if (auto v = number(section, key, low, high))
            target = static_cast<T>(*v);
    }
    void flag(bool &target, const char *section, const char *key) const { into(target, section, key, 0, 1); }

private:
    const ini::IniFile &file_;
};

void readRecord(const ValueReader &in, BoardInfoRecord &r) {
    // The upper limits for 16-bit and 32-bit values; a larger number is refused instead of being
    // cut down by the cast in into.
    constexpr long long u16 = 0xFFFF, u32 = 0xFFFFFFFF;
    in.into(r.libVer, "Record", "LibVer", 0, u16);
    in.into(r.betaVer, "Record", "BetaVer", 0, u16);
    in.into(r.debugStat, "Record", "DebugStat", 0, u16);
    in.into(r.busType, "Record", "BusType", 0, u16);
    in.into(r.vgaMem, "Record", "VGAMem", 0, u16);
    in.into(r.sClk, "Record", "SClk", 0, u16);
    in.into(r.bWidthLim, "Record", "BWidthLim", 0, u16);
    in.into(r.biosVer, "Record", "BIOSVer", 0, u16);
    in.into(r.boardConfig, "Record", "BoardConfig", 0, u32);
    in.into(r.boardRev, "Record", "BoardRev", 0, u16);
    in.into(r.serialNum, "Record", "SerialNum", 0, u32);
    in.into(r.scalerRev, "Record", "ScalerRev", 0, u16);
}

void readDisplay(const ValueReader &in, SimulationConfig &c, const std::filesystem::path &file) {
    c.displayWidth = in.number("Display", "Width", 320, 8192);
    c.displayHeight = in.number("Display", "Height", 200, 8192);
    c.displayBits = in.number("Display", "Depth", 4, 32);
    // The range check alone lets values such as 12 through, so the depth is compared with the
    // known ones here and dropped if it is none of them. A depth of 4 is allowed although the
    // screen is then kept as 8-bit indexes.
    if (c.displayBits && *c.displayBits != 4 && *c.displayBits != 8 && *c.displayBits != 15 &&
        *c.displayBits != 16 && *c.displayBits != 24 && *c.displayBits != 32) {
        logProblem(file, "[Display] Depth=" + std::to_string(*c.displayBits) +
                             " is not 4, 8, 15, 16, 24 or 32; default used");
        c.displayBits.reset();
    }
}

void readFaults(const ValueReader &in, const ini::IniFile &ini, SimulationConfig &c) {
    in.flag(c.captureRefused, "Faults", "CaptureRefused");
    in.flag(c.autoWindowFails, "Faults", "AutoWindowFails");
    in.flag(c.fileWritesFail, "Faults", "FileWritesFail");
    std::istringstream list(ini.getString("Faults", "RefuseMisc", ""));
    // Each item is judged alone, so one bad entry does not lose the others. strtol skips leading
    // blanks, which lets "3, 7" give 3 and 7.
    for (std::string item; std::getline(list, item, ',');) {
        char *end = nullptr;
        const long index = std::strtol(item.c_str(), &end, 10);
        // An unmoved end means no digits were found. The limit of 32 matches the size of the
        // board's misc array.
        if (end != item.c_str() && index >= 0 && index < 32)
            c.refusedMisc.insert(static_cast<int>(index));
        else
            logProblem(ini.path(), "[Faults] RefuseMisc item \"" + item + "\" is not a misc index; ignored");
    }
}

} // namespace

// Fields not set here, such as betaVer and debugStat, keep what BoardInfoRecord starts with.
BoardInfoRecord SimulationConfig::defaultRecord() {
    BoardInfoRecord r;
    r.libVer = 31;
    r.busType = 1;
    r.vgaMem = 2048;
    r.sClk = 50;
    r.biosVer = 0x0103;
    r.boardConfig = kConfigEightBitDisplay;
    r.boardRev = 0x4103;
    r.serialNum = 40123;
    r.scalerRev = 1;
    return r;
}

std::filesystem::path simulationFilePath() {
    // A variable that is set but empty counts as not set, so the file in the site folder is used.
    if (const char *env = std::getenv("ORVESSA_BOARD_SIM"); env && *env)
        return env;
    return paths::siteRoot() / "ZOVSIM.INI";
}

SimulationConfig readSimulationConfig(const std::filesystem::path &file) {
    SimulationConfig c;
    std::ifstream in(file, std::ios::binary);
    // A file that cannot be opened is no error: the defaults are returned without a message.
    if (!in)
        return c;
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // This must come before the IniFile is made, so that no setting is taken from a damaged file.
    if (!looksLikeText(bytes)) {
        logProblem(file, "damaged (not a text file); the default board is simulated");
        return c;
    }
    const ini::IniFile ini(file);
    const ValueReader values(ini);
    values.flag(c.present, "Board", "Present");
    values.into(c.initFailures, "Board", "InitFailures", 0, 1000);
    readRecord(values, c.record);
    readDisplay(values, c, file);
    readFaults(values, ini, c);
    return c;
}

} // namespace orvessa::board
