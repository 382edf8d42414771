/*
 * Renders radio and push buttons into images and checks single pixels, together with their layout,
 * transfer and repaint behaviour. The radio tests cover the coloured diamond and the exchange of
 * checked states with a dialog's transfer buffer. The drawable button tests share a fixture that
 * registers solid-colour bitmaps, so the colour of one pixel tells which bitmap was drawn. Pixel
 * positions are worked out from the fixed widget sizes, so a changed size means new coordinates.
 */
#include "custlib/colored_radio_button.h"
#include "custlib/drawable_button.h"
#include "platform/ui/bitmaps.h"
#include "platform/ui/dialog.h"

#include <QGroupBox>
#include <QPainter>
#include <QTest>
#include <gtest/gtest.h>

using namespace orvessa;
using ui::ControlKind;

namespace {

const QRgb LightGrey = qRgb(0xC0, 0xC0, 0xC0);

// The optional corner colour marks the picture's top-left 10 x 10 pixels, so a test can tell where
// drawing began.
QPixmap solid(int w, int h, QColor colour, QColor corner = {}) {
    QPixmap p(w, h);
    p.fill(colour);
    if (corner.isValid())
        QPainter(&p).fillRect(0, 0, 10, 10, corner);
    return p;
}

// RGB32 makes each pixel opaque, so it compares equal to a qRgb() value.
QImage look(QWidget *w) { return w->grab().toImage().convertToFormat(QImage::Format_RGB32); }

// ---- coloured radio buttons -------------------------------------------------------------

const ui::DialogResource colourResource{
    910, "Colours",
    {{300, ControlKind::GroupBox, "Colour"},
     {301, ControlKind::RadioButton, "&Red"},
     {302, ControlKind::RadioButton, "&Blue"},
     {ui::IdNone, ControlKind::EndGroup},
     {ui::IdOk, ControlKind::DefaultButton, "OK"}}};

TEST(ColoredRadioButton, DiamondShowsTheColourWhenChecked) {
    QWidget parent;
    // The button takes this palette from its parent, which makes the centre of an unchecked
    // diamond LightGrey.
    parent.setPalette(QPalette(QColor(LightGrey)));
    TColoredRadioButton red(&parent, 1, "Red", 0, 0, 120, 20, QColor(255, 0, 0));
    parent.show();
    ASSERT_EQ(red.IndicatorTop(), 3) << "20 / 2 - 13 / 2 = 3.5, truncated";

    // The diamond is 13 pixels across, so its centre is 6 in from the left and 6 below its top,
    // here (6, 9). The point 3 in and 3 down lies halfway along the upper-left edge.
    const int top = red.IndicatorTop();
    QImage unchecked = look(&red);
    EXPECT_EQ(unchecked.pixel(6, top + 6), LightGrey) << "centre of an unchecked diamond";
    EXPECT_EQ(unchecked.pixel(3, top + 3), qRgb(255, 255, 255)) << "raised: white upper-left edge";

    red.setChecked(true);
    QImage checked = look(&red);
    EXPECT_EQ(checked.pixel(6, top + 6), qRgb(255, 0, 0)) << "centre in the button's colour";
    EXPECT_EQ(checked.pixel(3, top + 3), qRgb(0x80, 0x80, 0x80)) << "sunken: dark upper-left edge";

    red.setChecked(false);
    EXPECT_EQ(look(&red).pixel(6, top + 6), LightGrey) << "the centre repaints for the current state";

    // The caption is written in the colour (smoothed edges aside) from x = 19 on.
    const auto reddish = [](QRgb c) { return qRed(c) > 150 && qGreen(c) < 110 && qBlue(c) < 110; };
    // The scan starts at x = 13, just past the diamond, so its red centre is not taken for the
    // caption. Columns 13 to 18 must stay free of red.
    bool captionInColour = false, colourLeftOfCaption = false;
    for (int y = 0; y < checked.height(); ++y)
        for (int x = 13; x < checked.width(); ++x)
            if (reddish(checked.pixel(x, y)))
                (x >= 19 ? captionInColour : colourLeftOfCaption) = true;
    EXPECT_TRUE(captionInColour);
    EXPECT_FALSE(colourLeftOfCaption);
}

TEST(ColoredRadioButton, GroupAndTransferStayTheRadioButtons) {
    ui::Dialog dialog(nullptr, colourResource);
    auto *red = new TColoredRadioButton(&dialog, 301, QColor(Qt::red));
    auto *blue = new TColoredRadioButton(&dialog, 302, QColor(Qt::blue));
    EXPECT_EQ(red->text(), "&Red") << "caption from the dialog's button";
    bool redChosen = false, blueChosen = true;
    // The starting values are the reverse of the expected result, so the checks after execute()
    // fail unless the choice is transferred back.
    dialog.transferBuffer().bind(301, redChosen);
    dialog.transferBuffer().bind(302, blueChosen);
    // The driver is queued before execute(), because execute() returns only after the dialog is
    // closed, which the driver does itself.
    ui::queueDialogDriver([&](ui::Dialog &d) {
        EXPECT_TRUE(blue->isChecked()) << "checked by the transfer in";
        QTest::mouseClick(red, Qt::LeftButton, {}, QPoint(5, red->height() / 2));
        EXPECT_FALSE(blue->isChecked()) << "one choice in the group";
        d.closeWindow(ui::IdOk);
    });
    EXPECT_EQ(dialog.execute(), ui::IdOk);
    EXPECT_TRUE(redChosen);
    EXPECT_FALSE(blueChosen);
}

// ---- drawable buttons ---------------------------------------------------------------------

const ui::DialogResource connectResource{
    920, "Connect",
    {{12, ControlKind::PushButton, "Connect"},
     {13, ControlKind::PushButton, "Disconnect"},
     {14, ControlKind::PushButton, ""},
     {15, ControlKind::PushButton, "Plain"},
     {ui::IdOk, ControlKind::DefaultButton, "OK"}}};

// Shows one dialog with four buttons of 90 x 40 pixels. Bitmaps are found by button id: 1000 + id
// is the normal picture and 3000 + id the pressed one, so button 12 uses 1012 and 3012. Button 15
// has none registered.
class DrawableButtonTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ui::registerBitmap(1012, [] { return solid(24, 16, Qt::green); });
        ui::registerBitmap(3012, [] { return solid(24, 16, Qt::red); });
        ui::registerBitmap(1013, [] { return solid(24, 16, Qt::green); });
        ui::registerBitmap(3013, [] { return solid(24, 16, Qt::red); });
        ui::registerBitmap(1014, [] { return solid(100, 100, Qt::green, Qt::blue); });
        ui::registerBitmap(1020, [] { return solid(24, 16, Qt::yellow); });
    }
    void SetUp() override {
        for (auto *b : {connect, disconnect, big, plain})
            b->setFixedSize(90, 40);
        dialog.show();
        dialog.activateWindow();
        // Keyboard focus takes effect only in an active window, and the focus tests depend on it.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    }

    // The dialog must stay declared ahead of the buttons, since their initialisers use it and
    // members are initialised in declaration order.
    ui::Dialog dialog{nullptr, connectResource};
    TDrawableButton *connect = new TDrawableButton(&dialog, 12, QPoint(36, 16));
    TDrawableButton *disconnect = new TDrawableButton(&dialog, 13, QPoint(30, 16));
    TDrawableButton *big = new TDrawableButton(&dialog, 14);
    TDrawableButton *plain = new TDrawableButton(&dialog, 15);
};

