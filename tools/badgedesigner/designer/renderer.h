#pragma once
// Draws a badge: one renderer for the preview, the printed card and the tests' pictures.
#include "tools/badgedesigner/designer/layout.h"

#include <QImage>
#include <QRectF>
#include <array>
#include <string>

class QPainter;

namespace badgedesigner {

// What a badge shows of its row: the texts by field (Name, CardNumber, Field1 ... Field8) and
// the picture (null: the badge has none).
struct BadgeContent {
    std::array<std::string, kBadgeFieldCount> texts;
    QImage picture;

    const std::string &text(BadgeField field) const { return texts[static_cast<std::size_t>(field)]; }
};

// Draws the badge into card, a rectangle in the painter's coordinates that stands for the whole
// 85.6 x 54 mm card.
void drawBadge(QPainter &painter, const QRectF &card, const BadgeTemplate &badge, const BadgeContent &content);

// The badge as a picture of pixelsPerTenthMm pixels per tenth of a millimetre (856 x 540 at 1).
QImage renderBadge(const BadgeTemplate &badge, const BadgeContent &content, double pixelsPerTenthMm = 1.0);

} // namespace badgedesigner
