// The configuration programs' own message boxes: buttons and default button by style, sizes
// from the text, the notice of work in progress over a disabled parent, the guarded system
// close, dragging by the client area, and the list variants.
#include "dbshell/dialogs/dialog_work.h"
#include "dbshell/dialogs/list_dialogs.h"
#include "dbshell/dialogs/text_box.h"
#include "platform/ui/list_controls.h"
#include "platform/ui/test_hooks.h"
#include "platform/ui/window.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace orvessa;

namespace {

// An empty slot becomes "-", so a comparison checks where each button stands and not just which
// buttons exist.
QStringList captions(const TMsgDialog &d) {
    QStringList out;
    for (int slot = 0; slot < 3; ++slot)
        out << (d.Slot(slot) ? d.Slot(slot)->text() : QString("-"));
    return out;
}

QStringList lines(const ui::ListBox &list) {
    QStringList out;
    for (int i = 0; i < list.GetCount(); ++i)
        out << list.GetString(i);
    return out;
}

StringList stringList(std::initializer_list<const char *> texts) {
    StringList list;
    for (const char *t : texts)
        list.Add(t);
    return list;
}

} // namespace

TEST(MsgDialog, EachTypeHasItsButtonsInTheirSlotsAndTheStyleNamesTheDefault) {
    // The last hex digit of the style picks the set of buttons, the hundreds digit the slot of the
    // default button, counted from 0. A pair stands in slots 0 and 2 with slot 1 empty, so 0x101
    // points at an empty slot and has no default, while 0x204 points at slot 2, "&No".
    const struct {
        unsigned style;
        QStringList buttons;
        const char *defaultButton; // null: none
    } cases[] = {
        {0x000, {"&OK", "-", "-"}, "&OK"},
        {0x001, {"&OK", "-", "&Cancel"}, "&OK"},
        {0x101, {"&OK", "-", "&Cancel"}, nullptr},
        {0x002, {"&Abort", "&Retry", "&Ignore"}, "&Abort"},
        {0x103, {"&Yes", "&No", "&Cancel"}, "&No"},
        {0x203, {"&Yes", "&No", "&Cancel"}, "&Cancel"},
        {0x204, {"&Yes", "-", "&No"}, "&No"},
        {0x005, {"&Retry", "-", "&Cancel"}, "&Retry"},
    };
    for (const auto &c : cases) {
        TMsgDialog d(nullptr, "Rename the APM?", "APM", c.style);
        d.show();
        const std::string name = "style " + std::to_string(c.style);
        EXPECT_EQ(captions(d), c.buttons) << name;
        // Without a default button there is nothing to compare, and the checks below would read
        // through a null pointer.
        if (!c.defaultButton) {
            EXPECT_EQ(d.DefaultButton(), nullptr) << name;
            continue;
        }
        ASSERT_NE(d.DefaultButton(), nullptr) << name;
        EXPECT_EQ(d.DefaultButton()->text(), c.defaultButton) << name;
        EXPECT_TRUE(d.DefaultButton()->isDefault()) << name;
        EXPECT_EQ(d.focusWidget(), d.DefaultButton()) << name << ": the default button has the focus";
    }
}

TEST(MsgDialog, AModalRunAnswersTheButtonPressed) {
    const struct {
        unsigned style;
        // The id of the button pressed is itself what execute() returns, so the two numbers agree
        // in each row.
        int button, answer;
    } cases[] = {{3, 6, 6}, {3, 7, 7}, {3, ui::IdCancel, ui::IdCancel}, {2, 5, 5}, {0, ui::IdOk, ui::IdOk}};
    for (const auto &c : cases) {
        TMsgDialog d(nullptr, "Reinitialise?", "APM", c.style);
        // Queued before execute(), which does not return until the dialog ends. The driver holds c
        // by reference, which is sound because execute() finishes within the same turn of the
        // loop.
        ui::queueDialogDriver([&](ui::Dialog &dialog) {
            QTest::mouseClick(dialog.control<QPushButton>(c.button), Qt::LeftButton);
        });
        EXPECT_EQ(d.execute(), c.answer) << "style " << c.style << ", button " << c.button;
    }
}

