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
#include "tests/support/stdin_lines.h"

#include <QCoreApplication>

#include <iostream>
#include <string>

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

    const auto input = orvessa::test::OnInputLines([&](const std::string &line) {
        if (line == "quit") {
            QCoreApplication::exit(0);
        } else if (line.rfind("publish ", 0) == 0) {
            item->SetValue(line.substr(8).c_str());
            std::cout << "published" << std::endl;
        } else if (line == "count") {
            std::cout << "links " << item->links << " conversations " << service->Conversations().size() << std::endl;
        }
    });
    return app.exec();
}
