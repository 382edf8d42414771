#pragma once
class QDir;

namespace orvessa {

class DataFrame;

// Badging installed, before the program starts: [Badge] of the site, its badge table.
void PrepareBadgeSite();
// Saves the card editor's Badge page with a card's picture and with a card that has no badge
// row ("IMAGE RECORD NOT FOUND.").
bool SaveBadgeScreenshots(DataFrame &frame, const QDir &dir);

} // namespace orvessa