// One line narrower than the widest a text may be: the window as wide as the buttons, the text
// centred above them, 4 margins of room around the text.
TEST(MsgDialog, TheWindowIsSizedToItsTextTitleAndButtons) {
    TMsgDialog d(nullptr, "Done.", "", 1);
    d.show();
    const TTextBox &text = *d.TextBox();
    // A button takes up 2 pixels more than its constant in both directions, and the sums below
    // count with these larger sizes.
    const int m = TMsgDialog::Margin, bw = TMsgDialog::ButtonWidth + 2, bh = TMsgDialog::ButtonHeight + 2;
    EXPECT_EQ(text.LineCount(), 1u);
    // Two buttons and 2 margins make up the row; the other 4 margins are the room beside it.
    EXPECT_EQ(d.width(), 2 * bw + 2 * m + 4 * m);
    EXPECT_EQ(d.height(), text.AttrHeight() + 4 * m + bh + m);
    EXPECT_EQ(d.minimumSize(), d.size());
    EXPECT_NEAR(text.geometry().center().x(), d.width() / 2, 1);
    const int rowTop = d.height() - (m + bh);
    // The row is centred: the window is 2 * bw + 6 * m wide and the row 2 * bw + 2 * m, so 2
    // margins remain on the left and 2 on the right.
    EXPECT_EQ(d.Slot(0)->geometry().topLeft(), QPoint((d.width() - (2 * bw + 2 * m)) / 2, rowTop));
    // QRect::right() is the last pixel inside the rectangle, so 1 is added to get the edge.
    EXPECT_EQ(d.Slot(2)->geometry().right() + 1, (d.width() - (2 * bw + 2 * m)) / 2 + 2 * bw + 2 * m);

    // A long text wraps at 451 pixels and sets the width.
    std::string longText;
    for (int i = 0; i < 60; ++i)
        longText += "word ";
    TMsgDialog wide(nullptr, longText, "", 0);
    wide.show();
    EXPECT_GT(wide.TextBox()->LineCount(), 1u);
    // The widest text is 45 margins less the 4 around it, 41 in all. With a margin of 11 that is
    // the 451 pixels expected below, and the window comes to 495.
    EXPECT_EQ(wide.TextBox()->AttrWidth(), 45 * m - 4 * m);
    EXPECT_EQ(wide.width(), 451 + 4 * m);
}

TEST(MsgDialog, ANoticeOfWorkDisablesItsParentUntilItGoes) {
    ui::Window parent;
    parent.resize(300, 200);
    parent.show();
    // Each message is recorded as the sum of its parameters plus 1, so one with zero parameters
    // leaves exactly 1 and a second message would lengthen the list.
    std::vector<std::uint64_t> heard;
    parent.respondMessage(TModeDialog::MsgModeDialogGone, [&](std::uint64_t w, std::int64_t l) {
        heard.push_back(w + static_cast<std::uint64_t>(l) + 1);
        return 0;
    });
    // Held by pointer so that the test can destroy the notice in the middle and watch the parent
    // come back.
    auto notice = std::make_unique<TMsgDialog>(&parent, "Renaming APM...", "Updating Data...", 8, "MSGDIALOG");
    // Style 8 was passed without a modality, yet the dialog reports itself modeless. It also
    // counts as working before its window is created, so IsDialogWorking can be asked at this
    // point.
    EXPECT_EQ(notice->Style() & TMsgDialog::ModalityMask, TMsgDialog::Modeless);
    EXPECT_TRUE(notice->IsModeless());
    EXPECT_TRUE(notice->IsWorking());
    EXPECT_TRUE(IsDialogWorking(notice.get())) << "the shell's log-off closing waits for it";
    notice->create();
    EXPECT_EQ(notice->ButtonCount(), 0);
    EXPECT_EQ(notice->cursor().shape(), Qt::WaitCursor);
    EXPECT_FALSE(parent.isEnabled());
    EXPECT_TRUE(notice->isEnabled()) << "the notice itself can still be moved and closed";
    const TTextBox &text = *notice->TextBox();
    // With no row of buttons the height is the text and 6 margins: 4 around the text as in the
    // other boxes, 2 in place of the row.
    EXPECT_EQ(notice->height(), text.AttrHeight() + 4 * TMsgDialog::Margin + 2 * TMsgDialog::Margin);
    EXPECT_NEAR(text.geometry().center().y(), notice->height() / 2, 1);

    // Runs the event loop, so that a message posted too early would arrive and be seen. The parent
    // must hear nothing while the notice is up.
    QTest::qWait(10);
    EXPECT_TRUE(heard.empty());
    notice.reset();
    // The parent is enabled as soon as the notice is destroyed; its message is looked for only
    // after the event loop has run again.
    EXPECT_TRUE(parent.isEnabled());
    QTest::qWait(10);
    EXPECT_EQ(heard, std::vector<std::uint64_t>{1}) << "WM_USER+1111 with zero parameters";

    // Ended by its work, the same.
    TMsgDialog ended(&parent, "Renaming Network...", "Updating Data...", 8 | 0x1000);
    ended.create();
    // Ending the work closes the notice with the cancel code and enables the parent at once,
    // although the dialog object still exists.
    ended.EndWork();
    EXPECT_FALSE(ended.IsWorking());
    EXPECT_EQ(ended.closeCode(), ui::IdCancel);
    EXPECT_TRUE(parent.isEnabled());
}

