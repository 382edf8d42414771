#pragma once
// The badge designer's own settings, in section [Badge Designer] of the site's INI file: the
// mode it runs in, where its capture windows take pictures from, where it prints, what Browse
// mode becomes when the card program asks for its DDE mode, and its trace file.
#include "platform/ui/printing.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace badgedesigner {

inline constexpr const char *kSettingsSection = "Badge Designer";
inline constexpr int kLongestCaptureSeconds = 3600;

enum class Mode { Demo, Browse, Server, Master };

// "Demo", "Browse", "Server", "Master".
const char *modeName(Mode mode);
// The mode of a name, compared without regard to case.
std::optional<Mode> modeNamed(std::string_view name);
// The main window's title, by which the card program finds the designer and reads its mode:
// "Velcor Access Badge[Master Mode]".
std::string windowTitle(Mode mode);

struct Settings {
    Mode mode = Mode::Master;         // "Mode"
    std::string captureSource;        // "Capture Source", a host path; empty: a drawn portrait
    int captureSeconds = 0;           // "Capture Seconds"; 0: the window waits to be closed
    std::string printer;              // "Printer": a printer name, or a path ending in ".pdf"
    Mode afterDdeMode = Mode::Server; // "After DDEMODE": Server, Browse or Demo
    std::string traceFile;            // "Trace File", a host path; empty: standard error only
    bool traceConversations = false;  // "Trace Conversations" Y: each DDE conversation opened and closed

    // Reads the section. A value that cannot be taken keeps its default and is said in notes.
    static Settings load(std::vector<std::string> *notes);
    // A printer name, or the PDF file when "Printer" ends in ".pdf".
    orvessa::ui::PrintTarget printTarget() const;
};

} // namespace badgedesigner
