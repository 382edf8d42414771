// badgedesigner: the badge designer the card program starts as [Badge] "Cresmark" (no
// arguments, minimised, in the site's environment). It offers DDE service "Cresmark", topic
// "Database", and shows its main window titled with its mode; its own settings are in section
// [Badge Designer] of the site's INI file. It runs until its main window is closed (by a person
// or by another program's close request), SIGTERM or SIGINT, and exits with 0; with 1 when its
// DDE service cannot be offered.
#include "common/dde/dde_application.h"
#include "common/pxmanager.h"
#include "platform/ui/application.h"
#include "tools/badgedesigner/designer/dde_service.h"
#include "tools/badgedesigner/designer/designer.h"
#include "tools/badgedesigner/designer/main_window.h"
#include "tools/badgedesigner/designer/trace.h"

#include <QApplication>

using namespace badgedesigner;

int main(int argc, char **argv) {
    orvessa::ui::Application app(argc, argv, "Cresmark");
    QApplication::setQuitOnLastWindowClosed(false); // capture windows come and go
    std::vector<std::string> notes;
    const Settings settings = Settings::load(&notes);
    Trace trace(settings.traceFile);
    for (const std::string &note : notes)
        trace.line(note);

    UsingSql = false; // the badge table is a table file in every mode
    pxManager manager("Badge Designer");
    DDEApplication dde("Cresmark");
    if (dde.InitializeDDE() != 0) {
        trace.line("cannot start DDE");
        return 1;
    }
    Designer designer(settings, trace);
    // The DDE application owns it.
    const auto *service = new CresmarkService(designer, settings.traceConversations ? &trace : nullptr);
    if (!service->Registered()) {
        trace.line("cannot offer DDE service \"Cresmark\"");
        return 1;
    }
    auto *window = new DesignerWindow(designer, trace);
    app.setMainWindow(window);
    dde.SetMainWindow(window);
    app.closeOnTerminationSignals(); // its window's close, as another program's close request
    trace.line("started: " + designer.title());
    const int code = app.run();
    trace.line("closed");
    return code;
}
