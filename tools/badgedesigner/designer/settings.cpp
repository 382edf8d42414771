/*
 * Reads the designer's settings from one ini section and turns them into typed values. A bad mode
 * or number does not stop loading: the reader falls back to a default and adds a line to the
 * caller's notes. The mode names serve both ways, for reading the settings and for building the
 * window title. The printer setting stays as text until printTarget decides what it means.
 */
#include "tools/badgedesigner/designer/settings.h"

#include "platform/ini/ini.h"
#include "platform/paths/paths.h"

#include <QString>
#include <array>

namespace badgedesigner {

namespace {

// Must stay in the order of the Mode values: modeName uses the mode as an index here, and
// modeNamed casts the index back to a mode.
constexpr std::array<const char *, 4> kModeNames{"Demo", "Browse", "Server", "Master"};
constexpr std::size_t kValueBuffer = 260;

// The callers take an empty result as "not set", so a missing key and an empty value are treated
// alike.
std::string read(const char *key) { return orvessa::ini::profileString(kSettingsSection, key, "", kValueBuffer); }

void note(std::vector<std::string> *notes, const std::string &text) {
    if (notes)
        notes->push_back(text);
}

// An unset key gives the fallback without a note. An unknown name, or Master where masterAllowed
// is false, gives it with one.
Mode readMode(const char *key, Mode fallback, bool masterAllowed, std::vector<std::string> *notes) {
    const std::string text = read(key);
    if (text.empty())
        return fallback;
    const std::optional<Mode> mode = modeNamed(text);
    if (!mode || (*mode == Mode::Master && !masterAllowed)) {
        note(notes, std::string("[") + kSettingsSection + "] \"" + key + "\" \"" + text + "\" is not a mode; " +
                        modeName(fallback) + " is used");
        return fallback;
    }
    return *mode;
}

// Blanks around the number are accepted; signs of trouble such as "5s", "-1" or a value over
// kLongestCaptureSeconds give 0 and a note. An unset key gives 0 silently.
int readSeconds(std::vector<std::string> *notes) {
    const std::string text = read("Capture Seconds");
    bool ok = false;
    const int seconds = QString::fromStdString(text).trimmed().toInt(&ok);
    if (text.empty())
        return 0;
    if (!ok || seconds < 0 || seconds > kLongestCaptureSeconds) {
        note(notes, std::string("[") + kSettingsSection + "] \"Capture Seconds\" \"" + text +
                        "\" is not a number of seconds from 0 to " + std::to_string(kLongestCaptureSeconds) +
                        "; 0 is used");
        return 0;
    }
    return seconds;
}

// An unset path stays empty and is not passed to hostPath, so load's callers can still test for
// it.
std::string hostPathOrEmpty(const std::string &path) { return path.empty() ? path : orvessa::paths::hostPath(path); }

} // namespace

const char *modeName(Mode mode) { return kModeNames[static_cast<std::size_t>(mode)]; }

// Case is ignored but the whole name must match: "master" is found, "Master Mode" is not. The
// view's length is passed on, so it need not end in a null.
std::optional<Mode> modeNamed(std::string_view name) {
    const QString wanted = QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
    for (std::size_t i = 0; i < kModeNames.size(); ++i)
        if (wanted.compare(QLatin1String(kModeNames[i]), Qt::CaseInsensitive) == 0)
            return static_cast<Mode>(i);
    return std::nullopt;
}

std::string windowTitle(Mode mode) { return std::string("Velcor Access Badge[") + modeName(mode) + " Mode]"; }

Settings Settings::load(std::vector<std::string> *notes) {
    Settings settings;
    settings.mode = readMode("Mode", Mode::Master, true, notes);
    settings.captureSource = hostPathOrEmpty(read("Capture Source"));
    settings.captureSeconds = readSeconds(notes);
    settings.printer = read("Printer");
    // Master is refused for this key, though "Mode" above accepts it and even defaults to it.
    settings.afterDdeMode = readMode("After DDEMODE", Mode::Server, false, notes);
    settings.traceFile = hostPathOrEmpty(read("Trace File"));
    const std::string conversations = read("Trace Conversations");
    // Just the first letter counts: "Yes" and "y" turn it on, while "1" and "true" leave it off
    // without a note.
    settings.traceConversations = !conversations.empty() && (conversations[0] == 'Y' || conversations[0] == 'y');
    return settings;
}

// A printer setting ending in ".pdf", in any case, is taken as a file path and converted to a host
// path; anything else is passed on unchanged as a printer name.
orvessa::ui::PrintTarget Settings::printTarget() const {
    if (QString::fromStdString(printer).endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
        return orvessa::ui::PrintTarget::toPdf(orvessa::paths::hostPath(printer));
    return orvessa::ui::PrintTarget::toPrinter(printer);
}

} // namespace badgedesigner
