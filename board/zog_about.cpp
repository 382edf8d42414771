// About (104): the program's name and version over its picture, bitmap 106 drawn in the framed
// static 1200.
#include "board/zog_dialogs.h"
#include "board/zog_frame.h"
#include "platform/ui/bitmaps.h"

#include <QFrame>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <cstdio>

namespace orvessa::zog {

namespace {

constexpr const char *kVersion = "3.10";
constexpr int kPictureStatic = 1200;
constexpr int kPictureInset = 8;

// The framed static with the bitmap stretched into it, 8 pixels in from each side.
class AboutPicture : public QFrame {
public:
    AboutPicture() { setFrameStyle(QFrame::StyledPanel | QFrame::Sunken); }

protected:
    void paintEvent(QPaintEvent *event) override {
        QFrame::paintEvent(event);
        QPainter painter(this);
        const QRect area = rect().adjusted(kPictureInset, kPictureInset, -kPictureInset, -kPictureInset);
        painter.drawPixmap(area, ui::loadBitmap(106));
    }
};

} // namespace

// Colour bars under the board's name, as the board's own test picture shows them.
QPixmap DrawAboutBitmap() {
    QPixmap pixmap(300, 140);
    QPainter p(&pixmap);
    QLinearGradient sky(0, 0, 0, 140);
    sky.setColorAt(0, QColor(16, 32, 96));
    sky.setColorAt(1, QColor(4, 8, 32));
    p.fillRect(pixmap.rect(), sky);
    const QColor bars[] = {QColor(191, 191, 191), QColor(191, 191, 0), QColor(0, 191, 191), QColor(0, 191, 0),
                           QColor(191, 0, 191),   QColor(191, 0, 0),   QColor(0, 0, 191)};
    for (int i = 0; i < 7; ++i)
        p.fillRect(QRect(20 + i * 37, 82, 37, 40), bars[i]);
    p.setPen(QPen(Qt::white, 2));
    p.drawRect(QRect(20, 82, 259, 40));
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(34);
    font.setBold(true);
    p.setFont(font);
    p.drawText(QRect(0, 12, 300, 48), Qt::AlignCenter, QStringLiteral("Sparvel"));
    font.setPixelSize(13);
    font.setBold(false);
    p.setFont(font);
    p.drawText(QRect(0, 54, 300, 22), Qt::AlignCenter, QStringLiteral("video capture"));
    return pixmap;
}

AboutDialog::AboutDialog(ZogSession &session) : ui::Dialog(&session.Frame(), 104), session_(session) {
    adoptControl(kPictureStatic, new AboutPicture);
}

void AboutDialog::setupWindow() {
    ui::Dialog::setupWindow();
    char text[128];
    std::snprintf(text, sizeof text, "%s %s", session_.settings.OEMName.c_str(), kVersion);
    if (auto *name = control<QLabel>(500))
        name->setText(QString::fromUtf8(text));
    CentreOver(this, session_.Frame().ClientOnScreen());
}

// Centred again with the frame the window system put round it.
void AboutDialog::showEvent(QShowEvent *event) {
    ui::Dialog::showEvent(event);
    if (!shown_) {
        shown_ = true;
        CentreOver(this, session_.Frame().ClientOnScreen());
    }
}

} // namespace orvessa::zog
