#pragma once
class QDir;

namespace orvessa {

class DataFrame;

// Saves the time-schedule list, the schedule editor, the interval editor narrow and widened,
// and the week chart.
bool SaveScheduleScreenshots(DataFrame &frame, const QDir &dir);

} // namespace orvessa