TEST(MsgDialog, TheSystemCloseAsksFirst) {
    TMsgDialog d(nullptr, "Renaming APM...", "Updating Data...", 8);
    d.create();
    ui::BoxRecorder boxes;
    // The answers are used up in order: No for the first close, Yes for the second.
    boxes.answers = {ui::AnswerNo, ui::AnswerYes};
    d.EvSysCommand(TModeDialog::SysCommandClose);
    EXPECT_TRUE(d.isVisible()) << "No keeps it";
    d.EvSysCommand(0xF020); // minimise: not asked
    // Still the one box from the first close, so the minimise command passed through the same
    // handler without a question.
    EXPECT_EQ(boxes.boxes.size(), 1u);
    d.EvSysCommand(TModeDialog::SysCommandClose);
    EXPECT_FALSE(d.isVisible()) << "Yes closes it";
    EXPECT_EQ(d.closeCode(), ui::IdCancel);
    ASSERT_EQ(boxes.boxes.size(), 2u);
    EXPECT_EQ(boxes.boxes[0].text, "Do you want to close?\nNote : This could be dangerous!");
    EXPECT_EQ(boxes.boxes[0].caption, "Close ?");
    // The second button, No, is the default, so Enter pressed without reading keeps the work
    // going.
    EXPECT_EQ(boxes.boxes[0].style, ui::BoxYesNo | ui::BoxIconStop | ui::BoxDefaultButton2);
}

TEST(MsgDialog, DraggingTheClientAreaMovesTheWindow) {
    TMsgDialog d(nullptr, "Renaming APM...", "Updating Data...", 0);
    d.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
    d.move(100, 100);
    // Read back instead of taking 100, 100 for granted, since a window manager may place the
    // window elsewhere.
    const QPoint start = d.pos();
    const QPoint grip(5, 5);
    QTest::mousePress(&d, Qt::LeftButton, {}, grip);
    EXPECT_TRUE(d.IsDragging());
    // The points are relative to the window, which stays where it is during the drag, so each move
    // is measured from the same origin and the second replaces the first instead of adding to it.
    QTest::mouseMove(&d, grip + QPoint(30, 20));
    EXPECT_EQ(d.pos(), start) << "only the outline moves meanwhile";
    QTest::mouseMove(&d, grip + QPoint(40, -10));
    // The release point is not used for the new position: the window goes to the last move, 40
    // right and 10 up, and not to -5000.
    QTest::mouseRelease(&d, Qt::LeftButton, {}, QPoint(-5000, -5000));
    EXPECT_FALSE(d.IsDragging()) << "a release anywhere ends the drag";
    EXPECT_EQ(d.pos(), start + QPoint(40, -10));
}

TEST(ListDialogs, AMessageListKeepsItsOrderTheOthersSort) {
    // Given out of order, so that a kept order and a sorted one cannot look the same.
    StringList message = stringList({"C", "A", "B"});
    TMessageListDialog messages(nullptr, &message, "Points not loaded:", "Points", 0);
    messages.show();
    EXPECT_EQ(lines(*messages.List()), QStringList({"C", "A", "B"}));
    EXPECT_EQ(messages.List()->GetSelIndex(), 0);
    EXPECT_EQ(messages.Slot(0)->text(), "&OK");
    EXPECT_GT(messages.maximumWidth(), messages.width()) << "a sizing border";

    StringList shown = stringList({"C", "A", "B"}), chosen = stringList({"old"});
    // The first list is what the dialog offers, the second receives the choice. It starts with
    // "old" to show that OK replaces its contents and does not add to them.
    TSelectListDialog select(nullptr, {&shown, &chosen}, "Pick a door:", "Doors", 1);
    ui::queueDialogDriver([](ui::Dialog &d) {
        auto *list = d.control<ui::ListBox>(TListDialog::ListId);
        EXPECT_EQ(lines(*list), QStringList({"A", "B", "C"}));
        // Index 1 counts in the sorted list, so it means "B"; in the order given it would have
        // been "A".
        list->SetSelIndex(1);
        QTest::mouseClick(d.control<QPushButton>(ui::IdOk), Qt::LeftButton);
    });
    EXPECT_EQ(select.execute(), ui::IdOk);
    ASSERT_EQ(chosen.GetItemsInContainer(), 1u);
    EXPECT_STREQ(chosen.begin()->Text(), "B");
}

