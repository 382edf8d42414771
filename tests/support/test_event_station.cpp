// The commander station's side of test events, in a process of its own: the DDE service
// "Commander" as the commander station offers it (it answers "OK" to "TestEvent Started" and
// links the test-event program's "Exception" item again), and the link on that item.
//
//   test_event_station [<user id> <privilege mask>]
//
// Prints "ready" once the service is offered, "asked" when asked whether it takes test events,
// "linked" each time the link stands, and
// "event <text>" for each event text that arrives, its carriage returns written "\r". Takes
// lines on standard input: "op <user id> <mask>" logs that operator on, "off" logs off, "quit"
// ends; each change is answered with "changed".
#include "common/dde/dde_application.h"
#include "common/dde/dde_station_conversations.h"
#include "common/dde/dde_stations.h"
#include "tests/support/operator_lines.h"

#include <QCoreApplication>

#include <iostream>
#include <string>

namespace {

std::string visible(const std::string &text) {
    std::string out;
    for (char c : text)
        out += c == '\r' ? std::string("\\r") : std::string(1, c);
    return out;
}

void link(EvTestEventConv &events) {
    if (events.Link())
        std::cout << "linked" << std::endl;
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    StationOperator current;
    if (argc == 3)
        current = orvessa::test::OperatorOf(argv[1], argv[2]);
    UseStationBuild(StationBuild::Commander);
    DDEApplication dde("Commander");
    dde.InitializeDDE();
    auto *events =
        new EvTestEventConv([](const std::string &text) { std::cout << "event " << visible(text) << std::endl; });
    auto *service = new ZandrelService("Commander");
    const auto input = orvessa::test::OnOperatorLines(*service, current);
    service->Operator()->SetRelinkTestEvents([events] {
        std::cout << "asked" << std::endl;
        link(*events);
    });
    // A test-event program already running is linked now; one that starts later asks.
    link(*events);
    std::cout << "ready" << std::endl;
    return app.exec();
}
