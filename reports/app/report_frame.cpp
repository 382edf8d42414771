/*
 * Creates the report windows and keeps their show state and position in the settings. The
 * template's OpenDocumentFile joins a frame, a document and a view, puts the frame into its host
 * and shows it. The frame reads its section when constructed, follows its normal position as it
 * moves, copies that position to m_nX and m_nY on closing and writes the values back when
 * destroyed. The document is the frame's child, so deleting the frame ends both.
 */
#include "reports/app/report_frame.h"

#include "platform/ini/ini.h"
#include "platform/resources/resources.h"
#include "platform/ui/bitmaps.h"
#include "platform/ui/help.h"
#include "platform/ui/message_box.h"
#include "reports/app/report_ids.h"
#include "reports/print_view.h"

#include <QApplication>
#include <QCloseEvent>
#include <QIcon>
#include <QMdiArea>
#include <algorithm>

namespace orvessa::reports {

namespace {

constexpr const char *kApplicationName = "ReportMan";

// Shows an MDI child as a stored show command asks.
void ShowWithCommand(QMdiSubWindow *frame, int show) {
    // Commands 4, 7 and 8 skip the activation, so another report can stay the active one.
    if (show != 7 && show != 4 && show != 8)
        if (QMdiArea *area = frame->mdiArea())
            area->setActiveSubWindow(frame);
    switch (show) {
    case 2:
    case 6:
    case 7: frame->showMinimized(); break;
    case 3: frame->showMaximized(); break;
    // The default command, 9, ends here, as does any stored value not listed.
    default: frame->showNormal(); break;
    }
}

} // namespace

// Null until SetDocument has made the frame the parent.
CRptChildFrame *CMainDoc::GetFrame() const { return qobject_cast<CRptChildFrame *>(parent()); }

// Members are initialised in the order of their declaration, so the three settings are read before
// section is moved from. Declaring m_strSection ahead of them would make them read an emptied
// name.
CRptChildFrame::CRptChildFrame(std::string section)
    : m_nShowCmd(ini::profileInt(section, "Show", kShowRestore)), m_nY(ini::profileInt(section, "Y", 0)),
      m_nX(ini::profileInt(section, "X", 0)), m_strSection(std::move(section)) {
    // Closing thus destroys the frame, and the destructor saves its settings.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowIcon(QIcon(ui::loadBitmap(kIconReport)));
}

CRptChildFrame::~CRptChildFrame() {
    ini::writeProfileString(m_strSection, "Show", std::to_string(m_nShowCmd));
    ini::writeProfileString(m_strSection, "X", std::to_string(m_nX));
    ini::writeProfileString(m_strSection, "Y", std::to_string(m_nY));
}

void CRptChildFrame::PreCreateWindow() {
    setWindowFlags(Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    // A stored X of -40 and Y of 30 give (0, 30); there is no upper limit.
    m_normalPos = QPoint(std::max(0, m_nX), std::max(0, m_nY));
}

// The MDI area places a new window where it likes; the frame then moves to its own place.
void CRptChildFrame::PlaceFrame() { move(m_normalPos); }

void CRptChildFrame::ActivateFrame(int) { ShowWithCommand(this, m_nShowCmd); }

void CRptChildFrame::SetView(CPrintView *view) { setWidget(view); }

CPrintView *CRptChildFrame::GetView() const { return qobject_cast<CPrintView *>(widget()); }

void CRptChildFrame::SetDocument(CMainDoc *document) {
    document->setParent(this);
    m_pDocument = document;
}

void CRptChildFrame::OnHelp() { ui::showHelp({kHelpFile, ui::HelpCommand::Context, kReportFrameHelpContext, {}}); }

// Where the frame stands while neither minimised nor maximised: its normal position.
void CRptChildFrame::moveEvent(QMoveEvent *event) {
    QMdiSubWindow::moveEvent(event);
    if (!isMinimized() && !isMaximized())
        m_normalPos = pos();
}

void CRptChildFrame::closeEvent(QCloseEvent *event) {
    // The tracked position is used instead of pos(), which for a minimised or maximised frame is
    // not its normal place.
    m_nX = m_normalPos.x();
    m_nY = m_normalPos.y();
    QMdiSubWindow::closeEvent(event);
}

CReportDocTemplate::CReportDocTemplate(int resourceId, ReportWindows windows)
    : m_nResourceId(resourceId), m_windows(std::move(windows)) {}

CMainDoc *CReportDocTemplate::OpenDocumentFile(const std::string &title, bool) {
    auto failed = [] {
        ui::messageBox(QApplication::activeWindow(), res::loadString(AFX_IDP_FAILED_TO_CREATE_DOC), kApplicationName,
                       ui::BoxOk | ui::BoxIconExclamation);
        return nullptr;
    };
    CRptChildFrame *frame = m_windows.Available() ? m_windows.makeFrame() : nullptr;
    if (!frame)
        return failed();
    auto *document = new CMainDoc;
    document->SetTitle(title);
    frame->SetDocument(document);
    frame->setWindowTitle(QString::fromStdString(title));
    frame->PreCreateWindow();
    CPrintView *view = m_windows.makeView(frame);
    if (!view) {
        // The document goes with the frame, so nothing else needs freeing.
        delete frame;
        return failed();
    }
    frame->SetView(view);
    if (m_addToHost)
        m_addToHost(frame);
    frame->PlaceFrame();
    view->OnInitialUpdate();
    frame->ActivateFrame();
    return document;
}

} // namespace orvessa::reports
