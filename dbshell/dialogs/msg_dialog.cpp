/*
 * Builds a message box at run time: the style's low bits choose the buttons, the text is measured,
 * and the window is sized, laid out and centred from those figures. setupWindow runs the steps in
 * a fixed order because each reads what earlier ones left: slots_, then the margins and overheads,
 * then textSize_ and windowRect_, then the control positions. SetText repeats the later steps when
 * the text changes in a dialog already sized. windowRect_ counts the frame and caption, whereas
 * LayOut and the painting work in client coordinates. Dragging moves an outline, and the window
 * follows on release.
 */
#include "dbshell/dialogs/msg_dialog.h"

#include "custlib/drawing_tools.h"
#include "dbshell/dialogs/text_box.h"
#include "platform/ui/dialog_layout.h"

#include <QApplication>
#include <QLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRubberBand>
#include <QScreen>
#include <algorithm>
#include <cstdio>
#include <cstring>

namespace orvessa {

namespace {

constexpr int MaximumTextWidthInMargins = 45;

struct ButtonKind {
    int id;
    const char *caption;
};
// Ordered by id without gaps, since CreateButtons finds an entry as Kinds[id - 1]: Yes, id 6, is
// at index 5.
constexpr ButtonKind Kinds[7] = {{ui::IdOk, "&OK"},     {ui::IdCancel, "&Cancel"}, {3, "&Abort"}, {4, "&Retry"},
                                 {5, "&Ignore"},        {6, "&Yes"},               {7, "&No"}};

// The buttons of each type in the slots first, second, third (0: none).
std::array<int, 3> slotIds(unsigned type) {
    // Two-button types leave the middle slot empty, so their second button takes the third slot,
    // which LayOut aligns with the right end of the row. A type not listed, such as the notice's
    // 8, gets no buttons.
    switch (type) {
    case 0: return {ui::IdOk, 0, 0};
    case 1: return {ui::IdOk, 0, ui::IdCancel};
    case 2: return {3, 4, 5};
    case 3: return {6, 7, ui::IdCancel};
    case 4: return {6, 0, 7};
    case 5: return {4, 0, ui::IdCancel};
    default: return {0, 0, 0};
    }
}

// The message dialogs' template: empty, every control is made at run time.
ui::DialogResource resourceNamed(const char *name) {
    // An unknown or null name is only reported; the caller gets the same empty template either
    // way.
    if (!name || std::strcmp(name, TMsgDialog::ResourceName) != 0)
        std::fprintf(stderr, "orvessa: dialog resource \"%s\" is not registered\n", name ? name : "");
    return {0, {}, {}};
}

unsigned noticeStyle(unsigned style) {
    // A notice loses whatever modality the caller asked for and keeps its other bits: 0x1008
    // becomes 0x3008.
    if ((style & TMsgDialog::TypeMask) == TMsgDialog::NoticeType)
        style = (style & ~TMsgDialog::ModalityMask) | TMsgDialog::Modeless;
    return style;
}

} // namespace

TMsgDialog::TMsgDialog(QWidget *parent, const std::string &text, const std::string &title, unsigned style,
                       const char *resource)
    : TModeDialog(parent, resourceNamed(resource), title), style_(noticeStyle(style)), initialText_(text) {
    delete layout(); // every control is placed by the dialog itself
    // Clears any size limits left by the base constructor; ApplySize sets the real ones once the
    // text is measured.
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    if ((style_ & ModalityMask) == Modeless)
        SetModeless();
    working_ = Type() == NoticeType;
    if (working_)
        setCursor(Qt::WaitCursor);
    text_ = new TTextBox(this, TextBoxId, text, 0, 0, TextBoxWidth, TextBoxHeight, 0);
    text_->setWordWrap(true);
    adoptControl(TextBoxId, text_);
    // Each of these ids closes the dialog with its own number as the answer. They are wired before
    // any button exists; CreateButtons later makes just those the type needs.
    for (int id = 3; id <= 7; ++id)
        respond(id, ui::Notify::Clicked, [this, id] { closeWindow(id); });
}

// The outline is created without a parent, so Qt's parent-child cleanup does not reach it. It is
// still null if no drag took place.
TMsgDialog::~TMsgDialog() { delete outline_; }

void TMsgDialog::SetText(const std::string &text, int controlId) {
    auto *label = control<QLabel>(controlId);
    if (!label)
        return;
    label->setText(QString::fromStdString(text));
    if (label != text_ || windowRect_.isEmpty())
        return; // not yet sized: the set-up measures the text
    // A notice's text changes while it shows: grow to hold the new text, never shrink.
    const QRect shown = windowRect_;
    ComputeSize();
    // Both rectangles start at (0, 0), so the union takes the larger width and the larger height:
    // 300 by 120 shown and 260 by 150 computed give 300 by 150.
    windowRect_ = windowRect_.united(shown);
    ApplySize();
    // A window that did not grow stays where the user may have dragged it.
    if (windowRect_ != shown)
        CentreOnScreen();
}

// Centred in the screen's free area (without its panels), so a window as large as that area
// lies wholly on it.
void TMsgDialog::CentreOnScreen() {
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect available = screen->availableGeometry();
        // Both windowRect_ and the position given to move() include the frame. In a free area of
        // 1920 by 1040 at (0, 0), a window of 300 by 200 goes to (810, 420).
        move(available.topLeft() + QPoint((available.width() - windowRect_.width()) / 2,
                                          (available.height() - windowRect_.height()) / 2));
    }
}

