#pragma once
// The DDE layer's only contact with windows: a message with a text that it posts or sends to
// a window of its own program. Advise data for a DDEAdviseNotify arrives as
// kAdviseDataMessage (posted; no text when the link is warm), an event text executed on topic
// "EventList" as kEventTextMessage (sent to the main window). A window takes them in its
// QObject::event() by DDETextMessage::eventType().
#include <QEvent>
#include <optional>
#include <string>

constexpr unsigned kWindowUserMessage = 0x0400;
constexpr unsigned kAdviseDataMessage = kWindowUserMessage + 201;
constexpr unsigned kEventTextMessage = kWindowUserMessage + 134;

class DDETextMessage : public QEvent {
public:
    DDETextMessage(unsigned message, std::optional<std::string> text)
        : QEvent(eventType()), message_(message), text_(std::move(text)) {}

    static QEvent::Type eventType();
    unsigned message() const { return message_; }
    const std::optional<std::string> &text() const { return text_; }

private:
    unsigned message_;
    std::optional<std::string> text_;
};
