#pragma once
// The operator of a test's stand-in for the commander station, a process of its own: given on
// its command line, then changed by lines on standard input.
#include "common/dde/dde_stations.h"
#include "tests/support/stdin_lines.h"

#include <iostream>
#include <memory>
#include <sstream>
#include <string>

namespace orvessa::test {

inline StationOperator OperatorOf(const std::string &userId, const std::string &mask) {
    StationOperator op;
    op.userId = userId;
    op.name = userId;
    op.privilegeMask = std::stod(mask);
    return op;
}

// The service answers with `current`, which "op <user id> <mask>" logs on (as the station's
// logon does) and "off" logs off, each change told to the service's links and answered
// "changed"; "quit" ends. Keep the answer alive while lines are wanted.
inline std::unique_ptr<QSocketNotifier> OnOperatorLines(ZandrelService &service, StationOperator &current) {
    service.Operator()->SetOperatorSource([&current] { return current; });
    return OnInputLines([&service, &current](const std::string &text) {
        std::istringstream line(text);
        std::string verb, userId, mask;
        line >> verb >> userId >> mask;
        if (verb == "quit") {
            QCoreApplication::exit(0);
            return;
        }
        current = verb == "op" ? OperatorOf(userId, mask) : StationOperator{};
        service.Operator()->OperatorChanged();
        std::cout << "changed" << std::endl;
    });
}

} // namespace orvessa::test
