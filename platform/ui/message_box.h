#pragma once
// Message boxes with the Windows set of button groups, icons, default buttons and answers.
// Every box of the suite goes through messageBox(): with an operator at the screen it is a
// real modal box; with a test hook installed the hook answers it; in a program without an
// operator (server mode, headless runs) it is logged and takes its default answer, so no
// program ever blocks on a box nobody can see.
#include <functional>
#include <string>

class QWidget;

namespace orvessa::ui {

// Style bits, combined with |. The numeric values are those the suite's code was written
// against, so a style read from a table or a setting keeps its meaning.
enum BoxStyle : unsigned {
    BoxOk = 0x0,
    BoxOkCancel = 0x1,
    BoxAbortRetryIgnore = 0x2,
    BoxYesNoCancel = 0x3,
    BoxYesNo = 0x4,
    BoxRetryCancel = 0x5,
    BoxButtonsMask = 0xF,

    BoxIconStop = 0x10,
    BoxIconQuestion = 0x20,
    BoxIconExclamation = 0x30,
    BoxIconInformation = 0x40,
    BoxIconMask = 0xF0,

    BoxDefaultButton1 = 0x000,
    BoxDefaultButton2 = 0x100,
    BoxDefaultButton3 = 0x200,
    BoxDefaultMask = 0xF00,
};

// Answers, with the numbers the callers compare against.
enum BoxAnswer : int {
    AnswerOk = 1,
    AnswerCancel = 2,
    AnswerAbort = 3,
    AnswerRetry = 4,
    AnswerIgnore = 5,
    AnswerYes = 6,
    AnswerNo = 7,
};

// The answer the box's default button gives (the first button unless the style names
// another; a default beyond the last button falls back to the first).
BoxAnswer defaultAnswer(unsigned style);
// True when the answer is one of the buttons the style shows.
bool styleOffers(unsigned style, int answer);

// Shows a box and returns the answer.
BoxAnswer messageBox(QWidget *parent, const std::string &text, const std::string &caption, unsigned style = BoxOk);

// A box that asks nothing and must not stop its caller (a server's timer tick): the hook
// sees it like any box; without an operator it is logged; with one it is shown modeless, so
// no nested event loop runs inside the caller. Answers the box shown to the operator (it
// deletes itself when closed), or nullptr when the hook took it or it was logged.
QWidget *noticeBox(QWidget *parent, const std::string &text, const std::string &caption, unsigned style = BoxOk);

// What a hook sees of a box.
struct BoxRequest {
    std::string text;
    std::string caption;
    unsigned style = BoxOk;
};

// A hook answers every box while it is installed (tests). Installing returns the hook it
// replaced so hooks nest; an empty function removes the hook.
using BoxHook = std::function<BoxAnswer(const BoxRequest &)>;
BoxHook setMessageBoxHook(BoxHook hook);

// Makes the plain message function of the lower layers (platform/msgbox) show its boxes
// through messageBox(), so every box of a program meets the same hook and the same
// no-operator rule. Done when this layer is linked in and by the Application; idempotent.
void routeLowerLayerBoxes();

} // namespace orvessa::ui
