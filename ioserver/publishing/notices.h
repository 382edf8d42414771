#pragma once
// The boxes an unattended server raises from its tick, its error reports and its publishing:
// none of them waits for anyone. Each notice is logged once, on standard error (the window
// layer logs those nobody can see); while a box with the same caption and text is still open,
// a repeat is only logged, so a failing link cannot bury the screen under identical boxes. A
// notice may name its kind instead: then while any box of that kind is open, more are only
// logged (boxes whose caption is outside input). A log line is one line: control characters
// in it are written as escapes.
#include "platform/ui/message_box.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <map>
#include <string>
#include <utility>

namespace orvessa {

class ServerNotices {
public:
    // Shows a box without waiting; answers the box left open, or nullptr when none stays open.
    using Shower = std::function<QWidget *(QWidget *parent, const std::string &text, const std::string &caption,
                                           unsigned style)>;

    explicit ServerNotices(QWidget *parent = nullptr);

    // True when a box was raised, false when an identical one (or one of the same kind) is
    // open and the repeat was only logged.
    bool Show(const std::string &text, const std::string &caption,
              unsigned style = ui::BoxOk | ui::BoxIconExclamation, const std::string &kind = {});
    // One line of the server's log.
    static void Log(const std::string &line);
    // The text with its control characters written as escapes ("\r", "\n", "\x01").
    static std::string OneLine(const std::string &text);

    // How boxes are raised (the window layer's notice box unless a test says otherwise).
    void SetShower(Shower shower) { shower_ = std::move(shower); }
    std::size_t OpenBoxes();

private:
    void forgetClosed();

    QPointer<QWidget> parent_;
    Shower shower_;
    std::map<std::pair<std::string, std::string>, QPointer<QWidget>> open_; // by caption and text, or kind
};

} // namespace orvessa
