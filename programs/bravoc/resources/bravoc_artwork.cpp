/*
 * Adds the Archiving picture to the shared station pictures and registers both through one guarded
 * call.
 */
#include "programs/bravoc/resources/bravoc_resources.h"

#include "programs/oskeln/resources/oskeln_resources.h"
#include "platform/ui/bitmaps.h"

#include <QPainter>
#include <mutex>

namespace orvessa {

namespace {

// A filing box with a down arrow: the day's history going into the archive.
QPixmap archiving() {
    QPixmap px(20, 20);
    px.fill(Qt::transparent);
    QPainter p(&px);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor navy(0x1F, 0x3A, 0x5F), amber(0xE8, 0xA3, 0x3D);
    p.setPen(QPen(navy, 1.4));
    p.setBrush(QColor(0xE9, 0xEE, 0xF4));
    p.drawRect(QRectF(2.5, 9.5, 15, 8));
    p.drawRect(QRectF(1.5, 7, 17, 2.5));
    p.drawLine(QPointF(7.5, 12.5), QPointF(12.5, 12.5));
    p.setPen(QPen(amber, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // The arrow's point stops at y 6, just above the lid, which spans 7 to 9.5 and meets the box
    // below it.
    p.drawLine(QPointF(10, 0.5), QPointF(10, 5.5));
    p.drawPolyline(QPolygonF{QPointF(7.5, 3.5), QPointF(10, 6), QPointF(12.5, 3.5)});
    return px;
}

} // namespace

void RegisterBravocResources() {
    static std::once_flag once;
    // Later calls return without registering again. The function archiving is passed on, not a
    // finished pixmap.
    std::call_once(once, [] {
        RegisterOskelnResources();
        ui::registerBitmap(809, archiving);
    });
}

} // namespace orvessa