TEST_F(DrawableButtonTest, StateBitmapsFallBackToNormal) {
    EXPECT_EQ(connect->BitmapMask(), TDrawableButton::NormalBitmap | TDrawableButton::PressedBitmap);
    EXPECT_EQ(plain->BitmapMask(), 0);
    // Centred on the 90 x 40 button, the picture starts at ((90 - 24) / 2, (40 - 16) / 2) = (33,
    // 12), so this point is one pixel inside its corner.
    const QPoint face(34, 13);   // on the 24 x 16 picture, clear of the caption at (36, 16)
    connect->setFocus();
    EXPECT_EQ(look(connect).pixel(face), QColor(Qt::green).rgb()) << "focused: no focused bitmap, so normal";
    connect->setDown(true);
    EXPECT_EQ(look(connect).pixel(face), QColor(Qt::red).rgb()) << "held down: pressed bitmap";
    connect->setDown(false);
    EXPECT_EQ(look(plain).pixel(10, 10), LightGrey) << "no bitmap: plain light-grey face";
}

TEST_F(DrawableButtonTest, LargeBitmapStartsInsideTheFrame) {
    // Drawn from (1, 1), the blue corner covers 1 to 10 both ways. Centred, the picture would
    // start at (-5, -30), and this pixel would show its point (9, 34), which is green.
    EXPECT_EQ(look(big).pixel(4, 4), QColor(Qt::blue).rgb()) << "drawn from (1, 1), not centred";
}

