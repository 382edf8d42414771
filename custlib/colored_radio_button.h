#pragma once
// TColoredRadioButton: a radio button for choosing a colour. Its caption is written in its
// colour on light grey, and its indicator is a small diamond (raised when unchecked, sunken
// when checked) whose centre shows the colour when the button is checked. Grouping, checking
// and transfer are the radio button's own; only the drawing is replaced.
#include <QColor>
#include <QFont>
#include <QPixmap>
#include <QRadioButton>

namespace orvessa {

namespace ui {
class Dialog;
}

// Bitmap numbers of the two indicator pictures (13 x 13).
constexpr int BitmapRadioUnchecked = 1400;
constexpr int BitmapRadioChecked = 3400;

class TColoredRadioButton : public QRadioButton {
    Q_OBJECT
public:
    // A button placed by the caller.
    TColoredRadioButton(QWidget *parent, int id, const QString &caption, int x, int y, int width, int height,
                        const QColor &colour);
    // Takes the place of a radio button of the dialog.
    TColoredRadioButton(ui::Dialog *parent, int resourceId, const QColor &colour);

    const QColor &Colour() const { return colour_; }
    int IndicatorTop() const;

    void DrawIndicator(QPainter &dc);
    void ODADrawEntire(QPainter &dc);
    void ODASelect(QPainter &dc) { DrawIndicator(dc); }
    void ODAFocus(QPainter &dc);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void Init();

    QColor colour_;
    QColor background_{0xC0, 0xC0, 0xC0};
    QFont font_;
    QPixmap uncheckedBitmap_, checkedBitmap_;
    int indicatorWidth_ = 0, indicatorHeight_ = 0;
};

} // namespace orvessa
