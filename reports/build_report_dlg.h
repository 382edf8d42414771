#pragma once
// The "Building Report" dialog (104): builds a view's report in timer slices (timer 3077 every
// [Report Manager] "Slice" ms, default 250) on the window thread, so the window stays live and
// Esc stops the build; control 112 shows a counter of up to 34 dashes. Centred on the main
// window.
#include "platform/ui/dialog.h"
#include "platform/ui/window.h"

#include <string>

namespace orvessa::reports {

class CPrintView;

class CBuildReportDlg : public ui::Dialog {
    Q_OBJECT
public:
    static constexpr int kResourceId = 104;
    static constexpr int kProgressId = 112;
    static constexpr int kTimerId = 3077;
    static constexpr int kCounterWrap = 35;

    enum class Outcome { Running, Built, Cancelled, NoTimer, Failed };

    explicit CBuildReportDlg(CPrintView *view);
    ~CBuildReportDlg() override;

    // Runs until the build is complete or stops; the outcome says which.
    int DoModal();
    Outcome GetOutcome() const { return m_outcome; }

    static ui::DialogResource Resource();

protected:
    void setupWindow() override;
    void cleanupWindow() override;
    void cmOk() override {}
    void cmCancel() override;
    void timerEvent(QTimerEvent *event) override;

private:
    void OnTimer();
    void CentreOnMainWindow();
    void End(Outcome outcome);

    CPrintView *m_pView;
    bool m_bFirst = true;
    int m_nCounter = 0;
    int m_nSliceMs = 0;
    bool m_bInStep = false;
    std::string m_szProgress;
    ui::TimerTable m_timers;
    Outcome m_outcome = Outcome::Running;
};

} // namespace orvessa::reports
