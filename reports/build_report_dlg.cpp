/*
 * Drives a view's report build from a timer while a modal dialog is open. DoModal opens the
 * dialog, setupWindow starts the timer, and each tick asks the view for one BuildStep. Completion,
 * failure, cancelling and a missing timer all finish through End, which records the outcome and
 * closes the dialog.
 */
#include "reports/build_report_dlg.h"

#include "platform/ini/ini.h"
#include "reports/print_view.h"
#include "reports/report_app_state.h"
#include "reports/report_texts.h"

#include <QLabel>
#include <QTimerEvent>

namespace orvessa::reports {

namespace {
constexpr int kDefaultSliceMs = 250;
constexpr int kProgressWidthPx = 260;
} // namespace

ui::DialogResource CBuildReportDlg::Resource() {
    return {kResourceId,
            texts::kBuildingReport,
            {
                {ui::IdNone, ui::ControlKind::Text, texts::kProcessing, ui::StyleCentred},
                {kProgressId, ui::ControlKind::Text, "", ui::StyleNone, 0, kProgressWidthPx},
            }};
}

CBuildReportDlg::CBuildReportDlg(CPrintView *view)
    : ui::Dialog(view, Resource()), m_pView(view), m_timers(this) {
    setModal(true);
}

CBuildReportDlg::~CBuildReportDlg() = default;

int CBuildReportDlg::DoModal() {
    // A queued test driver takes the run; otherwise the dialog needs nobody: it closes itself.
    if (ui::pendingDialogDrivers() > 0)
        return execute();
    exec();
    return closeCode();
}

void CBuildReportDlg::setupWindow() {
    ui::Dialog::setupWindow();
    m_nSliceMs = ini::profileInt("Report Manager", "Slice", kDefaultSliceMs);
    if (!m_timers.set(kTimerId, m_nSliceMs)) {
        ShowReportMessage(texts::kNoTimer);
        // The end is queued so that it runs from the event loop after setupWindow has returned,
        // not while the dialog is still being set up.
        QMetaObject::invokeMethod(this, [this] { End(Outcome::NoTimer); }, Qt::QueuedConnection);
    }
    CentreOnMainWindow();
}

void CBuildReportDlg::cleanupWindow() { m_timers.kill(kTimerId); }

// Left = main.left + main width / 2 - own width / 2, and the same for the top.
void CBuildReportDlg::CentreOnMainWindow() {
    QWidget *main = ReportApp().m_pMainWnd;
    if (!main)
        return;
    // The size must be settled first, since the position is worked out from it.
    adjustSize();
    const QRect m = main->frameGeometry();
    const QRect own = frameGeometry();
    // With the main window at left 100 and 800 wide, a dialog 300 wide lands at 100 + 400 - 150 =
    // 350.
    move(m.left() + m.width() / 2 - own.width() / 2, m.top() + m.height() / 2 - own.height() / 2);
}

void CBuildReportDlg::timerEvent(QTimerEvent *event) {
    if (m_timers.idFor(event->timerId()) == kTimerId)
        OnTimer();
    else
        ui::Dialog::timerEvent(event);
}

void CBuildReportDlg::OnTimer() {
    // A step that lets the event loop run (a message box) must not start another one.
    if (m_bInStep || m_outcome != Outcome::Running)
        return;
    // The count runs from 1 to 34 and then falls to 0, which empties the line before it grows
    // again.
    m_nCounter = (m_nCounter + 1) % kCounterWrap;
    m_szProgress.assign(static_cast<std::size_t>(m_nCounter), '-');
    if (auto *progress = control<QLabel>(kProgressId))
        progress->setText(QString::fromStdString(m_szProgress));
    m_bInStep = true;
    // The slice length is given to the view before the step it applies to.
    m_pView->BeginSlice(m_nSliceMs);
    const int more = m_pView->BuildStep(m_bFirst);
    m_bInStep = false;
    m_bFirst = false;
    // The store is looked at before the step's result, because a step can report that it is
    // finished although its store has failed, as the Card Events build does.
    CReportStore *store = m_pView->GetStore();
    if (store && store->Failed())
        End(Outcome::Failed);
    else if (more != 1)
        End(Outcome::Built);
}

void CBuildReportDlg::cmCancel() {
    if (m_outcome == Outcome::Running)
        End(Outcome::Cancelled);
}

// Only the first outcome counts. If the user cancels while a step is showing a message box, the
// End call after that step changes nothing.
void CBuildReportDlg::End(Outcome outcome) {
    if (m_outcome != Outcome::Running)
        return;
    m_outcome = outcome;
    m_timers.kill(kTimerId);
    // Every outcome but Built closes with the cancel code, so callers need GetOutcome to tell them
    // apart.
    closeWindow(outcome == Outcome::Built ? ui::IdOk : ui::IdCancel);
}

} // namespace orvessa::reports