int TMsgDialog::ButtonCount() const {
    return static_cast<int>(std::count_if(slots_.begin(), slots_.end(), [](QPushButton *b) { return b != nullptr; }));
}

void TMsgDialog::setupWindow() {
    // The buttons come first because SetupWindow gives them their font and ComputeSize counts
    // them.
    CreateButtons();
    SetupWindow();
    ComputeSize();
    ApplySize();
    CentreOnScreen();
    if (default_) {
        default_->setDefault(true);
        default_->setFocus();
    }
}

void TMsgDialog::CreateButtons() {
    const std::array<int, 3> ids = slotIds(Type());
    for (std::size_t slot = 0; slot < ids.size(); ++slot) {
        if (ids[slot] == 0)
            continue;
        const ButtonKind &kind = Kinds[ids[slot] - 1];
        auto *button = static_cast<QPushButton *>(addControl({kind.id, ui::ControlKind::PushButton, kind.caption}));
        // An auto-default button would become the default on taking the focus, displacing the one
        // the style chose.
        button->setAutoDefault(false);
        button->setFixedSize(ButtonWidth, ButtonHeight);
        button->show(); // made while the dialog may already be showing
        buttons_[static_cast<std::size_t>(kind.id - 1)] = button;
        slots_[slot] = button;
    }
    if (slots_[0]) {
        // The row is reckoned with two pixels more than the button each way: 110 by 30 for a
        // button of 108 by 28.
        buttonWidth_ = slots_[0]->width() + 2;
        buttonHeight_ = slots_[0]->height() + 2;
    }
    // The bits number slots, not buttons: 0x203 makes Cancel the default of Yes, No, Cancel. An
    // empty slot or a number above 2 leaves default_ null, and setupWindow then sets no default.
    const unsigned defaultSlot = (style_ & DefaultMask) >> 8;
    default_ = defaultSlot < slots_.size() ? slots_[defaultSlot] : nullptr;
}

void TMsgDialog::SetupWindow() {
    TModeDialog::setupWindow();
    // The text box measures with the font set on it, so the font and the maximum width must be in
    // place before ComputeSize.
    text_->setFont(font());
    for (QPushButton *button : buttons_)
        if (button)
            button->setFont(font());
    margin_ = Margin;
    // With a margin of 11 and the initial metrics, the overheads come to 69 down and 50 across.
    verticalOverhead_ = 2 * metrics_.frameWidth + metrics_.caption + 4 * margin_;
    horizontalOverhead_ = 2 * metrics_.frameHeight + 4 * margin_;
    maximumTextWidth_ = MaximumTextWidthInMargins * margin_ - 4 * margin_;
    text_->SetMaximumWidth(maximumTextWidth_);
    titleWidth_ = QFontMetrics(QApplication::font()).horizontalAdvance(windowTitle());
}

