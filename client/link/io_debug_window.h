#pragma once
// The station's traffic windows: what it sends to the event manager (": Output"), what it
// receives (": Input") and what it sends to the I/O server ("MailSlot: Output"), for
// diagnosis. Each is a text window inside a frame of its own; the texts are appended with
// control characters spelled out when [Network] "Show Hidden" asks for it. The window keeps
// itself to about 15000 characters, the oldest going first. (The I/O server's port traffic
// window has the same name in its own namespace and rules of its own.)
#include <QPlainTextEdit>
#include <QRect>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace orvessa::client {

class IODebugWindow : public QPlainTextEdit {
    Q_OBJECT
public:
    // The window messages it answers: WM_USER+200 (wParam the line flag, lParam the text),
    // WM_USER+201 (lParam the caption text), and the exit command 24310.
    static constexpr std::uint32_t MsgAppendTraffic = 0x0400 + 200;
    static constexpr std::uint32_t MsgTrafficCaption = 0x0400 + 201;
    static constexpr int CmExit = 24310;
    // Above this many characters the oldest go before the next text.
    static constexpr std::size_t kHeldLimit = 15000;
    static constexpr std::size_t kCut = 10000;
    static constexpr std::size_t kLongTextMargin = 512;
    // The most of one text that is kept: its newest characters.
    static constexpr std::size_t kTextLimit = 15000;

    explicit IODebugWindow(QWidget *parent = nullptr);

    // Appends a text as received; a flag other than 0 lets a carriage return break the line.
    // The text goes at the end whatever the operator has selected, and the selection stays.
    void AppendTraffic(int flag, std::string_view text);
    // The frame's caption becomes "Port Traffic - " and the text, which is also written into
    // the window.
    void SetTrafficCaption(const std::string &text);

    bool ShowsHidden() const { return showHidden_; }
    std::size_t HeldCharacters() const;

protected:
    bool event(QEvent *event) override;

private:
    bool showHidden_;
};

// Opens a traffic window in a frame of its own over owner, with the given caption and place,
// the edit menu, and shown at once.
IODebugWindow *OpenTrafficWindow(QWidget *owner, const std::string &caption, const QRect &place);

} // namespace orvessa::client