TEST_F(DrawableButtonTest, CaptionPlacement) {
    const QRect offset = connect->CaptionRect();
    EXPECT_EQ(offset.topLeft(), QPoint(36, 16));
    EXPECT_LE(offset.right(), 90 - 5);

    plain->SetTextOffset(QPoint(0, 0));
    const QRect centred = plain->CaptionRect();
    // The margins are 5 pixels, so the last usable column is 90 - 5 - 1 = 84. An odd remainder
    // cannot be halved, hence the tolerance of one pixel.
    EXPECT_LE(std::abs((centred.left() - 5) - (90 - 5 - 1 - centred.right())), 1) << "centred between the margins";

    plain->SetTextOffset(QPoint(3, 0));
    EXPECT_EQ(plain->CaptionRect().left(), 5) << "an offset below the margin is ignored";

    plain->SetTextOffset(QPoint(0, 0));
    plain->setText("Unbreakablecaptionwiderthanthebutton");
    EXPECT_EQ(plain->CaptionRect().left(), 5) << "too wide: keeps the margins";
    plain->setText("A caption of many words, too many for one line");
    EXPECT_GT(plain->CaptionRect().height(), QFontMetrics(plain->font()).height()) << "words wrap";
}

TEST_F(DrawableButtonTest, TextOffsetRedrawsOnlyWhenChanged) {
    struct PaintCounter : QObject {
        int paints = 0;
        bool eventFilter(QObject *, QEvent *e) override {
            paints += e->type() == QEvent::Paint;
            // Returning false lets the event go on to the button, which still paints itself.
            return false;
        }
    } counter;
    connect->installEventFilter(&counter);
    // This is the offset given to the constructor, so nothing changes and no paint is due.
    connect->SetTextOffset(QPoint(36, 16));
    EXPECT_EQ(counter.paints, 0);
    connect->SetTextOffset(QPoint(40, 16));
    // No events are processed between the call and this check, so the repaint has to happen inside
    // SetTextOffset.
    EXPECT_EQ(counter.paints, 1);
    connect->SetBitmapId(20);
    EXPECT_EQ(look(connect).pixel(34, 13), QColor(Qt::yellow).rgb());
}

TEST_F(DrawableButtonTest, DisabledButtonIsHatched) {
    // Counts white pixels along one row. Comparing counts before and after disabling avoids tying
    // the test to the exact hatch pattern.
    const auto whiteOnRow = [](const QImage &image, int y) {
        int n = 0;
        for (int x = 0; x < image.width(); ++x)
            n += image.pixel(x, y) == qRgb(255, 255, 255);
        return n;
    };
    const int enabledWhite = whiteOnRow(look(plain), 2);
    plain->setEnabled(false);
    const QImage hatched = look(plain);
    EXPECT_GT(enabledWhite, 0);
    EXPECT_LT(whiteOnRow(hatched, 2), enabledWhite) << "the hatch runs over the frame";
}

TEST_F(DrawableButtonTest, OuterFrameMarksFocusAndDefault) {
    plain->setFocus();
    EXPECT_EQ(look(plain).pixel(0, 20), qRgb(0, 0, 0)) << "focused";
    connect->setFocus();
    EXPECT_NE(look(plain).pixel(0, 20), qRgb(0, 0, 0)) << "neither focused nor default";
    plain->setDefault(true);
    // In a QDialog a focused auto-default button takes over as the default button. Connect has the
    // focus, so this is turned off to leave plain as the default.
    connect->setAutoDefault(false);
    EXPECT_EQ(look(plain).pixel(0, 20), qRgb(0, 0, 0)) << "enabled default push button";
}

} // namespace
