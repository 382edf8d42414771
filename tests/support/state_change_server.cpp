// The I/O server's "ChangeOfState" item (service "IOServer", topic "Event") in a process of
// its own, so that a station's dialogs link to another program as they link to the server.
//
//   state_change_server
//
// Prints "ready" once the service is offered. Takes lines on standard input: "publish <text>"
// advises the text to every link ("published" when done), "count" prints
// "links <advise links> conversations <conversations>", "quit" ends.
#include "common/dde/dde_application.h"
#include "common/dde/dde_server.h"
#include "common/dde/dde_system_topic.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <iostream>
#include <string>
#include <unistd.h>

namespace {

// Counts the links it holds.
class StateItem : public DDEItem {
public:
    explicit StateItem(DDETopic *topic) : DDEItem(topic, "ChangeOfState") {}
    void OnAdviseStart(DDETransaction &t) override {
        DDEItem::OnAdviseStart(t);
        ++links;
    }
    void OnAdviseStop(DDETransaction &t) override {
        DDEItem::OnAdviseStop(t);
        --links;
    }
    int links = 0;
};

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    DDEApplication dde("IOServer");
    dde.InitializeDDE();
    auto *service = new DDEService("IOServer");
    new TSystemTopic(service);
    auto *event = new DDETopic(service, "Event");
    auto *item = new StateItem(event);
    service->Register();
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
            const std::string line = pending.substr(0, nl);
            pending.erase(0, nl + 1);
            if (line == "quit") {
                QCoreApplication::exit(0);
                return;
            }
            if (line.rfind("publish ", 0) == 0) {
                item->SetValue(line.substr(8).c_str());
                std::cout << "published" << std::endl;
            } else if (line == "count") {
                std::cout << "links " << item->links << " conversations " << service->Conversations().size()
                          << std::endl;
            }
        }
    });
    return app.exec();
}