TEST(ListDialogs, AnErrorListShowsTheReasonOfTheSelectedLine) {
    StringPairList errors;
    errors.Add(StringPair("Front Door", "No reader address"));
    errors.Add(StringPair("Back Door", "Its APM is not loaded"));
    TErrorListDialog d(nullptr, &errors, "These doors were not saved:", "Doors", 1);
    d.show();
    // A line is the two texts of the pair joined by a tab. The pairs are sorted, so "Back Door",
    // added second, comes first.
    EXPECT_EQ(lines(*d.List()), QStringList({"Back Door\tIts APM is not loaded", "Front Door\tNo reader address"}));
    EXPECT_EQ(d.Slot(0)->text(), "&Save Valid");
    // The field for the reason stays empty until a line is clicked.
    EXPECT_EQ(d.Detail()->text(), "");
    EXPECT_EQ(d.List()->width(), TListDialog::ListWidth);
    EXPECT_EQ(d.Detail()->width(), TListDialog::ListWidth - 4);
    // From top to bottom: text, list, reason, buttons. Each must end above the start of the next,
    // so none overlap.
    EXPECT_LT(d.TextBox()->geometry().bottom(), d.List()->geometry().top());
    EXPECT_LT(d.List()->geometry().bottom(), d.Detail()->geometry().top());
    EXPECT_LT(d.Detail()->geometry().bottom(), d.Slot(0)->geometry().top());

    // Row 1 after sorting is "Front Door". The click goes to the viewport because a Qt item view
    // takes its mouse events there, and visualRect() gives viewport coordinates.
    QTest::mouseClick(d.List()->viewport(), Qt::LeftButton, {}, d.List()->visualRect(d.List()->model()->index(1, 0)).center());
    EXPECT_EQ(d.Detail()->text(), "No reader address");

    // The same pairs in the query variant: a single OK button in place of "&Save Valid".
    TQueryListDialog query(nullptr, &errors, "Where used:", "Response");
    query.show();
    EXPECT_EQ(query.Slot(0)->text(), "&OK");
    EXPECT_EQ(query.ButtonCount(), 1);
}

// Every kind of box, with a short text, a wrapped one, one of several lines and a title wider
// than its text: the text box shows its whole text inside the frame, the buttons lie in the window.
TEST(MsgDialog, EachKindShowsItsWholeTextInsideItsFrame) {
    std::string wrapped;
    for (int i = 0; i < 40; ++i)
        wrapped += "Renaming ";
    const struct {
        const char *name;
        std::string text, title;
    } texts[] = {{"short", "Renaming APM...", "Updating Data..."},
                 {"wrapped", wrapped, "Updating Data..."},
                 {"lines", "Renaming APM...\nPlease wait.\nThe doors follow.", "Updating"},
                 {"wide title", "Done.", "A caption far wider than the text it stands over"}};
    const int m = TMsgDialog::Margin;
    for (const unsigned type : {0u, 1u, 2u, 3u, 4u, 5u, TMsgDialog::NoticeType})
        for (const auto &t : texts) {
            SCOPED_TRACE(std::string(t.name) + ", type " + std::to_string(type));
            TMsgDialog d(nullptr, t.text, t.title, type);
            d.show();
            QApplication::processEvents();
            const TTextBox &box = *d.TextBox();
            // Where there are buttons, the text may reach down only to the top of their row; a
            // notice has none, so its whole height counts.
            const int rowTop = d.ButtonCount() > 0 ? d.height() - (m + TMsgDialog::ButtonHeight + 2) : d.height();
            // Drawn in by one margin on each side, the least distance the text box must keep from
            // the edges and the button row.
            const QRect inside = QRect(0, 0, d.width(), rowTop).adjusted(m, m, -m, -m);
            EXPECT_TRUE(inside.contains(box.geometry())) << "text box " << box.geometry().x() << ","
                                                         << box.geometry().y() << " " << box.width() << "x"
                                                         << box.height() << " in " << d.width() << "x" << d.height();
            // Asks the font itself how much room the text needs when wrapped at the width of the
            // box. The height of 10000 is only a bound large enough not to limit the answer.
            const QRect needed = box.fontMetrics().boundingRect(QRect(0, 0, box.width(), 10000),
                                                                Qt::TextWordWrap, box.text());
            EXPECT_LE(needed.width(), box.width());
            EXPECT_LE(needed.height(), box.height());
            for (int slot = 0; slot < 3; ++slot) {
                // A type with fewer than three buttons leaves slots null.
                if (!d.Slot(slot))
                    continue;
                EXPECT_TRUE(d.rect().contains(d.Slot(slot)->geometry())) << "slot " << slot;
            }
        }
}

