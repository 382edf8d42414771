/*
 * Runs the report manager's main window, which holds the report windows and receives messages from
 * the stations. Commands, including those of the F1 and Ctrl+P shortcuts, go through command,
 * which offers them to the active report, then the application, then the window itself. Station
 * messages are posted to the event loop and reach OnStationMessage through event. Work that cannot
 * run while the application is busy is posted again after a delay, and closing waits in the same
 * way. On cleanup the window records its placement before it destroys the reports.
 */
#include "reports/app/main_frame.h"

#include "common/names.h"
#include "custlib/program_window.h"
#include "platform/ini/ini.h"
#include "platform/ui/bitmaps.h"
#include "reports/app/report_app.h"
#include "reports/app/report_frame.h"
#include "reports/app/report_ids.h"
#include "reports/print_view.h"

#include <QCloseEvent>
#include <QIcon>
#include <QMdiArea>
#include <QMenu>
#include <QShortcut>
#include <QTimer>
#include <cstdio>

namespace orvessa::reports {

namespace {

constexpr const char *kSection = "Report Manager";
// The pause before a postponed message is tried again.
constexpr int kRetryMs = 100;

} // namespace

// Defined with the bars.
std::vector<ui::MenuItem> MainFrameMenu();
std::vector<ui::Gadget> MainFrameGadgets();
void AddStatusIndicators(ui::DecoratedFrame &frame);

CMainFrame::CMainFrame(CReportApp &app) : ui::MdiFrame(nullptr, kSection), m_app(app) {
    setWindowIcon(QIcon(ui::loadBitmap(kIconMain)));
    mdiArea()->setBackground(QColor(0x80, 0x80, 0x80));
    // Which commands are enabled depends on the active report. Qt also emits this signal when the
    // last active window is deactivated, so that case is covered.
    connect(mdiArea(), &QMdiArea::subWindowActivated, this, [this] { m_app.UpdateCommands(); });
}

CMainFrame::~CMainFrame() = default;

bool CMainFrame::PreCreateWindow(const WindowPlacement &placement) {
    move(placement.x, placement.y);
    // Qt's resize sets the client area without the window frame, so the size is provisional until
    // ShowWithCommand corrects it.
    resize(placement.w, placement.h);
    const std::string windowClass = ProgramTable[PT_ClassReports];
    m_pRegistration = new ProgramWindow(this, windowClass);
    // On failure no message handler is set and no class name is written.
    if (!m_pRegistration->isRegistered())
        return false;
    // The sender gets 0 at once; what OnStationMessage later returns stays in the posted event.
    m_pRegistration->setMessageHandler([this](const ipc::WindowMessage &m) -> std::int64_t {
        // Handled from the event loop, in the order the stations posted them.
        ui::postMessage(this, m.number, m.wParam, m.lParam);
        return 0;
    });
    // Written only after registration has succeeded, so the entry names a class that was
    // registered.
    ini::writeProfileString(kSection, IniVocabulary[IV_ClassName], windowClass);
    return true;
}

int CMainFrame::OnCreate() {
    setMenu(MainFrameMenu());
    // Without a toolbar creation stops with -1, before the status bar and shortcuts exist; 0 means
    // success.
    QToolBar *bar = insertToolBar(MainFrameGadgets(), kToolImageSize);
    if (!bar)
        return -1;
    AddStatusIndicators(*this);
    setStatusText("Ready");
    auto *help = new QShortcut(QKeySequence(Qt::Key_F1), this);
    connect(help, &QShortcut::activated, this, [this] { command(ID_HELP); });
    auto *print = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_P), this);
    connect(print, &QShortcut::activated, this, [this] { command(ID_FILE_PRINT); });
    // Index 3 is the Window menu, the same index RefreshWindowList appends to. Filling it just
    // before it opens keeps titles and numbers current.
    if (QMenu *window = popupMenu(3))
        connect(window, &QMenu::aboutToShow, this, [this] { RefreshWindowList(); });
    return 0;
}

