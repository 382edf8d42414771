// CReportApp: the printer the reports print on, and the Print Setup command. The choice is
// kept in [Report Manager] "PrintDevice" as the printer's name, its make and model and an
// output file, joined by commas (an output file means the pages go to that PDF file).
#include "platform/ini/ini.h"
#include "platform/paths/paths.h"
#include "platform/ui/common_dialogs.h"
#include "reports/app/main_frame.h"
#include "reports/app/report_app.h"
#include "reports/app/report_ids.h"

#include <QPrinter>
#include <QPrinterInfo>
#include <QStringList>

namespace orvessa::reports {

namespace {

constexpr const char *kSection = "Report Manager";
constexpr const char *kDeviceKey = "PrintDevice";
constexpr std::size_t kDeviceBuffer = 81;

// The make and model as the key keeps it: a comma would split it.
QString MakeAndModel(const QString &printer) {
    return QPrinterInfo::printerInfo(printer).makeAndModel().replace(QLatin1Char(','), QLatin1Char(' '));
}

} // namespace

// No printer, or no default one: the messages, and the default printer stays. A stored
// printer that is still installed (with the same make and model) becomes the device.
void CReportApp::LoadPrintDevice() {
    m_printDevice = {};
    const QStringList stored =
        QString::fromStdString(ini::profileString(kSection, kDeviceKey, "", kDeviceBuffer)).split(QLatin1Char(','));
    const QString name = stored.value(0), driver = stored.value(1), output = stored.value(2);
    if (!output.isEmpty()) {
        m_printDevice = ui::PrintTarget::toPdf(paths::hostPath(output.toStdString()));
        return;
    }
    const QStringList installed = QPrinterInfo::availablePrinterNames();
    if (installed.isEmpty()) {
        ShowErrorMessage(IDS_NO_PRINTERS);
        return;
    }
    if (QPrinterInfo::defaultPrinterName().isEmpty()) {
        ShowErrorMessage(IDS_NO_DEFAULT_PRINTER);
        return;
    }
    if (name.isEmpty() || !installed.contains(name) || (!driver.isEmpty() && driver != MakeAndModel(name)))
        return;
    m_printDevice = ui::PrintTarget::toPrinter(name.toStdString());
}

void CReportApp::OnFilePrintSetup() {
    LoadPrintDevice();
    QPrinter printer;
    if (!m_printDevice.pdfFile.empty()) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(m_printDevice.pdfFile));
    } else if (!m_printDevice.printer.empty()) {
        printer.setPrinterName(QString::fromStdString(m_printDevice.printer));
    }
    if (!ui::printSetup(MainFrame(), printer))
        return;
    const QString device = printer.printerName();
    const QString output = printer.outputFileName();
    if (device.isEmpty() && output.isEmpty()) {
        ShowErrorMessage(IDS_NO_DEFAULT_PRINTER);
        return;
    }
    const QString driver = device.isEmpty() ? QString() : MakeAndModel(device);
    ini::writeProfileString(kSection, kDeviceKey, QStringList{device, driver, output}.join(QLatin1Char(',')).toStdString());
    m_printDevice = output.isEmpty() ? ui::PrintTarget::toPrinter(device.toStdString())
                                     : ui::PrintTarget::toPdf(output.toStdString());
}

} // namespace orvessa::reports
