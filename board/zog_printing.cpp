/*
 * Prints the video area of the screen and holds the dialogs that go with it. Print freezes the
 * video, asks for a scaling, copies the screen into a 24-bit DIB and gives it to PrintDib, which
 * turns it into a QImage and draws it on one page while a status dialog listens for Cancel. The
 * printer chosen in PrintSetup and the scaling live in the session, so they carry over from one
 * print to the next.
 */
#include "board/zog_printing.h"

#include "board/zog_dialogs.h"
#include "board/zog_frame.h"
#include "platform/board/zov.h"
#include "platform/ui/common_dialogs.h"
#include "platform/ui/printing.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <cstring>
#include <new>

namespace orvessa::zog {

namespace {

// The scaling buttons are numbered in a row, so an id less kNoScaling is the choice 0, 1 or 2 that
// PrintDestination takes.
constexpr int kNoScaling = 100, kFillThePage = 102;
constexpr int kDocumentLine = 401, kPrinterLine = 402, kProgressLine = 403, kStatusButton = 404;
constexpr std::size_t kDocumentNameShown = 31;

void SetLabel(ui::Dialog &dialog, int id, const std::string &text) {
    if (auto *label = dialog.control<QLabel>(id))
        label->setText(QString::fromStdString(text));
}

// The device and the port the job goes to, as the status dialog names them: a printer by its
// description on its queue, a PDF file on its path.
std::pair<std::string, std::string> DeviceAndPort(const ui::PrintTarget &target) {
    // A PDF path wins over a printer name, here as in Restore.
    if (!target.pdfFile.empty())
        return {"PDF", target.pdfFile};
    const QPrinterInfo info = QPrinterInfo::printerInfo(QString::fromStdString(target.printer));
    const QString description = info.description().isEmpty() ? info.printerName() : info.description();
    return {description.toStdString(), target.printer};
}

// The printer as the last print dialog left it.
void Restore(QPrinter &printer, const ui::PrinterSetup &setup) {
    if (!setup.target.pdfFile.empty()) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(setup.target.pdfFile));
    } else {
        printer.setPrinterName(QString::fromStdString(setup.target.printer));
    }
    const QSizeF page = setup.pageMm;
    // QPageSize wants the upright size and the orientation turns it: 297 by 210 mm becomes 210 by
    // 297 with Landscape. Passing the wide size with Landscape would turn the page twice.
    const QSizeF portrait(std::min(page.width(), page.height()), std::max(page.width(), page.height()));
    printer.setPageSize(QPageSize(portrait, QPageSize::Millimeter));
    printer.setPageOrientation(page.width() > page.height() ? QPageLayout::Landscape : QPageLayout::Portrait);
}

} // namespace

// The products reach beyond 32 bits on a 1200 dpi page, so they are taken in 64.
ZogRect PrintDestination(const PrintPage &page, int pictureWidth, int pictureHeight, int choice) {
    // Unscaled, one picture pixel takes one printer dot, from the top-left corner.
    if (choice == 0)
        return {0, 0, pictureWidth, pictureHeight};
    // Other choices, and sizes or resolutions that would divide by zero, fill the page without
    // regard to shape.
    if (choice != 1 || pictureWidth <= 0 || pictureHeight <= 0 || page.dpiX <= 0 || page.dpiY <= 0)
        return {0, 0, page.width, page.height};
    // Tries the full page width first. A 640 by 480 picture on a 4800 by 6600 page at 600 dpi both
    // ways gets height 3600 and starts at y 1500. The two resolutions keep the shape right where
    // they differ.
    const long long height = static_cast<long long>(page.dpiY) * page.width * pictureHeight /
                             (static_cast<long long>(page.dpiX) * pictureWidth);
    if (height <= page.height)
        return {0, static_cast<int>((page.height - height) / 2), page.width, static_cast<int>(height)};
    // Too tall at full width, so the height is fixed instead: on a 6600 by 4800 page the same
    // picture would need 4950 lines, so it gets 6400 by 4800, starting at x 100.
    const long long width = static_cast<long long>(page.dpiX) * page.height * pictureWidth /
                            (static_cast<long long>(page.dpiY) * pictureHeight);
    return {static_cast<int>((page.width - width) / 2), 0, static_cast<int>(width), page.height};
}

// Returns a null image for anything but an uncompressed-size, bottom-up 24-bit DIB with a 40-byte
// header; a buffer longer than needed is accepted.
QImage DibToImage(const std::uint8_t *dib, std::size_t size) {
    std::int32_t header[10] = {};
    if (!dib || size < sizeof header)
        return {};
    std::memcpy(header, dib, sizeof header);
    const int width = header[1], height = header[2];
    // The fourth word holds two 16-bit fields, planes 1 in the low half and 24 bits per pixel in
    // the high half.
    if (header[0] != 40 || width <= 0 || height <= 0 || header[3] != (1 | 24 << 16) || width > 0x7FFF ||
        height > 0x7FFF)
        return {};
    // DIB rows are padded to four bytes: 5 pixels take 15 bytes, stored as 16.
    const std::size_t stride = (static_cast<std::size_t>(width) * 3 + 3) & ~std::size_t(3);
    if (size - sizeof header < stride * static_cast<std::size_t>(height))
        return {};
    QImage image(width, height, QImage::Format_RGB888);
    for (int y = 0; y < height; ++y) {
        // The DIB stores its bottom row first, so the top image line comes from the last row.
        const std::uint8_t *row = dib + sizeof header + stride * static_cast<std::size_t>(height - 1 - y);
        std::uint8_t *line = image.scanLine(y);
        for (int x = 0; x < width; ++x) {
            // DIB pixels are blue, green, red; the image wants red first.
            line[3 * x] = row[3 * x + 2];
            line[3 * x + 1] = row[3 * x + 1];
            line[3 * x + 2] = row[3 * x];
        }
    }
    return image;
}

