// restore_partner DESTINATION [N]: the restore window restores the first database archive into
// DESTINATION, every question answered Yes; with N it kills itself (SIGKILL) at the archiver's
// Nth progress report, as a restore cut short by a crash or a kill.
#include "client/tarchive.h"
#include "platform/ui/test_hooks.h"
#include "programs/pellor/resources/pellor_resources.h"
#include "utilities/pellor/restore_window.h"

#include <QApplication>
#include <QLineEdit>
#include <csignal>
#include <cstdio>
#include <cstdlib>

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
    window.control<QLineEdit>(RestoreWindow::IdDestination)->setText(QString::fromLocal8Bit(argv[1]));
    window.notify(RestoreWindow::IdRestore, ui::Notify::Clicked);
    for (const auto &box : boxes.boxes)
        std::printf("box %s\n", box.text.c_str());
    std::printf("reports %d\n", reports);
    return 0;
}
