#pragma once
class QDir;

namespace orvessa {

class DataFrame;

// Saves the holiday list (with and without the right to change holidays) and the editor.
bool SaveHolidayScreenshots(DataFrame &frame, const QDir &dir);

} // namespace orvessa