int PrintDib(ZogSession &session, const std::vector<std::uint8_t> &dib, const std::string &document) {
    // A default found here stays in the session for later prints.
    if (!session.printer)
        session.printer = ui::defaultPrinterSetup();
    if (!session.printer || (session.printer->target.printer.empty() && session.printer->target.pdfFile.empty()))
        return -1;
    const QImage picture = DibToImage(dib.data(), dib.size());
    if (picture.isNull())
        return -1;
    const auto [device, port] = DeviceAndPort(session.printer->target);
    QWidget *owner = QApplication::activeWindow() ? QApplication::activeWindow() : &session.Frame();
    PrintStatusDialog status(owner, document, device, port);
    status.create();
    ui::PrintJob job;
    job.title = "GDIPRINT";
    job.pageMm = session.printer->pageMm;
    job.pages = 1;
    bool started = false;
    // The job's pauses let the windows work, so the status dialog's Cancel is heard.
    job.keepGoing = [&] {
        // The progress line changes at the first pause only.
        if (!started) {
            started = true;
            status.ShowSending();
        }
        QCoreApplication::processEvents();
        return !status.Aborted();
    };
    // Copied, so that events handled during the job cannot change the scaling under it.
    const int choice = session.printScaling;
    job.paintPage = [&](QPainter &painter, const QRectF &sheet, int) {
        const PrintPage page{static_cast<int>(sheet.width()), static_cast<int>(sheet.height()),
                             painter.device()->logicalDpiX(), painter.device()->logicalDpiY()};
        const ZogRect to = PrintDestination(page, picture.width(), picture.height(), choice);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, false); // colour on colour: no blending
        painter.setRenderHint(QPainter::LosslessImageRendering); // the frame as grabbed, not as JPEG
        painter.drawImage(QRect(to.x, to.y, to.width, to.height), picture);
    };
    const bool printed = ui::printPages(session.printer->target, job);
    status.hide();
    return printed ? 0 : -1;
}

PrintScalingDialog::PrintScalingDialog(ZogSession &session) : ui::Dialog(&session.Frame(), 120), session_(session) {
    // Stored at the click, so the choice stays for the next print even when the dialog is
    // cancelled.
    for (int id = kNoScaling; id <= kFillThePage; ++id)
        respond(id, ui::Notify::Clicked, [this, id] { session_.printScaling = id - kNoScaling; });
}

void PrintScalingDialog::setupWindow() {
    ui::Dialog::setupWindow();
    for (int id = kNoScaling; id <= kFillThePage; ++id)
        if (auto *b = control<QAbstractButton>(id))
            b->setChecked(id - kNoScaling == session_.printScaling);
    CentreOver(this, session_.Frame().ClientOnScreen());
}

void PrintScalingDialog::showEvent(QShowEvent *event) {
    ui::Dialog::showEvent(event);
    // Centred again at the first showing, when the frame's size is known; later showings leave the
    // dialog where it is.
    if (!shown_) {
        shown_ = true;
        CentreOver(this, session_.Frame().ClientOnScreen());
    }
}

PrintStatusDialog::PrintStatusDialog(QWidget *owner, const std::string &document, const std::string &device,
                                     const std::string &port)
    : ui::Dialog(owner, 130) {
    // PrintDib must go on working while this dialog is open, so it does not block.
    setModal(false);
    respond(kStatusButton, ui::Notify::Clicked, [this] { aborted_ = true; });
    showControl(kStatusButton, false);
    SetLabel(*this, kDocumentLine, "Printing '" + document.substr(0, kDocumentNameShown) + "'");
    SetLabel(*this, kPrinterLine, "on " + device + " on " + port);
}

void PrintStatusDialog::setupWindow() {
    ui::Dialog::setupWindow();
    if (QWidget *cancel = control(ui::IdCancel))
        cancel->setFocus();
}

void PrintStatusDialog::ShowSending() { SetLabel(*this, kProgressLine, "Sending bitmap to printer..."); }

void ZogSession::PrintSetup() {
    StopLive();
    const bool wasLive = live;
    // Cleared while the dialog is open and put back before StartLive, so live video resumes only
    // as it was.
    live = false;
    QPrinter setup(QPrinter::HighResolution);
    if (printer)
        Restore(setup, *printer);
    // Cancelling keeps the earlier printer.
    if (ui::printSetup(frame_, setup))
        printer = ui::setupOf(setup);
    live = wasLive;
    StartLive();
}

void ZogSession::Print() {
    Freeze();
    if (PrintScalingDialog(*this).execute() != ui::IdOk)
        return;
    std::vector<std::uint8_t> dib;
    try {
        // Room for the header and an upper bound on the padded rows: width 5 needs 16 bytes a row
        // and gets 24.
        dib.assign(static_cast<std::size_t>(video.width + 3) * static_cast<std::size_t>(video.height) * 3 + 40, 0);
    } catch (const std::bad_alloc &) {
        return;
    }
    // The cursor is hidden during the copy to stay out of the printed picture.
    HideCursor();
    ZOV_ScreenToDIB(video.x, video.y, video.width, video.height, 0, dib.data());
    ShowCursor();
    PrintDib(*this, dib, "Sparvel ZOG");
}

} // namespace orvessa::zog
