// kindrel_archive_partner USERID PASSWORD ARCHIVE: the report manager in a process of its own, as
// kindrel32 runs it, with an operator who types the logon, chooses ARCHIVE (a file of ArchiveDir)
// in the Archive dialog and opens the Operator report. It writes the dialog's lines, the title,
// the folder the reports read, the report's user ids and any message, then ends as the program ends.
#include "platform/ui/list_controls.h"
#include "platform/ui/test_hooks.h"
#include "programs/kindrel/resources/kindrel_resources.h"
#include "reports/app/main_frame.h"
#include "reports/app/report_app.h"
#include "reports/app/report_frame.h"
#include "reports/app/report_ids.h"
#include "reports/app/report_table.h"
#include "reports/print_view.h"

#include <QLineEdit>
#include <QTest>
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

using namespace orvessa;
using namespace orvessa::reports;

namespace {

std::string Joined(const std::vector<std::string> &items) {
    std::string out;
    for (const std::string &item : items)
        out += (out.empty() ? "" : "|") + item;
    return out;
}

} // namespace

int main(int argc, char **argv) {
    if (argc < 4)
        return 2;
    std::signal(SIGPIPE, SIG_IGN);
    const std::string user = argv[1], password = argv[2], archive = argv[3];
    RegisterKindrelResources();
    int appArgc = 1;
    char name[] = "kindrel32";
    char *appArgv[] = {name, nullptr};
    CReportApp app(appArgc, appArgv);
    ui::BoxRecorder boxes; // a message would otherwise wait for an operator who is not there

    ui::queueDialogDriver([&](ui::Dialog &dialog) {
        dialog.control<QLineEdit>(IDC_LOGON_USERID)->setText(QString::fromStdString(user));
        dialog.control<QLineEdit>(IDC_LOGON_PASSWORD)->setText(QString::fromStdString(password));
        dialog.notify(ui::IdOk, ui::Notify::Clicked);
    });
    if (!app.InitInstance()) {
        app.ExitInstance();
        return 1;
    }
    std::vector<std::string> lines;
    ui::queueDialogDriver([&](ui::Dialog &dialog) {
        auto *list = dialog.control<ui::ListBox>(IDC_ARCHIVE_LIST);
        for (int i = 0; i < list->GetCount(); ++i)
            lines.push_back(list->GetString(i).toStdString());
        list->SetSelIndex(list->FindExactString(QString::fromStdString(archive)));
        dialog.notify(IDC_ARCHIVE_LIST, ui::Notify::DoubleClicked);
    });
    app.MainFrame()->command(ID_ARCHIVE);
    QTest::qWait(50);
    std::printf("lines %s\n", Joined(lines).c_str());
    std::printf("title %s\n", app.MainFrame()->windowTitle().toStdString().c_str());
    std::printf("folder %s\n", app.Settings().currentDatabaseDir.c_str());

    app.MainFrame()->command(kReports[RptOperator].commandId);
    std::vector<std::string> ids;
    if (CMainDoc *doc = app.OpenDocument(RptOperator); doc && doc->GetFrame() && doc->GetFrame()->GetView())
        if (auto *list = doc->GetFrame()->GetView()->control<ui::ListBox>(50))
            for (int i = 1; i < list->GetCount(); ++i) // the first line is the heading
                ids.push_back(list->GetString(i).toStdString());
    std::sort(ids.begin(), ids.end());
    std::printf("ids %s\n", Joined(ids).c_str());
    for (const auto &box : boxes.boxes)
        std::printf("box %s\n", box.text.c_str());
    std::fflush(stdout);

    app.MainFrame()->close();
    QTest::qWait(50);
    app.ExitInstance();
    return 0;
}
