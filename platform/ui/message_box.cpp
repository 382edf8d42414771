/*
 * Decides how a box gets its answer: an installed hook comes first, then the log when no operator
 * is present, and only then a real Qt box. A style is a set of bit groups, and buttonsOf turns its
 * button group into an ordered list from which the shown buttons, the default answer and the check
 * of a hook's answer are all derived. Boxes of the lower layers arrive through a handler
 * registered during static initialization, which translates their style on the way in and the
 * answer on the way out.
 */
#include "platform/ui/message_box.h"

#include "platform/journal/journal.h"
#include "platform/msgbox/msgbox.h"
#include "platform/ui/operator_presence.h"

#include <QMessageBox>
#include <QPushButton>
#include <array>
#include <cstdio>
#include <mutex>
#include <vector>

namespace orvessa::ui {

namespace {

// Guards only the stored hook. Hooks run outside the lock, so one may itself install or remove a
// hook without deadlock.
std::mutex hookMutex;
BoxHook currentHook;

// The order counts, because the default button is picked by its position in this list. Button
// groups without a case, 6 to 15, give a lone OK.
std::vector<BoxAnswer> buttonsOf(unsigned style) {
    switch (style & BoxButtonsMask) {
    case BoxOkCancel: return {AnswerOk, AnswerCancel};
    case BoxAbortRetryIgnore: return {AnswerAbort, AnswerRetry, AnswerIgnore};
    case BoxYesNoCancel: return {AnswerYes, AnswerNo, AnswerCancel};
    case BoxYesNo: return {AnswerYes, AnswerNo};
    case BoxRetryCancel: return {AnswerRetry, AnswerCancel};
    default: return {AnswerOk};
    }
}

// Each name stands at its answer's number, so slot 0 is a filler and AnswerYes, 6, finds "Yes".
const char *answerName(BoxAnswer a) {
    static const std::array<const char *, 8> names{"?", "OK", "Cancel", "Abort", "Retry", "Ignore", "Yes", "No"};
    return (a >= 1 && a <= 7) ? names[static_cast<std::size_t>(a)] : "?";
}

QMessageBox::StandardButton qtButton(BoxAnswer a) {
    switch (a) {
    case AnswerOk: return QMessageBox::Ok;
    case AnswerCancel: return QMessageBox::Cancel;
    case AnswerAbort: return QMessageBox::Abort;
    case AnswerRetry: return QMessageBox::Retry;
    case AnswerIgnore: return QMessageBox::Ignore;
    case AnswerYes: return QMessageBox::Yes;
    case AnswerNo: return QMessageBox::No;
    }
    return QMessageBox::Ok;
}

QMessageBox::Icon qtIcon(unsigned style) {
    switch (style & BoxIconMask) {
    case BoxIconStop: return QMessageBox::Critical;
    case BoxIconQuestion: return QMessageBox::Question;
    case BoxIconExclamation: return QMessageBox::Warning;
    case BoxIconInformation: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
    }
}

// Escape and the close box answer Cancel where the box has it; an OK-only box answers OK;
// Yes/No and Abort/Retry/Ignore boxes cannot be dismissed without a choice.
BoxAnswer showModal(QWidget *parent, const BoxRequest &request) {
    QMessageBox box(qtIcon(request.style), QString::fromStdString(request.caption),
                    QString::fromStdString(request.text), QMessageBox::NoButton, parent);
    const auto answers = buttonsOf(request.style);
    for (BoxAnswer a : answers)
        box.addButton(qtButton(a));
    // Qt looks the standard button up among those already in the box, so this must follow the loop
    // that adds them.
    box.setDefaultButton(qtButton(defaultAnswer(request.style)));
    if (styleOffers(request.style, AnswerCancel))
        box.setEscapeButton(qtButton(AnswerCancel));
    else if (answers.size() == 1)
        box.setEscapeButton(qtButton(AnswerOk));
    // Runs a nested event loop: the caller waits here, but timers and other events can still reach
    // the program's objects.
    box.exec();
    QAbstractButton *clicked = box.clickedButton();
    for (BoxAnswer a : answers)
        if (clicked && clicked == box.button(qtButton(a)))
            return a;
    // Reached when the box ended without one of its listed buttons being clicked.
    return defaultAnswer(request.style);
}

unsigned styleFrom(msgbox::Style s) {
    unsigned style = BoxOk;
    switch (s.buttons) {
    case msgbox::Buttons::ok: style = BoxOk; break;
    case msgbox::Buttons::okCancel: style = BoxOkCancel; break;
    case msgbox::Buttons::yesNo: style = BoxYesNo; break;
    case msgbox::Buttons::yesNoCancel: style = BoxYesNoCancel; break;
    case msgbox::Buttons::retryCancel: style = BoxRetryCancel; break;
    case msgbox::Buttons::abortRetryIgnore: style = BoxAbortRetryIgnore; break;
    }
    switch (s.icon) {
    case msgbox::Icon::none: break;
    case msgbox::Icon::information: style |= BoxIconInformation; break;
    case msgbox::Icon::warning: style |= BoxIconExclamation; break;
    case msgbox::Icon::error: style |= BoxIconStop; break;
    case msgbox::Icon::question: style |= BoxIconQuestion; break;
    }
    // The lower layers count the default button from 0, so 1 becomes 0x100, BoxDefaultButton2.
    // Zero or a number out of range adds no bits, which leaves the first button as default.
    if (s.defaultButton > 0 && s.defaultButton < 3)
        style |= static_cast<unsigned>(s.defaultButton) << 8;
    return style;
}

msgbox::Answer answerTo(BoxAnswer a) {
    switch (a) {
    case AnswerOk: return msgbox::Answer::ok;
    case AnswerCancel: return msgbox::Answer::cancel;
    case AnswerAbort: return msgbox::Answer::abort;
    case AnswerRetry: return msgbox::Answer::retry;
    case AnswerIgnore: return msgbox::Answer::ignore;
    case AnswerYes: return msgbox::Answer::yes;
    case AnswerNo: return msgbox::Answer::no;
    }
    return msgbox::Answer::ok;
}

// Linked in with this layer: the lower layers' boxes take this road from the start.
const bool routedAtStart = (routeLowerLayerBoxes(), true);

} // namespace

// The flag is local to the function, so it is ready even when the static initializer above makes
// the first call; later calls leave the handler as it is.
void routeLowerLayerBoxes() {
    static std::once_flag once;
    std::call_once(once, [] {
        msgbox::setHandler([](const std::string &text, const std::string &caption, msgbox::Style style) {
            return answerTo(messageBox(nullptr, text, caption, styleFrom(style)));
        });
    });
}

// BoxYesNo with BoxDefaultButton2 is 0x104: masked and shifted it gives index 1, AnswerNo. With
// BoxDefaultButton3 the index is 2, beyond the two buttons, so AnswerYes is taken.
BoxAnswer defaultAnswer(unsigned style) {
    const auto answers = buttonsOf(style);
    const std::size_t index = (style & BoxDefaultMask) >> 8;
    return index < answers.size() ? answers[index] : answers.front();
}

bool styleOffers(unsigned style, int answer) {
    for (BoxAnswer a : buttonsOf(style))
        if (a == answer)
            return true;
    return false;
}

BoxHook setMessageBoxHook(BoxHook hook) {
    std::lock_guard lock(hookMutex);
    // After the swap the parameter holds the replaced hook, which the caller can later install
    // again.
    std::swap(currentHook, hook);
    return hook;
}

namespace {

// A box nobody sees goes to the log at the weight of its icon.
const char *logPrefix(unsigned style) {
    switch (style & BoxIconMask) {
    case BoxIconStop: return journal::prefix(journal::Priority::error);
    case BoxIconExclamation: return journal::prefix(journal::Priority::warning);
    // Question, information and iconless boxes all log as notices.
    default: return journal::prefix(journal::Priority::notice);
    }
}

// Answers a copy, so a hook replaced meanwhile by another thread stays callable until the box that
// fetched it is done.
BoxHook installedHook() {
    std::lock_guard lock(hookMutex);
    return currentHook;
}

} // namespace

QWidget *noticeBox(QWidget *parent, const std::string &text, const std::string &caption, unsigned style) {
    // Clearing the button bits leaves BoxOk, which is 0: a style of 0x34 reaches the hook as 0x30.
    const BoxRequest request{text, caption, style & ~BoxButtonsMask};
    if (BoxHook hook = installedHook()) {
        // The hook's answer is dropped, since a notice asks nothing.
        hook(request);
        return nullptr;
    }
    if (!hasOperator()) {
        std::fprintf(stderr, "%sorvessa: [%s] %s (no operator)\n", logPrefix(request.style), caption.c_str(),
                     text.c_str());
        return nullptr;
    }
    auto *box = new QMessageBox(qtIcon(request.style), QString::fromStdString(caption), QString::fromStdString(text),
                                QMessageBox::Ok, parent);
    // The box frees itself on closing, so a caller that keeps the returned pointer must not use it
    // after that.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setModal(false);
    box->show();
    return box;
}

BoxAnswer messageBox(QWidget *parent, const std::string &text, const std::string &caption, unsigned style) {
    const BoxRequest request{text, caption, style};
    const BoxHook hook = installedHook();
    if (hook) {
        const BoxAnswer answer = hook(request);
        // Callers thus get only answers their box offers: a hook giving AnswerYes to a plain
        // BoxOkCancel box is logged, and AnswerOk is returned.
        if (styleOffers(style, answer))
            return answer;
        std::fprintf(stderr, "%sorvessa: box hook gave %d, which box \"%s\" does not offer; default taken\n",
                     journal::prefix(journal::Priority::warning), answer, caption.c_str());
        return defaultAnswer(style);
    }
    if (!hasOperator()) {
        // The default is worked out before logging so that the log line also shows which answer
        // the program went on with.
        const BoxAnswer answer = defaultAnswer(style);
        std::fprintf(stderr, "%sorvessa: [%s] %s -> %s (no operator)\n", logPrefix(style), caption.c_str(),
                     text.c_str(), answerName(answer));
        return answer;
    }
    return showModal(parent, request);
}

} // namespace orvessa::ui
