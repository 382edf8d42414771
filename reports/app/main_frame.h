#pragma once
// CMainFrame: the report manager's MDI main frame with its menu, tool bar and status bar.
// The operator stations find it in the window registry under the class "Report Manager"
// (also written to [Report Manager] "ClassName") and post it the report manager's messages:
// WM_USER+105 open a report, WM_USER+106 a new operator, WM_USER+107 close.
#include "platform/ui/frame.h"

#include <cstdint>
#include <vector>

namespace orvessa {
class ProgramWindow;
}

namespace orvessa::reports {

class CReportApp;
class CRptChildFrame;
struct WindowPlacement;

inline constexpr std::uint32_t WM_USER = 0x0400;
inline constexpr std::uint32_t kMsgShowReport = WM_USER + 105;
inline constexpr std::uint32_t kMsgOperatorChange = WM_USER + 106;
inline constexpr std::uint32_t kMsgCloseReportManager = WM_USER + 107;
// Commands of the Window menu's list of open reports.
inline constexpr int AFX_IDM_FIRST_MDICHILD = 0xFF00;

class CMainFrame : public ui::MdiFrame {
    Q_OBJECT
public:
    explicit CMainFrame(CReportApp &app);
    ~CMainFrame() override;

    // Places the frame as the stored placement says, registers it under the class "Report
    // Manager" and writes the class to [Report Manager] "ClassName"; false when it could not
    // be registered.
    bool PreCreateWindow(const WindowPlacement &placement);
    // The menu, the tool bar and the status bar.
    int OnCreate();
    // Shows the frame as a stored show command says.
    void ShowWithCommand(int show);

    void AddReportFrame(CRptChildFrame *frame);
    std::vector<CRptChildFrame *> ReportFrames() const;
    CRptChildFrame *ActiveReportFrame() const;
    // Menu items and tool bar buttons of a command.
    void EnableCommand(int id, bool enabled);
    // The Window menu's list of open reports.
    void RefreshWindowList();
    bool command(int id) override;

protected:
    bool event(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void cleanupWindow() override;

private:
    std::int64_t OnStationMessage(std::uint32_t number, std::uint64_t wParam, std::int64_t lParam);
    void RecordPlacement();
    void CloseAllReports();
    // A message that must wait for a running job comes again a little later.
    void PostLater(std::uint32_t number, std::uint64_t wParam, std::int64_t lParam);

    CReportApp &m_app;
    ProgramWindow *m_pRegistration = nullptr;
    std::vector<int> m_windowListIds;
};

} // namespace orvessa::reports
