#pragma once
// The badge designer: what the card program drives over DDE. It keeps the open layout, the
// selected badge record and its mode; takes pictures through a capture window and prints
// badges, one job at a time; and traces every execute and request with its outcome.
//
// Modes: Master and Server do everything; Browse and Demo open layouts and select records
// but neither capture nor print. "[DDEMODE ON]" turns Browse into the mode the settings name
// ("After DDEMODE") and leaves the others as they are.
#include "tools/badgedesigner/designer/badge_rows.h"
#include "tools/badgedesigner/designer/command.h"
#include "tools/badgedesigner/designer/layout.h"
#include "tools/badgedesigner/designer/settings.h"

#include <QObject>
#include <QPointer>
#include <optional>
#include <string>
#include <string_view>

namespace badgedesigner {

class CaptureWindow;
class Trace;

class Designer : public QObject {
    Q_OBJECT
public:
    Designer(const Settings &settings, Trace &trace, QObject *parent = nullptr);
    ~Designer() override;

    // One execute; true when it was taken (a capture or a print then runs on), false when it was
    // refused. Either way one trace line says which and why.
    bool execute(std::string_view text);
    // The answer to a request of item, traced; nullopt for an item the designer does not have.
    // "ExecutePending" (any case) is "true" while a capture or print runs, else "false".
    std::optional<std::string> request(std::string_view item);

    bool busy() const { return busy_; }
    Mode mode() const { return mode_; }
    std::string title() const { return windowTitle(mode_); }

    // What the main window shows.
    const std::optional<BadgeLayout> &layout() const { return layout_; }
    const std::string &layoutPath() const { return layoutPath_; }
    std::optional<double> selectedKey() const { return selected_; }
    const std::optional<BadgeRow> &selectedRow() const { return row_; }
    // The selected record's badge as it would print (null without a layout or a record).
    QImage preview() const;

    // Ends a running capture without taking its picture (the program is closing).
    void abandonCapture();

signals:
    void titleChanged(const QString &title);
    // The layout, the selected record or its row changed.
    void viewChanged();
    // A capture or print has finished (busy is false again).
    void jobFinished();

private:
    bool refuse(const std::string &shown, const std::string &why);
    std::optional<std::string> takes(const Command &command) const;
    // Each of these traces the execute it runs (shown) with its outcome.
    bool openLayoutFile(const std::string &shown, const std::string &path);
    void select(const std::string &shown, double dataKey);
    void startCapture(const std::string &shown, CaptureKind kind);
    void startPrint(const std::string &shown);
    void setDdeMode(const std::string &shown);
    void loadCapturePicture();
    void finishCapture();
    void printRecord();
    void endJob();
    void rereadRow();
    BadgeContent contentOf(const BadgeRow &row, std::string *note) const;
    std::string keyText() const;

    Settings settings_;
    Trace &trace_;
    Mode mode_;
    bool busy_ = false;
    std::optional<BadgeLayout> layout_;
    std::string layoutPath_;
    std::optional<double> selected_;
    std::optional<BadgeRow> row_;

    // The record a print is for; a selection made meanwhile does not change it.
    double printKey_ = 0;
    // The running capture: its window, the record and photo it is for, the picture to take.
    QPointer<CaptureWindow> capture_;
    double captureKey_ = 0;
    QSize capturePhoto_;
    QImage capturePicture_;
    bool abandoning_ = false;
};

} // namespace badgedesigner
