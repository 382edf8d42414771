/*
 * Checks which answer a message box gives when a test hook or nobody at all stands in for the
 * operator. A BoxRecorder catches boxes for as long as it lives, hands out its queued answers in
 * order and keeps what each box showed; with the queue empty, or an answer the box has no button
 * for, the default button decides. Without a recorder the tests rely on running offscreen, where
 * that same default is returned at once. Boxes raised through the lower msgbox layer reach the
 * same hook once routing is set up.
 */
#include "platform/msgbox/msgbox.h"
#include "platform/ui/message_box.h"
#include "platform/ui/operator_presence.h"
#include "platform/ui/test_hooks.h"

#include <gtest/gtest.h>

using namespace orvessa::ui;

// A default button past the last one falls back to the first, not to the nearest: YESNO with
// button 3 gives Yes, where clamping would give No.
TEST(MessageBox, DefaultAnswerFollowsButtonsAndDefaultButton) {
    struct Case {
        const char *name;
        unsigned style;
        BoxAnswer expected;
    } cases[] = {
        {"OK", BoxOk, AnswerOk},
        {"OKCANCEL", BoxOkCancel, AnswerOk},
        {"OKCANCEL def2", BoxOkCancel | BoxDefaultButton2, AnswerCancel},
        {"YESNO", BoxYesNo | BoxIconQuestion, AnswerYes},
        {"YESNO def2", BoxYesNo | BoxDefaultButton2, AnswerNo},
        {"YESNOCANCEL def3", BoxYesNoCancel | BoxDefaultButton3, AnswerCancel},
        {"ABORTRETRYIGNORE def2", BoxAbortRetryIgnore | BoxDefaultButton2, AnswerRetry},
        {"RETRYCANCEL", BoxRetryCancel | BoxIconStop, AnswerRetry},
        {"OK def3 beyond last button", BoxOk | BoxDefaultButton3, AnswerOk},
        {"YESNO def3 beyond last button", BoxYesNo | BoxDefaultButton3, AnswerYes},
    };
    for (const Case &c : cases)
        EXPECT_EQ(defaultAnswer(c.style), c.expected) << c.name;
}

TEST(MessageBox, HookAnswersAndRecordsTextAndCaption) {
    BoxRecorder boxes;
    boxes.answers = {AnswerNo};
    // Yes is the default here, so getting No proves that the queued answer was used.
    EXPECT_EQ(messageBox(nullptr, "Delete the door?", "Hardware Setup", BoxYesNo | BoxIconQuestion), AnswerNo);
    EXPECT_EQ(messageBox(nullptr, "Saved.", "Hardware Setup"), AnswerOk); // queue empty: default
    ASSERT_EQ(boxes.boxes.size(), 2u);
    EXPECT_EQ(boxes.boxes[0].text, "Delete the door?");
    EXPECT_EQ(boxes.boxes[0].caption, "Hardware Setup");
    EXPECT_EQ(boxes.boxes[0].style, BoxYesNo | BoxIconQuestion);
}

TEST(MessageBox, HookAnswerTheBoxDoesNotOfferGivesTheDefault) {
    BoxRecorder boxes;
    boxes.answers = {AnswerYes};
    // Yes is not among OK and Cancel. The result is Cancel, the marked default, and not simply the
    // first button.
    EXPECT_EQ(messageBox(nullptr, "t", "c", BoxOkCancel | BoxDefaultButton2), AnswerCancel);
}

TEST(MessageBox, HooksNestAndRestore) {
    BoxRecorder outer;
    {
        // The block ends the inner recorder's life before the next box, which must then land in
        // the outer one.
        BoxRecorder inner;
        messageBox(nullptr, "inner", "c");
        EXPECT_EQ(inner.boxes.size(), 1u);
    }
    messageBox(nullptr, "outer", "c");
    ASSERT_EQ(outer.boxes.size(), 1u);
    EXPECT_EQ(outer.boxes[0].text, "outer");
}

TEST(MessageBox, WithoutOperatorTheDefaultIsTakenAtOnce) {
    // The test runs offscreen: nobody could answer a real box.
    EXPECT_FALSE(hasOperator());
    EXPECT_EQ(messageBox(nullptr, "Stop the server?", "IOServer", BoxYesNo | BoxDefaultButton2), AnswerNo);
}

TEST(MessageBox, NoticesMeetTheHookAsOkBoxesAndPassWithoutAnOperator) {
    {
        BoxRecorder boxes;
        boxes.answers = {AnswerNo};
        // The Yes/No buttons asked for are replaced by a lone OK, while the icon is kept.
        noticeBox(nullptr, "Input Point X @A Not Found. Run Convert.", "APM Initialization Error",
                  BoxYesNo | BoxIconExclamation);
        ASSERT_EQ(boxes.boxes.size(), 1u);
        EXPECT_EQ(boxes.boxes[0].caption, "APM Initialization Error");
        EXPECT_EQ(boxes.boxes[0].style, BoxOk | BoxIconExclamation) << "a notice asks nothing";
    }
    noticeBox(nullptr, "logged", "c"); // offscreen: logged, and nothing waits
}

TEST(MessageBox, LowerLayerBoxesMeetTheSameHook) {
    // Must come before showMessage, which otherwise has no shown link to the recorder's hook.
    routeLowerLayerBoxes();
    BoxRecorder boxes;
    boxes.answers = {AnswerNo};
    // The lower layer counts its default button from 0, so 2 here becomes BoxDefaultButton3 in the
    // recorded style, and 1 in the last call means Cancel.
    const auto answer = orvessa::msgbox::showMessage(
        "Replace the table?", "Table Error",
        {orvessa::msgbox::Buttons::yesNoCancel, orvessa::msgbox::Icon::question, 2});
    EXPECT_EQ(answer, orvessa::msgbox::Answer::no);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].caption, "Table Error");
    EXPECT_EQ(boxes.boxes[0].style, BoxYesNoCancel | BoxIconQuestion | BoxDefaultButton3);
    // Unanswered, the default button of the lower layer's style holds.
    EXPECT_EQ(orvessa::msgbox::showMessage("t", "c", {orvessa::msgbox::Buttons::okCancel, {}, 1}),
              orvessa::msgbox::Answer::cancel);
}