void TMsgDialog::ComputeSize() {
    FitTextBox();
    const int buttons = ButtonCount();
    const int row = buttons > 0 ? buttons * buttonWidth_ + 2 * margin_ * (buttons - 1) : 0;
    // A text of 200 by 18 with one OK button and a title of 80 gives a width of max(200, 110, 80)
    // + 50 = 250 and a height of 18 + 69 + 41 = 128.
    const int width = std::max({textSize_.width(), row, titleWidth_}) + horizontalOverhead_;
    int height = textSize_.height() + verticalOverhead_;
    if (buttons > 0)
        height += buttonHeight_ + margin_;
    else if (Type() == NoticeType && text_->LineCount() <= 1)
        height += 2 * margin_;
    windowRect_ = QRect(0, 0, width, height);
}

QSize TMsgDialog::TextRoom() const {
    const QScreen *screen = QGuiApplication::primaryScreen();
    // Without a screen the room is made so large that it hardly limits the text.
    const QRect available = screen ? screen->availableGeometry() : QRect(0, 0, 1 << 16, 1 << 16);
    int height = available.height() - verticalOverhead_;
    if (ButtonCount() > 0)
        height -= buttonHeight_ + margin_;
    return {std::max(available.width() - horizontalOverhead_, 1), std::max(height, 1)};
}

// The measuring counts characters, not how the box breaks its lines: a line after a line feed
// can be wider than the widest box, a word too long for the width does not break, and words
// wrap short of the width. The box is made as large as its drawn text, within the screen.
void TMsgDialog::FitTextBox() {
    text_->FitToText();
    const QSize room = TextRoom();
    const QFontMetrics metrics(text_->font());
    // Measures the whole text as word-wrapped at the given width, in a rectangle tall enough not
    // to limit the result.
    auto drawn = [&](int width) {
        return metrics.boundingRect(QRect(0, 0, width, 1 << 20), Qt::TextWordWrap, text_->text()).size();
    };
    const int widest = maximumTextWidth_ > 0 ? std::min(maximumTextWidth_, room.width()) : room.width();
    int width = std::min(text_->AttrWidth(), std::max(widest, 1));
    QSize needed = drawn(width);
    // A new width moves the line breaks, so the text is measured again: a word of 600 pixels
    // widens a 451-pixel box to 600, if the room allows, and the rest then wraps at 600.
    if (needed.width() > width) // an unbreakable word
        needed = drawn(width = std::min(needed.width(), room.width()));
    if (needed.height() + 2 > room.height() && width < room.width()) // taller than the screen: use its width
        needed = drawn(width = room.width());
    // The tallest of the three estimates is taken, with the same two spare pixels FitToText adds;
    // the screen's room still caps it below.
    const int height = std::max(text_->AttrHeight(), std::max(needed.height(), text_->heightForWidth(width)) + 2);
    textSize_ = QSize(width, std::min(height, room.height()));
}

void TMsgDialog::ApplySize() {
    // Qt holds resize() within these limits, so they move first. Unless sizable_ is set, minimum
    // and maximum are equal and the user cannot resize the window.
    setMinimumSize(ClientSize());
    if (!sizable_)
        setMaximumSize(ClientSize());
    resize(ClientSize());
    // Called directly because a resize to the current size sends no resize event, though the text
    // box may have changed.
    LayOut();
}

// The computed size counts the frame and caption; Qt sizes the client area.
QSize TMsgDialog::ClientSize() const {
    return {windowRect_.width() - 2 * metrics_.frameHeight,
            windowRect_.height() - 2 * metrics_.frameWidth - metrics_.caption};
}

