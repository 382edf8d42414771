#pragma once
// The card reports' part of the report manager's screenshots: the Cardholder and Authorized
// Access reports' forms and the Authorized Access report's print preview, on a few cards,
// card groups, doors and access groups made for the purpose.
#include <QDir>

namespace orvessa::reports {

class CMainFrame;

// The rows the shots show; the database must exist.
void AddCardShotRows();
// Opens both reports from the main frame's menu and saves their pictures; false when one failed.
bool TakeCardReportShots(CMainFrame &frame, const QDir &dir);

} // namespace orvessa::reports
