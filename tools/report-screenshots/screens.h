#pragma once
// What the report manager's screenshots share: the screenshot kit, and the Point States and
// System Configuration reports' rows and screenshots.
#include "tools/screenshot-kit/shot_kit.h"

#include <QDir>

namespace orvessa::reports {
class CMainFrame;
}

namespace orvessa::reports::screens {

using shots::savePicture;
using shots::settle;

// The configuration of a small plant, in the database folder's tables.
void AddConfiguration();
// The two reports' forms and preview pages; false when a picture could not be saved.
bool ShootConfigurationReports(CMainFrame &frame, const QDir &dir);
// A day of system events in the history folder, and the System Events report's form and preview.
void AddSystemEvents();
bool ShootSystemEventsReport(CMainFrame &frame, const QDir &dir);
// Door, point and card events added to yesterday's history (after AddSystemEvents).
void AddPointAndCardEvents();
bool ShootPointAndCardEvents(CMainFrame &frame, const QDir &dir);
// The Archive dialog with database archives of the site ([Commander] ArchiveDir).
bool ShootArchiveDialog(CMainFrame &frame, const QDir &dir);

} // namespace orvessa::reports::screens
