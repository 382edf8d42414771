#pragma once
// TDrawableButton: the kit's owner-drawn push button. It shows one of up to four bitmaps
// numbered from its control id (normal + 1000, pressed + 3000, focused + 5000, disabled
// + 7000), writes its caption itself (centred, or from a caption offset so text can sit beside
// the picture), draws its own push-button frame, and hatches a disabled button that has no
// disabled bitmap.
#include <QColor>
#include <QFont>
#include <QPen>
#include <QPixmap>
#include <QPoint>
#include <QPushButton>
#include <optional>

namespace orvessa {

namespace ui {
class Dialog;
}

class TDrawableButton : public QPushButton {
    Q_OBJECT
public:
    enum BitmapBit { NormalBitmap = 1, PressedBitmap = 2, FocusedBitmap = 4, DisabledBitmap = 8 };

    // Takes the place of a push button of the dialog.
    TDrawableButton(ui::Dialog *parent, int resourceId, std::optional<QPoint> captionOffset = std::nullopt);
    // A button placed by the caller.
    TDrawableButton(QWidget *parent, int id, const QString &caption, int x, int y, int width, int height,
                    bool isDefault, std::optional<QPoint> captionOffset = std::nullopt);

    // Reads the caption and loads the bitmaps (done when the button is first shown).
    void SetupWindow();
    QPoint GetTextOffset() const { return captionOffset_; }
    // Redraws at once when the offset changed.
    void SetTextOffset(QPoint offset);
    // Takes the bitmaps of another number and redraws at once.
    void SetBitmapId(int id);
    int BitmapMask() const { return bitmapMask_; }

    // The drawing steps, in the order a paint runs them.
    void DrawFace(QPainter &dc);
    void DrawCaption(QPainter &dc);
    void DrawFrame(QPainter &dc);
    void DrawDisabled(QPainter &dc);
    void DrawFocus(QPainter &dc);
    // Where the caption goes (after the offset, before the pressed shift), in item coordinates.
    QRect CaptionRect() const;

protected:
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void Init();
    void LoadBitmaps();
    void DeleteBitmaps();
    const QPixmap *FaceBitmap() const;
    bool Pressed() const { return isDown(); }

    int bitmapId_ = 0;
    QPixmap bitmaps_[4];
    int bitmapMask_ = 0;
    QFont captionFont_;
    QPen hatchPen_;
    QPoint captionOffset_;
    bool hasCaption_ = false;
    bool setUp_ = false;
};

} // namespace orvessa
