/*
 * Puts the table layer's two switches and trace file name into a dialog and takes them back on
 * "Done". setupWindow fills the controls from the settings in force; cmOk reads the controls,
 * passes the values to the running program and then writes the same values to the ini file. Until
 * cmOk runs, edits live only in the controls.
 */
#include "ioserver/windows/diagnostics_dialog.h"

#include "common/pxmanager.h"
#include "platform/ini/ini.h"

#include <QCheckBox>
#include <QLineEdit>

#include <optional>

namespace orvessa {

namespace {

using ui::ControlKind;
using ui::IdNone;

constexpr const char *kSection = "IOServer";

} // namespace

const ui::DialogResource &DiagnosticsDialog::Resource() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const ui::DialogResource resource{
        kResourceId,
        "Diagnostics",
        {
            {ID_DEBUG, ControlKind::CheckBox, "&Database Debug On"},
            {ID_TRACE, ControlKind::CheckBox, "&Trace On"},
            {IdNone, ControlKind::Label, "Trace File:"},
            {ID_TRACE_FILE, ControlKind::Edit, "", ui::StyleNone, kTraceFileEditLength},
            {ui::IdOk, ControlKind::DefaultButton, "&Done"},
            {ui::IdCancel, ControlKind::PushButton, "&Cancel"},
        }};
    return resource;
}

DiagnosticsDialog::DiagnosticsDialog(QWidget *parent) : ui::Dialog(parent, Resource()) {}

void DiagnosticsDialog::setupWindow() {
    ui::Dialog::setupWindow();
    const pxProcessSettings &settings = pxSettings();
    control<QCheckBox>(ID_DEBUG)->setChecked(settings.debug);
    control<QCheckBox>(ID_TRACE)->setChecked(settings.trace);
    control<QLineEdit>(ID_TRACE_FILE)->setText(QString::fromStdString(settings.traceFile));
}

void DiagnosticsDialog::cmOk() {
    const bool debug = control<QCheckBox>(ID_DEBUG)->isChecked();
    const bool trace = control<QCheckBox>(ID_TRACE)->isChecked();
    // toStdString gives UTF-8, so the limit counts bytes, not characters; a shorter name, even an
    // empty one, passes unchanged.
    const std::string traceFile = control<QLineEdit>(ID_TRACE_FILE)->text().toStdString().substr(0, kTraceFileLength);
    pxStoreDiagnostics(debug, trace, traceFile);
    ini::writeProfileString(kSection, "Debug", debug ? "1" : "0");
    ini::writeProfileString(kSection, "Trace", trace ? "1" : "0");
    // Without a name the next start traces to the default file.
    ini::writeProfileString(kSection, "TraceFile",
                            traceFile.empty() ? std::nullopt : std::optional<std::string>(traceFile));
    closeWindow(ui::IdOk);
}

} // namespace orvessa
