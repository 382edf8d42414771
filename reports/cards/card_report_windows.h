#pragma once
// The windows of the card reports (Cardholder, Authorized Access) for the report manager.
namespace orvessa::reports {

class CReportApp;

void RegisterCardReportWindows(CReportApp &app);

} // namespace orvessa::reports