// The placement's outer rectangle; the window system's frame around the client area is known
// only once the frame is shown, so the size is set again then.
void CMainFrame::ShowWithCommand(int show) {
    // Taken before showing, while size() still holds the outer size from the placement.
    const QRect outer(pos(), size());
    // A request to start hidden is shown as normal.
    ApplyShowCommand(this, show == ShowHide ? ShowNormal : show, true);
    const QRect border = frameGeometry(), client = geometry();
    // Takes the frame's margins off the outer rectangle. With margins of 8 left, right and below
    // and 31 above, 800 by 600 outside becomes a client area of 784 by 561.
    const QRect inner = outer.adjusted(client.left() - border.left(), client.top() - border.top(),
                                       client.right() - border.right(), client.bottom() - border.bottom());
    // A minimized or maximized window keeps the size its state gives it.
    if (!isMinimized() && !isMaximized())
        resize(inner.size().expandedTo(QSize(1, 1)));
}

void CMainFrame::AddReportFrame(CRptChildFrame *frame) {
    mdiArea()->addSubWindow(frame);
    // The signal comes while the frame is still being destroyed. The zero timer puts the update
    // off until control is back in the event loop, and it lapses if this window goes first.
    connect(frame, &QObject::destroyed, this, [this] { QTimer::singleShot(0, this, [this] { m_app.UpdateCommands(); }); });
}

std::vector<CRptChildFrame *> CMainFrame::ReportFrames() const {
    std::vector<CRptChildFrame *> frames;
    // Qt lists subwindows in creation order by default, so activating another report does not
    // renumber the Window menu.
    for (QMdiSubWindow *sub : mdiArea()->subWindowList())
        if (auto *frame = qobject_cast<CRptChildFrame *>(sub))
            frames.push_back(frame);
    return frames;
}

// Null when no subwindow is active or the active one is not a report frame; callers must test for
// it.
CRptChildFrame *CMainFrame::ActiveReportFrame() const {
    return qobject_cast<CRptChildFrame *>(mdiArea()->activeSubWindow());
}

// A command may have a menu item, a toolbar button, both or neither.
void CMainFrame::EnableCommand(int id, bool enabled) {
    if (QAction *item = menuAction(id))
        item->setEnabled(enabled);
    if (QAction *button = gadgetAction(id))
        button->setEnabled(enabled);
}

void CMainFrame::RefreshWindowList() {
    // The entries of the previous opening go first, by the ids recorded then.
    for (int id : m_windowListIds)
        removeMenuItem(id);
    m_windowListIds.clear();
    int n = 0;
    for (CRptChildFrame *frame : ReportFrames()) {
        // The id uses n before it is raised and the text uses it after: the first report gets
        // AFX_IDM_FIRST_MDICHILD and "&1".
        const int id = AFX_IDM_FIRST_MDICHILD + n;
        const std::string text = "&" + std::to_string(++n) + " " + frame->windowTitle().toStdString();
        if (appendMenuItem(3, ui::MenuItem(id, text)))
            m_windowListIds.push_back(id);
    }
}

// Commands go to the active report (its view: Print, Print Preview, Fonts; its frame: Help),
// then to the application, then to the frame's own (the Window menu).
bool CMainFrame::command(int id) {
    CRptChildFrame *active = ActiveReportFrame();
    // The view comes first. A command it handles may change what is possible next, so the enabled
    // states are refreshed.
    if (active && active->GetView() && active->GetView()->Command(id)) {
        m_app.UpdateCommands();
        return true;
    }
    if (active && id == ID_HELP) {
        active->OnHelp();
        return true;
    }
    // Turns the id back into the report's position, 0 for the first entry.
    const int listed = id - AFX_IDM_FIRST_MDICHILD;
    if (listed >= 0 && listed < static_cast<int>(m_windowListIds.size())) {
        const auto frames = ReportFrames();
        // The reports are listed afresh, since one may have closed after the menu was filled. A
        // position past the end does nothing but still counts as handled.
        if (listed < static_cast<int>(frames.size()))
            frames[static_cast<std::size_t>(listed)]->ActivateFrame();
        return true;
    }
    if (m_app.OnCommand(id))
        return true;
    switch (id) {
    case ID_WINDOW_CASCADE: mdiArea()->cascadeSubWindows(); return true;
    case ID_WINDOW_TILE_HORZ:
    case ID_WINDOW_ARRANGE: mdiArea()->tileSubWindows(); return true;
    default: return ui::MdiFrame::command(id);
    }
}

