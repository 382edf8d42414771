#pragma once
// EvLog: the station's paper log of acknowledged events, on the printer its preferences
// chose ([Commander Prefs] "EvLogDevice": printer name, make and model, output file, joined
// by commas; "none" or missing: no log). A printer name selects that printer; an output file
// makes PDF files instead. Texts are printed at column and line positions; each event is a
// document of its own ("EventLog"): one job on a printer, one file of its own on disk, the
// file name carrying a running number before the extension, so no record overwrites another.
#include "platform/ui/print_output.h"

#include <QFont>
#include <functional>
#include <memory>
#include <string>

namespace orvessa::client {

class EvLog {
public:
    static constexpr const char *DocumentName = "EventLog";
    static constexpr std::size_t SettingLength = 127;
    // Column positions: the left edge, the middle, two fifths of the width, and this many
    // device units for any other column.
    static constexpr int LeftColumn = 0, MiddleColumn = 1, TwoFifthsColumn = 2, OtherColumnX = 600;
    // Line positions: the next line (down by the text's height), the same line.
    static constexpr int NextLine = -2, SameLine = -1, SameColumn = -1;

    // Where a document goes: the output for the next document, or nullptr with the reason.
    using OutputMaker = std::function<std::unique_ptr<ui::PrintOutput>(std::string *error)>;

    // Reads the setting from the INI file.
    EvLog();
    // The setting given; a maker replaces the printer or files (a test's recorder).
    explicit EvLog(const std::string &setting, OutputMaker maker = {});
    ~EvLog();
    EvLog(const EvLog &) = delete;
    EvLog &operator=(const EvLog &) = delete;

    void BeginPrinting();
    void EndPrinting();
    // Prints text at the column and line; end finishes the document.
    void PrintText(const std::string &text, int column, int line, bool end = false);

    bool HasLogDevice() const { return logDevice_; }
    bool IsPrinting() const { return printing_; }
    const std::string &DeviceName() const { return deviceName_; }
    const std::string &DriverName() const { return driverName_; }
    const std::string &Port() const { return port_; }
    // The documents finished so far.
    int Documents() const { return documents_; }

    // The file the next document goes to: base with a running number before the extension
    // ("log.pdf": "log-1.pdf", "log-2.pdf", ...), the first from next on that no file has,
    // made at once, so that another station printing into the same folder takes another;
    // next moves past it. Empty with the reason when no file can be made there.
    static std::string ReserveNumberedFile(const std::string &base, int &next, std::string *error);

private:
    void ReadSetting(const std::string &setting);
    bool OpenDocument();
    void FinishDocument();
    void Failed(const std::string &what);

    std::unique_ptr<ui::PrintOutput> output_;
    QFont font_;
    OutputMaker maker_;
    bool printing_ = false;
    bool logDevice_ = false;
    std::string setting_;
    std::string deviceName_, driverName_, port_;
    // The print position and the open document persist between texts.
    int x_ = 0, y_ = 0;
    bool documentOpen_ = false;
    bool documentFailed_ = false; // this event's document could not start: the rest is skipped
    bool failing_ = false;        // said once until a document gets through again
    int documents_ = 0;
};

// The station's event log while there is one.
EvLog *CurrentEvLog();
void SetCurrentEvLog(EvLog *log);

} // namespace orvessa::client
