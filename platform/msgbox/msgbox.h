#pragma once
// Message boxes. Code everywhere asks through showMessage; the window layer installs the
// handler that shows a real box. Without a handler (a server run as a service, a test that set
// none) the message is logged to stderr and the box's default answer is taken, so nothing
// ever blocks waiting for an operator who is not there.
#include <functional>
#include <string>

namespace orvessa::msgbox {

enum class Buttons { ok, okCancel, yesNo, yesNoCancel, retryCancel, abortRetryIgnore };
enum class Icon { none, information, warning, error, question };
enum class Answer { ok, cancel, yes, no, retry, ignore, abort };

struct Style {
    Buttons buttons = Buttons::ok;
    Icon icon = Icon::none;
    int defaultButton = 0; // 0 the first button, 1 the second, 2 the third
};

Answer showMessage(const std::string &text, const std::string &caption, Style style = {});

// The answer a box gives when nobody is there to press a button.
Answer defaultAnswer(Style style);

// Installs the handler that shows boxes (the window layer, or a test that answers and
// records); an empty handler restores logging with default answers. Returns the previous one.
using Handler = std::function<Answer(const std::string &text, const std::string &caption, Style style)>;
Handler setHandler(Handler handler);

} // namespace orvessa::msgbox