bool CMainFrame::event(QEvent *event) {
    // Messages posted with ui::postMessage arrive here as events; all other events go to the base
    // class.
    if (event->type() == ui::MessageEvent::eventType()) {
        auto *message = static_cast<ui::MessageEvent *>(event);
        message->setResult(OnStationMessage(message->number(), message->wParam(), message->lParam()));
        return true;
    }
    return ui::MdiFrame::event(event);
}

std::int64_t CMainFrame::OnStationMessage(std::uint32_t number, std::uint64_t wParam, std::int64_t lParam) {
    switch (number) {
    case kMsgShowReport:
        // A request to show a report waits while the application is busy, but goes through during
        // printing. An operator change waits in both cases.
        if (m_app.IsBusy() && !m_app.m_bPrinting) {
            PostLater(number, wParam, lParam);
            return 0;
        }
        return m_app.OnShowReport(wParam);
    case kMsgOperatorChange:
        if (m_app.IsBusy()) {
            PostLater(number, wParam, lParam);
            return 0;
        }
        return m_app.OnOperatorChange();
    case kMsgCloseReportManager:
        // Posted rather than closed directly, so that this message is finished before closing
        // starts.
        ui::postMessage(this, ui::MsgClose);
        return 0;
    case ui::MsgClose: close(); return 0;
    default: return 0;
    }
}

// The message comes back through OnStationMessage and is tested again, so it may wait several
// rounds, and messages that arrive meanwhile can be handled before it. The timer belongs to this
// window and lapses with it.
void CMainFrame::PostLater(std::uint32_t number, std::uint64_t wParam, std::int64_t lParam) {
    QTimer::singleShot(kRetryMs, this, [this, number, wParam, lParam] { ui::postMessage(this, number, wParam, lParam); });
}

// A report being built, printed or previewed runs inside its view, and a logon may be waiting
// for the stations: the frame closes once that has ended.
void CMainFrame::closeEvent(QCloseEvent *event) {
    if (m_app.IsBusy()) {
        // Ignoring the event keeps the window open; the posted MsgClose calls close() again later.
        event->ignore();
        PostLater(ui::MsgClose, 0, 0);
        return;
    }
    ui::MdiFrame::closeEvent(event);
}

// The reports are destroyed before the extracted files are deleted, so no report window is left by
// then.
void CMainFrame::cleanupWindow() {
    RecordPlacement();
    CloseAllReports();
    if (m_app.m_bArchiveExtracted)
        m_app.DeleteExtracted();
}

// The normal position and size with the window system's frame, and the show command.
void CMainFrame::RecordPlacement() {
    WindowPlacement &placement = m_app.MainPlacement();
    const QRect border = frameGeometry(), client = geometry();
    // A minimized or maximized window records the geometry it would return to.
    const QRect normal = isMinimized() || isMaximized() ? normalGeometry() : client;
    // The reverse of the step in ShowWithCommand: with the margins of that example, a client area
    // of 784 by 561 is recorded as 800 by 600.
    const QRect outer = normal.adjusted(border.left() - client.left(), border.top() - client.top(),
                                        border.right() - client.right(), border.bottom() - client.bottom());
    placement.x = outer.left();
    placement.y = outer.top();
    placement.w = outer.width();
    placement.h = outer.height();
    placement.show = isMinimized() ? ShowMinimized : (isMaximized() ? ShowMaximized : ShowNormal);
}

// The reports go with the program; their windows are destroyed, not asked to close.
void CMainFrame::CloseAllReports() {
    // ReportFrames returns a vector of its own, so deleting a frame does not disturb the loop.
    for (CRptChildFrame *frame : ReportFrames())
        delete frame;
}

} // namespace orvessa::reports
