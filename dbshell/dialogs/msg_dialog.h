#pragma once
// TMsgDialog: the configuration programs' own message box. It lays out its text (control 200,
// sized to the text up to 451 pixels wide, wider only for a word too long to wrap or a text
// taller than the screen) and the buttons of the message-box style itself, centred on the
// screen, and can be dragged by its client area (an outline follows the mouse).
// Style bits: the low 4 the buttons (0 OK; 1 OK, Cancel; 2 Abort, Retry, Ignore; 3 Yes, No,
// Cancel; 4 Yes, No; 5 Retry, Cancel; 8 none), 0x100 and 0x200 the second or third slot the
// default button. Type 8 is a notice of work in progress: made modeless, no buttons, the wait
// cursor, the working flag set.
//
// A modal run answers the button pressed (1 OK ... 7 No).
#include "dbshell/dialogs/mode_dialog.h"

#include <QRect>
#include <array>
#include <string>

class QPushButton;
class QRubberBand;

namespace orvessa {

class TTextBox;

class TMsgDialog : public TModeDialog {
    Q_OBJECT
public:
    static constexpr int TextBoxId = 200;
    static constexpr int Margin = 11;
    static constexpr int ButtonWidth = 108, ButtonHeight = 28;
    static constexpr int TextBoxWidth = 200, TextBoxHeight = 24;
    static constexpr unsigned TypeMask = 0xF, DefaultMask = 0xF00, ModalityMask = 0xF000;
    static constexpr unsigned NoticeType = 8, Modeless = 0x3000;
    static constexpr const char *ResourceName = "MSGDIALOG";

    // The window's frame as the sizes count it: frame thickness and caption height.
    struct FrameMetrics {
        int frameWidth = 3;
        int frameHeight = 3;
        int caption = 19;
    };

    TMsgDialog(QWidget *parent, const std::string &text, const std::string &title, unsigned style,
               const char *resource = ResourceName);
    ~TMsgDialog() override;

    static const char *GetClassName() { return "TMsgDialog"; }

    void SetText(const std::string &text, int controlId = TextBoxId);

    unsigned Style() const { return style_; }
    unsigned Type() const { return style_ & TypeMask; }
    // The buttons in the three slots (null where a slot is empty), and the default one.
    QPushButton *Slot(int slot) const { return slots_[static_cast<std::size_t>(slot)]; }
    QPushButton *DefaultButton() const { return default_; }
    TTextBox *TextBox() const { return text_; }
    // The window's size as computed for its text and buttons.
    QSize WindowSize() const { return windowRect_.size(); }
    const FrameMetrics &Metrics() const { return metrics_; }
    int ButtonCount() const;
    // The rectangle the frame is drawn on, in client coordinates.
    QRect FrameRect() const;
    bool IsDragging() const { return dragging_; }

protected:
    // On WM_INITDIALOG: buttons, the window's set-up, size and centring, the default button.
    void setupWindow() override;
    virtual void CreateButtons();
    // The window's own set-up: fonts and frame metrics (list dialogs add their list here).
    virtual void SetupWindow();
    // The window's size from the text box's and buttons'.
    virtual void ComputeSize();
    // The text box's size: as measured, but wrapped within the screen's room and as large as
    // the box needs to draw its whole text.
    void FitTextBox();
    // The most room the text box has on the screen, its window's overheads taken off.
    QSize TextRoom() const;
    void CentreOnScreen();
    // Takes the computed size (also the least it can be sized to) and lays the controls out.
    void ApplySize();
    // Places the buttons and the text box in a client area of the current size.
    virtual void LayOut();
    // The part of the client area the frame goes around.
    virtual QRect FramedArea() const;
    // The client size a window of the computed size has.
    QSize ClientSize() const;
    int ButtonRowTop() const;

    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

    unsigned style_;
    TTextBox *text_ = nullptr;
    std::string initialText_;
    std::array<QPushButton *, 7> buttons_{}; // OK, Cancel, Abort, Retry, Ignore, Yes, No
    std::array<QPushButton *, 3> slots_{};
    QPushButton *default_ = nullptr;
    int buttonWidth_ = ButtonWidth, buttonHeight_ = ButtonHeight;
    QRect buttonRow_;
    QRect windowRect_;
    FrameMetrics metrics_;
    int margin_ = Margin;
    int titleWidth_ = 0;
    int maximumTextWidth_ = 0;
    QSize textSize_;
    int horizontalOverhead_ = 0, verticalOverhead_ = 0;
    bool sizable_ = false;

private:
    void EndDrag();

    bool dragging_ = false;
    QPoint dragPoint_;
    QRect dragRect_;
    QRubberBand *outline_ = nullptr;
};

} // namespace orvessa
