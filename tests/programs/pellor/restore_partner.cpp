// restore_partner DESTINATION [N [all-history]]: the restore window restores the first database
// archive (or, with all-history, every history archive) into DESTINATION, every question
// answered Yes; with N above 0 it kills itself (SIGKILL) at the archiver's Nth progress report,
// as a restore cut short by a crash or a kill.
#include "client/archive/tarchive.h"
#include "platform/ui/test_hooks.h"
#include "programs/pellor/resources/pellor_resources.h"
#include "utilities/pellor/restore_window.h"

#include <QApplication>
#include <QLineEdit>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

using namespace orvessa;

int main(int argc, char **argv) {
    if (argc < 2)
        return 2;
    const int killAt = argc > 2 ? std::atoi(argv[2]) : 0;
    QApplication qt(argc, argv);
    RegisterPellorResources();
    int reports = 0;
    client::TArchive::StepHook = [&](const char *) {
        if (++reports == killAt)
            std::raise(SIGKILL);
    };
    ui::BoxRecorder boxes;
    RestoreWindow window;
    window.create();
    if (argc > 3 && std::string(argv[3]) == "all-history")
        window.notify(RestoreWindow::IdAllHistory, ui::Notify::Clicked);
    window.control<QLineEdit>(RestoreWindow::IdDestination)->setText(QString::fromLocal8Bit(argv[1]));
    window.notify(RestoreWindow::IdRestore, ui::Notify::Clicked);
    for (const auto &box : boxes.boxes)
        std::printf("box %s\n", box.text.c_str());
    std::printf("reports %d\n", reports);
    return 0;
}
