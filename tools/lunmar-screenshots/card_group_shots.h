#pragma once
class QDir;

namespace orvessa {

class DataFrame;

// Saves the card-group list and a group's editor on a site of 50,000 cards.
bool SaveCardGroupScreenshots(DataFrame &frame, const QDir &dir);

} // namespace orvessa
