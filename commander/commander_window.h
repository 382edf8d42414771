#pragma once
// The commander station's main window: the monitoring client's window in the build that is
// wired straight to the I/O server. It makes the day tables and the built-in rows, starts the
// I/O server and closes it with the station, holds the hot keys, and runs the archiving on its
// schedule. Everything else is the shared window's.
#include "client/zandrel_window.h"

class EvTestEventConv;

namespace orvessa::commander {

// [Commander] "NoLoadIOServer": 1 (or missing) starts the I/O server without activating it,
// 2 minimised, anything else not at all; the close writes 2 or 1 by how it left the window.
inline constexpr const char *NoLoadIOServerKey = "NoLoadIOServer";
inline constexpr int StartServerNormal = 1, StartServerMinimized = 2;
// The I/O server closes on WM_CLOSE with this lParam.
inline constexpr std::int64_t CloseServerLParam = 3;

class ZandrelWindow : public orvessa::ZandrelWindow {
    Q_OBJECT
public:
    ZandrelWindow();
    ~ZandrelWindow() override;

    void OnTimer() override;
    // The close a termination signal asks for: no questions, the rest as a confirmed close.
    void CloseWithoutQuestions();

protected:
    void PrepareDatabase() override;
    // No event manager: events come from the I/O server's DDE service.
    void StartEventSource() override {}
    void StartServerProgram() override;
    void CreateEventConversations() override;
    void CloseServerProgram() override;

private:
    void CreateDayTables();
    void StartIOServer();
    void RegisterHotKeys();
    // Timer steps the events and the I/O server link fill; nothing to do until they come.
    void AutoAcknowledgeDue();
    void RelinkServerEvents();
    void ReceiveEventText(const std::string &text);

    EvTestEventConv *testEventConv_ = nullptr; // the DDE application owns it
};

} // namespace orvessa::commander
