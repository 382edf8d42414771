#pragma once
// A port's traffic window: a text edit, the client of a frame titled "Display Window", that
// shows what the port reads and writes, for commissioning and fault finding.
#include "ioserver/lines/traffic_display.h"
#include "ioserver/lines/traffic_text.h"

#include <QPlainTextEdit>
#include <QWidget>

#include <filesystem>
#include <string>

namespace orvessa {

class IOPort;

class IODebugWindow : public QPlainTextEdit, public TrafficDisplay {
public:
    // Opens a traffic window for the port, or closes the one it has. Answers the new window,
    // or nullptr when one was closed or there is no port.
    static IODebugWindow *Toggle(IOPort *port, QWidget *parent = nullptr);

    IODebugWindow(QWidget *parent, IOPort *port);
    ~IODebugWindow() override;

    // Places the frame, sets its caption and reads the save flag.
    void Attach();
    void AppendTraffic(int lineFlag, std::string_view text) override;
    void PortClosing() override;
    // Keeps the frame's position for next time and lets go of the port.
    bool CanClose();

    // Where the text is saved before each cut when the port's "SaveFile" is set.
    std::filesystem::path savePath() const;
    std::size_t heldCharacters() const;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void saveText() const;

    IOPort *port_;
    std::string portName_;
    TrafficSettings settings_;
    bool saveFlag_ = false;
};

} // namespace orvessa
