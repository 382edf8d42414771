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

#include <QCoreApplication>
#include <QSocketNotifier>

#include <iostream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

StationOperator current;

StationOperator operatorOf(const std::string &userId, const std::string &mask) {
    StationOperator op;
    op.userId = userId;
    op.name = userId;
    op.privilegeMask = std::stod(mask);
    return op;
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    if (argc == 3)
        current = operatorOf(argv[1], argv[2]);
    UseStationBuild(StationBuild::Commander);
    DDEApplication dde("Commander");
    dde.InitializeDDE();
    auto *service = new ZandrelService("Commander");
    service->Operator()->SetOperatorSource([] { return current; });
    std::cout << "ready" << std::endl;

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    std::string pending;
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char buffer[1024];
        const ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
        if (n <= 0) {
            QCoreApplication::exit(0);
            return;
        }
        pending.append(buffer, static_cast<std::size_t>(n));
        for (auto nl = pending.find('\n'); nl != std::string::npos; nl = pending.find('\n')) {
            std::istringstream line(pending.substr(0, nl));
            pending.erase(0, nl + 1);
            std::string verb, userId, mask;
            line >> verb >> userId >> mask;
            if (verb == "quit") {
                QCoreApplication::exit(0);
                return;
            }
            current = verb == "op" ? operatorOf(userId, mask) : StationOperator{};
            service->Operator()->OperatorChanged();
            std::cout << "changed" << std::endl;
        }
    });
    return app.exec();
}
