#pragma once
// The badge designer as the card program meets it: a real process started in the test's own
// site and runtime folder, found by its window title, driven by DDE executes and requests
// (this test plays the card program's client), with its trace file, its badge table and its
// picture folder at hand.
#include "common/dde/dde_conversation.h"
#include "common/pxmanager.h"
#include "tests/support/temp_site.h"

#include <QProcess>
#include <QSize>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace badgedesigner::test {

// A site for the designer: badging on, the layout and badge table in <root>/badges, the
// trace in <root>/trace.txt, printing to <root>/print/badge.pdf, and designerSettings added
// to section [Badge Designer] (one "key=value" a line).
struct DesignerSite {
    explicit DesignerSite(const std::string &designerSettings = {});

    orvessa::test::TempSite site;
    std::filesystem::path layout;   // the layout file "[OPEN ...]" names
    std::filesystem::path pictures; // the picture folder the card program reads
    std::filesystem::path trace;
    std::filesystem::path pdf;
    std::unique_ptr<DDEApplication> dde;
    std::unique_ptr<pxManager> tables;

    std::string openCommand() const { return "[OPEN " + layout.string() + "]"; }
};

class DesignerRun {
public:
    // Starts the program and waits until its main window is registered under title.
    DesignerRun(DesignerSite &site, const std::string &title = "Velcor Access Badge[Master Mode]");
    ~DesignerRun();
    DesignerRun(const DesignerRun &) = delete;
    DesignerRun &operator=(const DesignerRun &) = delete;

    bool started() const { return started_; }
    // One execute on a conversation of its own, as the card program's link does it.
    bool execute(const std::string &text);
    std::string request(const std::string &item);
    // Waits while "Executepending" answers "true"; false when it still does after the time-out.
    bool waitUntilIdle(int timeoutMs = 20000);

    // The trace file's lines, and the last of them.
    std::vector<std::string> traceLines() const;
    std::string lastTraceLine() const;
    // Whether the trace holds the line.
    bool traced(const std::string &line) const;

    // Posts a close request to the window with that title; false when there is none.
    bool closeWindow(const std::string &title);
    // Waits for the process to end; its exit code, or nullopt when it did not end in time.
    std::optional<int> waitForExit(int timeoutMs);

private:
    DesignerSite &site_;
    QProcess process_;
    bool started_ = false;
};

// Whether a window with that title is registered now.
bool windowExists(const std::string &title);
// Waits until the window's presence is as wanted.
bool waitForWindow(const std::string &title, bool present, int timeoutMs = 10000);

// A badge row as the card program writes it.
void insertBadgeRow(double dataKey, const std::string &name, const std::string &cardNumber, double templateNumber = 0,
                    const std::string &photoFile = {});

// Writes a picture of the size to path (its format from the extension).
void writePicture(const std::filesystem::path &path, QSize size);

} // namespace badgedesigner::test
