// The form, the fonts, the commands and the build of a report view.
#include "reports/print_view.h"

#include "platform/ini/ini.h"
#include "platform/resources/resources.h"
#include "platform/ui/print_dialogs.h"
#include "reports/build_report_dlg.h"
#include "reports/report_app_state.h"
#include "reports/report_texts.h"

#include <QPainter>
#include <QCloseEvent>
#include <QPaintEvent>
#include <climits>

namespace orvessa::reports {

namespace {

// Both bits live in m_nFontType and are stored as a number under FontType, so bold italic is saved
// as 0x300, printed as 768; changing a bit would misread settings already saved.
constexpr unsigned kFontBold = 0x100;
constexpr unsigned kFontItalic = 0x200;
constexpr std::size_t kFaceNameBuffer = 32;
constexpr int kDefaultFontSize = 12;
constexpr int kStateNameBase = 400;
const QColor kFormFace(0xC0, 0xC0, 0xC0);
const QColor kFormShadow(0x80, 0x80, 0x80);

} // namespace

CPrintView::CPrintView(QWidget *parent, const ui::DialogResource &form)
    : ui::Dialog(parent, form), m_nClipLines(INT_MAX) {
    // Under a parent the form becomes a plain child widget instead of a window of its own.
    if (parent)
        setWindowFlags(Qt::Widget);
    // Static texts, buttons and the form itself on light grey.
    QPalette face = palette();
    face.setColor(QPalette::Window, kFormFace);
    face.setColor(QPalette::Button, kFormFace);
    // Greyed texts in the grey a disabled static shows, which the face does not swallow.
    face.setColor(QPalette::Disabled, QPalette::WindowText, kFormShadow);
    face.setColor(QPalette::Disabled, QPalette::ButtonText, kFormShadow);
    setPalette(face);
    // paintEvent fills the whole panel itself, so Qt need not paint a background first.
    setAutoFillBackground(false);
}

CPrintView::~CPrintView() = default;

void CPrintView::OnInitialUpdate() {
    UpdateData(false);
    // The report frame fits the form.
    if (QWidget *frame = parentWidget()) {
        // The form takes its size first, because the frame then measures itself around it.
        adjustSize();
        frame->adjustSize();
    }
}

// A raised panel: light grey with a white edge, a grey shadow along the right and bottom.
void CPrintView::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    const QRect r = rect();
    painter.setPen(Qt::white);
    painter.setBrush(kFormFace);
    // A one-pixel outline reaches one pixel past the rectangle's width and height, so the
    // rectangle is reduced by one: a form 100 wide is outlined in columns 0 to 99.
    painter.drawRect(r.adjusted(0, 0, -1, -1));
    painter.setPen(kFormShadow);
    painter.drawLine(r.right() - 1, r.top() + 1, r.right() - 1, r.bottom() - 1);
    painter.drawLine(r.right() - 1, r.bottom() - 1, r.left(), r.bottom() - 1);
}

void CPrintView::closeEvent(QCloseEvent *event) { event->accept(); }

bool CPrintView::UpdateData(bool saveAndValidate) {
    return transferBuffer().transfer(saveAndValidate ? ui::TransferDirection::OutOfControls
                                                     : ui::TransferDirection::IntoControls,
                                     [this](int id) { return control(id); });
}

// True means that the id was recognised, not that anything was printed; PrintReport may still
// refuse.
bool CPrintView::Command(int id) {
    switch (id) {
    case ID_FILE_PRINT:
        PrintReport();
        return true;
    case ID_FILE_PRINT_PREVIEW:
        PreviewReport();
        return true;
    case ID_FORMAT_FONTS:
        OnFonts();
        return true;
    default:
        return false;
    }
}

bool CPrintView::OnUpdateFilePrint() const { return (ReportApp().m_nPrivilegeMask & kPrivilegePrint) != 0; }

// The section name also becomes the report title, and OnFonts writes back to the section named by
// m_strTitle, so this must run before OnFonts.
void CPrintView::ReadFontSettings(const std::string &section) {
    m_strTitle = section;
    m_szFaceName = ini::profileString(section, "FaceName", "Courier New", kFaceNameBuffer);
    m_nFontType = static_cast<unsigned>(ini::profileInt(section, "FontType", 0));
    m_nFontSize = ini::profileInt(section, "FontSize", kDefaultFontSize);
}

void CPrintView::OnFonts() {
    // The font dialog counts in tenths of a point: size 12 goes in as 120. On the way back the
    // division drops fractions, so 105 becomes 10.
    const ui::FontChoice current{m_szFaceName, m_nFontSize * 10, (m_nFontType & kFontBold) != 0,
                                 (m_nFontType & kFontItalic) != 0};
    const auto chosen = ui::chooseFont(this, "Font", current);
    // With no choice made, neither the members nor the saved settings change. A new choice takes
    // effect when OnBeginPrinting next builds the font.
    if (!chosen)
        return;
    m_nFontSize = chosen->pointSizeTenths / 10;
    m_szFaceName = chosen->face.substr(0, kFaceNameBuffer - 1);
    m_nFontType = (chosen->bold ? kFontBold : 0) | (chosen->italic ? kFontItalic : 0);
    ini::writeProfileString(m_strTitle, "FaceName", m_szFaceName);
    ini::writeProfileString(m_strTitle, "FontType", std::to_string(m_nFontType));
    ini::writeProfileString(m_strTitle, "FontSize", std::to_string(static_cast<unsigned>(m_nFontSize)));
}

