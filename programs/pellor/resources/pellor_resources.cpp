/*
 * Registers the restore program's two texts and two icons in a single guarded run. Each icon is
 * handed over as a function, not a pixmap, since main registers before RunRestoreProgram and a
 * QPixmap needs a QGuiApplication. Both icons start from the same box and paint their own mark
 * over it.
 */
#include "programs/pellor/resources/pellor_resources.h"

#include "platform/resources/resources.h"
#include "platform/ui/bitmaps.h"

#include <QPainter>
#include <QPainterPath>
#include <functional>
#include <mutex>

namespace orvessa {

namespace {

const res::StringEntry PellorStrings[] = {
    {600, "Archive Files(*.ZIP)|*.zip|"},
    {601, "You must enter a valid destination directory."},
};

const QColor Navy(0x1F, 0x3A, 0x5F);
const QColor Amber(0xE8, 0xA3, 0x3D);
const QColor Paper(0xF8, 0xF9, 0xFB);
const QColor Green(0x2E, 0x9E, 0x5B);

QPixmap Picture(const std::function<void(QPainter &)> &draw) {
    QPixmap px(32, 32);
    px.fill(Qt::transparent);
    QPainter p(&px);
    p.setRenderHint(QPainter::Antialiasing);
    draw(p);
    return px;
}

// A closed archive box with its strap.
void Box(QPainter &p) {
    p.setPen(QPen(Navy, 1.4));
    p.setBrush(Amber);
    p.drawRoundedRect(QRectF(3.5, 11.5, 25, 17), 2, 2);
    p.setBrush(Amber.lighter(120));
    // The lid goes on after the body to cover its rounded top: it reaches down to 12.5 while the
    // body starts at 11.5, and it is one pixel wider on each side.
    p.drawRect(QRectF(2.5, 7.5, 27, 5));
    p.setPen(QPen(Navy, 1.2));
    p.drawLine(QPointF(12.5, 17), QPointF(19.5, 17));
}

// The box with an arrow rising out of it: files coming back out of the archive.
QPixmap RestoreIcon() {
    return Picture([](QPainter &p) {
        // The box goes first, as the arrow, from 1.5 to 16, has to cover the lid.
        Box(p);
        QPainterPath arrow;
        arrow.moveTo(16, 1.5);
        arrow.lineTo(23, 9);
        arrow.lineTo(19, 9);
        arrow.lineTo(19, 16);
        arrow.lineTo(13, 16);
        arrow.lineTo(13, 9);
        arrow.lineTo(9, 9);
        arrow.closeSubpath();
        p.setPen(QPen(Navy, 1.1));
        p.setBrush(Green);
        p.drawPath(arrow);
    });
}

// The box with a page on it.
QPixmap ArchiveIcon() {
    return Picture([](QPainter &p) {
        Box(p);
        p.setPen(QPen(Navy, 1.1));
        p.setBrush(Paper);
        p.drawRect(QRectF(10.5, 1.5, 11, 12));
        p.drawLine(QPointF(13, 5), QPointF(19, 5));
        p.drawLine(QPointF(13, 8), QPointF(19, 8));
    });
}

} // namespace

void RegisterPellorResources() {
    static std::once_flag once;
    // Should a step throw, the next call runs all three again.
    std::call_once(once, [] {
        res::registerStrings(PellorStrings);
        ui::registerBitmap("Restore", RestoreIcon);
        ui::registerBitmap("ARCHIVEICON", ArchiveIcon);
    });
}

} // namespace orvessa
