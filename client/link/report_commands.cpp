// ZandrelWindow: reports through the report manager, and finding the suite's other programs.
#include "client/shell/zandrel_window.h"

#include "common/names.h"
#include "custlib/program_window.h"

#include <QApplication>
#include <cstdio>

namespace orvessa {

// With a class, by the class alone; otherwise by the title, with the logged-on operator's
// user id after it as the suite's programs show it.
std::optional<ipc::WindowHandle> ZandrelWindow::FindWindow(const std::string &windowClass, const std::string &title) {
    if (!windowClass.empty())
        return ipc::findWindow(windowClass, "");
    if (IsLoggedOn())
        return ipc::findWindow("", title + " - USER: " + operator_.userId);
    return ipc::findWindow("", title);
}

// A running report manager opens the report; otherwise it is started with the letter and the
// operator's user id as its two arguments.
void ZandrelWindow::ShowReport(char letter) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    if (!reports_.OpenReport(letter) &&
        !ExecProgram(ProgramTable[PT_ExeReports], {std::string(1, letter), operator_.userId}, ShowNormal))
        std::fprintf(stderr, "orvessa: the report manager could not be started (error %d)\n", LastStartError());
    QApplication::restoreOverrideCursor();
}

bool ZandrelWindow::NotifyReportManagerLogon() { return reports_.NotifyOperator(operator_.userId); }

} // namespace orvessa