// The printer font: the size in points at the printer's resolution, the face, bold and italic.
QFont CPrintView::ReportFont(int dpiY) const {
    QFont font(QString::fromStdString(m_szFaceName));
    const int points = m_nFontSize > 0 ? m_nFontSize : kDefaultFontSize;
    // A point is 1/72 inch, and adding 36 rounds to the nearest pixel: 10 points at 300 dpi give
    // 3036 / 72 = 42. The product is taken in long long so that it cannot overflow an int.
    const long long pixels = (static_cast<long long>(points) * dpiY + 36) / 72;
    font.setPixelSize(static_cast<int>(std::max(1LL, pixels)));
    font.setBold((m_nFontType & kFontBold) != 0);
    font.setItalic((m_nFontType & kFontItalic) != 0);
    return font;
}

// String ids are the code plus 400: code 3 loads string 403.
void CPrintView::LoadStateName(std::string &text, int code) {
    text.clear();
    text = res::loadString(code + kStateNameBase);
}

// The line belongs to the store and lasts until the store loads another chunk. A null makes
// OnPrint take the current page as the last.
const CStringArray *CPrintView::GetReportLine(CReportStore *store, int index) {
    return store ? store->GetAt(index) : nullptr;
}

// Returns the number of lines used, which PrintPageHeader adds to the body's start: with 2, the
// lines of page 1 begin at 6 instead of 4.
int CPrintView::PrintCriteria(ui::PageDevice *dc, int line) {
    PrintText(dc, line, "CPrintView - No search criteria", 0);
    return 2;
}

int CPrintView::PrintReportLine(ui::PageDevice *, int line, int, const CStringArray *) {
    return line >= m_nLinesPerPage ? -1 : 1;
}

void CPrintView::PrepareReport(ui::PageDevice *, CPrintInfo *) {}
int CPrintView::CompareLines(int, int) { return 0; }
int CPrintView::CompareByText(int, int) { return 0; }
int CPrintView::CompareByNumber(int, int) { return 0; }
void CPrintView::SwapLines(int, int) {}
// False stops PrintReport and PreviewReport before anything is queued, so a view that does not
// override this never gets as far as a build.
bool CPrintView::BeginReport() { return false; }
int CPrintView::BuildStep(bool) { return 2; }

// Acts only on a completed report; the store of an unfinished build is dropped by DiscardBuild.
void CPrintView::ClearReport() {
    if (!m_bBuilt)
        return;
    m_bBuilt = false;
    m_pStore.reset();
}

void CPrintView::PrintReport() {
    if (!OnUpdateFilePrint())
        return;
    m_bPreviewRequest = false;
    if (!m_bBuilt && !BeginReport())
        return;
    // Queued, so the command returns before any dialog opens; Qt drops the call if the view is
    // destroyed first. A report already built skips BeginReport and is printed again from its
    // store.
    QMetaObject::invokeMethod(this, [this] { OnBuildAndPrint(); }, Qt::QueuedConnection);
}

// Needs no print privilege: RunPreviewJob passes the privilege to the window as printEnabled, and
// PrintReport tests it again.
void CPrintView::PreviewReport() {
    m_bPreviewRequest = true;
    if (!m_bBuilt && !BeginReport())
        return;
    QMetaObject::invokeMethod(this, [this] { OnBuildAndPrint(); }, Qt::QueuedConnection);
}

int CPrintView::OnBuildAndPrint() {
    // Set before the build, so each way out has to clear it: EndJobUnprinted when the job stops
    // early, OnEndPrinting after a job that ran.
    ReportApp().m_bPrinting = true;
    if (!m_bBuilt && !BuildReport())
        return 0;
    m_bBuilt = true;
    if (m_bPreviewRequest)
        RunPreviewJob();
    else
        RunPrintJob();
    return 0;
}

// Runs the build dialog; a build that did not run to its end is thrown away.
bool CPrintView::BuildReport() {
    CBuildReportDlg dialog(this);
    dialog.DoModal();
    switch (dialog.GetOutcome()) {
    case CBuildReportDlg::Outcome::Built:
        // Finish must come before printing, since GetAt returns null until the store is finished.
        // A view without a store passes as built.
        if (m_pStore && !m_pStore->Finish()) {
            // The message is put together before DiscardBuild destroys the store that supplies the
            // error text.
            DiscardBuild(texts::kBuildFailed + m_pStore->GetError());
            return false;
        }
        return true;
    case CBuildReportDlg::Outcome::Failed:
        DiscardBuild(texts::kBuildFailed + StoreTrouble());
        return false;
    case CBuildReportDlg::Outcome::NoTimer:
        DiscardBuild({}); // its box has been shown
        return false;
    default:
        DiscardBuild(texts::kBuildCancelled);
        return false;
    }
}

void CPrintView::DiscardBuild(const std::string &message) {
    m_bBuilt = false;
    // The store goes before BuildAbandoned, so an override finds GetStore() null. The message
    // comes last, when the printing flag is already clear.
    m_pStore.reset();
    BuildAbandoned();
    EndJobUnprinted();
    if (!message.empty())
        ShowReportMessage(message);
}

void CPrintView::EndJobUnprinted() {
    m_bPreview = false;
    ReportApp().m_bPrinting = false;
}

std::string CPrintView::StoreTrouble() const {
    return m_pStore && m_pStore->Failed() ? m_pStore->GetError() : std::string("the report's lines cannot be read");
}

void CPrintView::BeginSlice(int milliseconds) {
    m_nSliceMs = milliseconds;
    m_slice.start();
}

// The timer is invalid until the first BeginSlice, so a step run without a slice is never told to
// stop.
bool CPrintView::SliceUsedUp() const { return m_slice.isValid() && m_slice.elapsed() >= m_nSliceMs; }

} // namespace orvessa::reports