namespace {

std::string repeated(const char *word, int times) {
    std::string out;
    for (int i = 0; i < times; ++i)
        out += word;
    return out;
}

// The frame inside the window, the window on the screen, the text box inside the frame and
// large enough for its whole text as the box draws it.
void expectWholeTextShown(const TMsgDialog &d) {
    const TTextBox &box = *d.TextBox();
    const QRect frame = d.FrameRect();
    // Writes a rectangle as "x,y WxH" for the failure messages, so a failed check shows both
    // rectangles it compared.
    auto text = [](const QRect &r) {
        return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) + "x" +
               std::to_string(r.height());
    };
    EXPECT_TRUE(d.rect().contains(frame)) << "frame " << text(frame) << " in window " << text(d.rect());
    const QRect screen = d.screen()->availableGeometry();
    EXPECT_TRUE(screen.contains(d.frameGeometry())) << "window " << text(d.frameGeometry()) << " on screen " << text(screen);
    EXPECT_TRUE(frame.contains(box.geometry())) << "text box " << text(box.geometry()) << " in frame " << text(frame);
    // The height is checked in two ways: by what the box says it needs at its present width, and
    // below by the font's own measure of the wrapped text.
    EXPECT_LE(box.heightForWidth(box.width()), box.height()) << "text box " << text(box.geometry());
    const QRect needed = box.fontMetrics().boundingRect(QRect(0, 0, box.width(), 100000), Qt::TextWordWrap, box.text());
    EXPECT_LE(needed.width(), box.width()) << "text box " << text(box.geometry());
    EXPECT_LE(needed.height(), box.height()) << "text box " << text(box.geometry());
}

} // namespace

// Texts the measuring alone gets wrong: a line feed with a line longer than the widest box, a
// word too long to wrap, and a text taller than the screen at the widest box.
TEST(MsgDialog, EachKindShowsTheWholeOfALongTextWithinTheScreen) {
    // Sixty words of 9 characters make 540 and 360 make 3240, both well past the 254 characters
    // that FitToText measures. The long word has 50 letters without a space, so wrapping between
    // words cannot make it narrower.
    const struct {
        const char *name;
        std::string text;
    } texts[] = {{"short", "Renaming APM..."},
                 {"long", repeated("Renaming ", 60)},
                 {"long line after a line feed", "Renaming APM...\n" + repeated("Renaming ", 60)},
                 {"long word", "Cannot open /" + std::string(50, 'W')},
                 {"taller than the screen", repeated("Renaming ", 360)}};
    for (const unsigned type : {0u, 1u, 2u, 3u, 4u, 5u, TMsgDialog::NoticeType})
        for (const auto &t : texts) {
            SCOPED_TRACE(std::string(t.name) + ", type " + std::to_string(type));
            TMsgDialog d(nullptr, t.text, "Updating Data...", type);
            d.create();
            QApplication::processEvents();
            expectWholeTextShown(d);
            // Only the notice goes without buttons; each of the types 0 to 5 must have at least
            // one.
            EXPECT_EQ(d.ButtonCount() > 0, type != TMsgDialog::NoticeType);
        }
}

// A notice whose text is changed while it is shown grows to hold the new text.
TEST(MsgDialog, ANoticeGrowsToHoldTheTextItIsGiven) {
    TMsgDialog d(nullptr, "Renaming Access Group...", "Please Wait...", TMsgDialog::NoticeType);
    d.create();
    QApplication::processEvents();
    // Taken after the events have run, so the growth is measured from the finished layout of the
    // first text.
    const QSize before = d.size();
    // Two line feeds make three lines, and the last is much the longest, so the window has to cope
    // with breaks and a long line together.
    d.SetText("Verifying Card Removals for \nAccess Point 12 of 340\nCard Groups and the cards of every one of "
              "them, one after the other");
    QApplication::processEvents();
    expectWholeTextShown(d);
    EXPECT_GT(d.height(), before.height());
    // The window may stay larger than the short text needs, but must not become narrower than it
    // was at first.
    d.SetText("Done.");
    QApplication::processEvents();
    expectWholeTextShown(d);
    EXPECT_GE(d.width(), before.width()) << "a shorter text leaves the window as it is";
}
