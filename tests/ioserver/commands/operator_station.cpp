// The commander station's side of the I/O server's operator link, in a process of its own:
// the DDE service "Commander" with the station's "Operator" topic.
//
//   operator_station [<user id> <privilege mask>]
//
// Prints "ready" once the service is offered, then takes lines on standard input:
// "op <user id> <mask>" logs that operator on (as the station's logon does), "off" logs off,
// "quit" ends. Each change is answered with "changed".
#include "common/dde/dde_application.h"
#include "common/dde/dde_stations.h"
#include "tests/support/operator_lines.h"

#include <QCoreApplication>

#include <iostream>

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    StationOperator current;
    if (argc == 3)
        current = orvessa::test::OperatorOf(argv[1], argv[2]);
    UseStationBuild(StationBuild::Commander);
    DDEApplication dde("Commander");
    dde.InitializeDDE();
    auto *service = new ZandrelService("Commander");
    const auto input = orvessa::test::OnOperatorLines(*service, current);
    std::cout << "ready" << std::endl;
    return app.exec();
}
