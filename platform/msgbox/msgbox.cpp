/*
 * Answers a message box through one process-wide handler or, when that handler is empty, by
 * logging the text to stderr and taking the default button's answer. A mutex guards the handler
 * slot, and both showMessage and setHandler reach the slot under it.
 */
#include "platform/msgbox/msgbox.h"

#include <cstdio>
#include <mutex>
#include <vector>

namespace orvessa::msgbox {

namespace {

std::mutex handlerMutex;
Handler &installedHandler() {
    static Handler handler;
    return handler;
}

// The order is the button order: defaultAnswer uses defaultButton as an index into this list.
std::vector<Answer> answersOf(Buttons buttons) {
    switch (buttons) {
    case Buttons::ok: return {Answer::ok};
    case Buttons::okCancel: return {Answer::ok, Answer::cancel};
    case Buttons::yesNo: return {Answer::yes, Answer::no};
    case Buttons::yesNoCancel: return {Answer::yes, Answer::no, Answer::cancel};
    case Buttons::retryCancel: return {Answer::retry, Answer::cancel};
    case Buttons::abortRetryIgnore: return {Answer::abort, Answer::retry, Answer::ignore};
    }
    return {Answer::ok};
}

} // namespace

Answer defaultAnswer(Style style) {
    const auto answers = answersOf(style.buttons);
    const auto index = static_cast<std::size_t>(style.defaultButton);
    // An index past the box's buttons falls back to the first: yesNo with defaultButton 2 gives
    // yes. A negative one becomes a huge size_t and falls back too.
    return index < answers.size() ? answers[index] : answers.front();
}

Answer showMessage(const std::string &text, const std::string &caption, Style style) {
    Handler handler;
    {
        std::lock_guard lock(handlerMutex);
        handler = installedHandler();
    }
    // The copy is called after the lock is released, so a handler may itself call showMessage or
    // setHandler without deadlock.
    if (handler)
        return handler(text, caption, style);
    std::fprintf(stderr, "[message] %s: %s\n", caption.c_str(), text.c_str());
    return defaultAnswer(style);
}

Handler setHandler(Handler handler) {
    std::lock_guard lock(handlerMutex);
    Handler previous = std::move(installedHandler());
    installedHandler() = std::move(handler);
    return previous;
}

} // namespace orvessa::msgbox
