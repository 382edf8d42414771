#pragma once
// The I/O server's window messages to itself: each is a Qt event posted to the main window (or,
// for the port tick, to a port window), so it runs after the handler that posted it returns,
// in posting order, never inside it.
#include <QEvent>

#include <cstdint>
#include <string>

namespace orvessa {

// Message numbers, as the other programs and the server's own parts use them.
enum ServerMessageNumber : unsigned {
    WM_CLOSE_MESSAGE = 0x0010,
    WM_CHECK_QUEUE = 0x0400,           // wParam 1 with a network name: that network's rows only
    WM_CHECK_NETWORK_SCHEDULES = 0x0401,
    WM_CHECK_HOLIDAYS = 0x0402,
    WM_ARE_YOU_THERE = 0x0403,         // answers 1, does nothing else
    WM_COMMAND_TEXT = 0x040A,          // the text: one command; wParam 111 marks the short form
    WM_OPERATOR_LINK = 0x040B,         // (re)connects the operator link
    WM_OPERATOR_DATA = 0x04C9,         // advised text of the operator link
};

class ServerMessage : public QEvent {
public:
    ServerMessage(unsigned number, std::uint64_t wParam = 0, std::string text = {})
        : QEvent(eventType()), number_(number), wParam_(wParam), text_(std::move(text)) {}

    static QEvent::Type eventType();
    unsigned number() const { return number_; }
    std::uint64_t wParam() const { return wParam_; }
    const std::string &text() const { return text_; }

private:
    unsigned number_;
    std::uint64_t wParam_;
    std::string text_;
};

// The main timer's message to a port window: do the pending work.
class PortTickEvent : public QEvent {
public:
    PortTickEvent() : QEvent(eventType()) {}
    static QEvent::Type eventType();
};

} // namespace orvessa