int TMsgDialog::ButtonRowTop() const {
    return ButtonCount() > 0 ? height() - (margin_ + buttonHeight_) : height();
}

void TMsgDialog::LayOut() {
    const int buttons = ButtonCount();
    const int row = buttons > 0 ? buttons * buttonWidth_ + 2 * margin_ * (buttons - 1) : 0;
    // In the 244 by 103 client area of the 250 by 128 example, the row starts at (67, 62) and the
    // text box at (22, 22).
    buttonRow_ = QRect((width() - row) / 2, ButtonRowTop(), row, buttonHeight_);
    if (slots_[0])
        slots_[0]->move(buttonRow_.left(), buttonRow_.top());
    // QRect::right() is the last pixel inside, hence the + 1. The second button is placed from the
    // first, which must have moved already.
    if (slots_[1] && slots_[0])
        slots_[1]->move(slots_[0]->geometry().right() + 1 + 2 * margin_, buttonRow_.top());
    if (slots_[2])
        slots_[2]->move(buttonRow_.right() + 1 - slots_[2]->width(), buttonRow_.top());
    const int w = textSize_.width(), h = textSize_.height();
    const int y = buttons > 0 ? (ButtonRowTop() - h) / 2 : (height() - h) / 2;
    text_->setGeometry((width() - w) / 2, y, w, h);
}

QRect TMsgDialog::FramedArea() const {
    return ButtonCount() > 0 ? QRect(0, 0, width(), ButtonRowTop()) : rect();
}

QRect TMsgDialog::FrameRect() const { return FramedArea().adjusted(margin_, margin_, -margin_, -margin_); }

void TMsgDialog::resizeEvent(QResizeEvent *event) {
    TModeDialog::resizeEvent(event);
    LayOut();
    update();
}

void TMsgDialog::paintEvent(QPaintEvent *event) {
    TModeDialog::paintEvent(event);
    QPainter dc(this);
    TDrawingRecord record;
    TDrawingTools tools(record);
    record.SetRect(FramedArea());
    tools.Draw(dc, DrawKindFrames, -margin_);
}

// ---- dragging by the client area ----

void TMsgDialog::mousePressEvent(QMouseEvent *event) {
    if (event->button() != Qt::LeftButton) {
        TModeDialog::mousePressEvent(event);
        return;
    }
    dragging_ = true;
    // Screen coordinates, to match frameGeometry() and the outline, which is a window of its own.
    dragPoint_ = event->globalPosition().toPoint();
    dragRect_ = frameGeometry();
    if (!outline_)
        outline_ = new QRubberBand(QRubberBand::Rectangle);
    outline_->setGeometry(dragRect_);
    outline_->show();
    // Keeps the move and release events coming here when the pointer leaves the dialog.
    grabMouse();
}

void TMsgDialog::mouseMoveEvent(QMouseEvent *event) {
    if (!dragging_ || !(event->buttons() & Qt::LeftButton)) {
        TModeDialog::mouseMoveEvent(event);
        return;
    }
    const QPoint point = event->globalPosition().toPoint();
    // Moves by the step since the last event, so dragPoint_ must follow each time: steps of (10,
    // 5) and (20, 0) add up to (30, 5).
    dragRect_.translate(point - dragPoint_);
    dragPoint_ = point;
    outline_->setGeometry(dragRect_);
}

void TMsgDialog::mouseReleaseEvent(QMouseEvent *event) {
    if (!dragging_ || event->button() != Qt::LeftButton) {
        TModeDialog::mouseReleaseEvent(event);
        return;
    }
    EndDrag();
}

void TMsgDialog::EndDrag() {
    releaseMouse();
    outline_->hide();
    // dragRect_ began as frameGeometry(), so its corner is the frame position that move() expects.
    move(dragRect_.topLeft());
    update();
    dragging_ = false;
    dragRect_ = QRect();
}

} // namespace orvessa
