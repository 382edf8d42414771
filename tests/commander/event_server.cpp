// The event items of the I/O server (or of the test-event program) in a process of its own:
// the service named on the command line, topic "Event", item "Exception", as an operator
// station links to it.
//
//   event_server <service> [refuse]
//
// Prints "ready" once the service is offered. Takes lines on standard input: "set <text>"
// (carriage returns written "\r") makes the text the item's value, so that every hot link gets
// it, answered "set"; "announce" asks the station's "Operator" topic for "<service> Started"
// as the program does when it starts, answered "answer <text>"; "ask <item>" asks that item of
// the topic the same way; "quit" ends.
#include "common/dde/dde_application.h"
#include "common/dde/dde_conversation.h"
#include "common/dde/dde_server.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <iostream>
#include <string>
#include <unistd.h>

namespace {

std::string unescaped(const std::string &text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'r') {
            out += '\r';
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

// With "refuse", hot links on the item are refused.
class RefusingItem : public DDEItem {
public:
    using DDEItem::DDEItem;
    void OnAdviseStart(DDETransaction &t) override { t.result = 0; }
};

class EventService : public DDEService {
public:
    EventService(const char *name, bool refuse) : DDEService(name) {
        topic_ = new DDETopic(this, "Event");
        if (refuse)
            new RefusingItem(topic_, "Exception");
        else
            new DDEItem(topic_, "Exception");
        Register();
    }
    void Publish(const std::string &text) { topic_->SetItem("Exception", text.c_str()); }

private:
    DDETopic *topic_;
};

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const std::string name = argc > 1 ? argv[1] : "IOServer";
    DDEApplication dde(name);
    dde.InitializeDDE();
    auto *service = new EventService(name.c_str(), argc > 2 && std::string(argv[2]) == "refuse");
    std::cout << "ready" << std::endl;

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    std::string pending;
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char buffer[4096];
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
            if (line.rfind("set ", 0) == 0) {
                service->Publish(unescaped(line.substr(4)));
                std::cout << "set" << std::endl;
            } else if (line == "announce" || line.rfind("ask ", 0) == 0) {
                const std::string item = line == "announce" ? name + " Started" : line.substr(4);
                DDEConversation station;
                nstring answer;
                if (station.Connect("Commander", "Operator"))
                    station.Request(item.c_str(), answer);
                std::cout << "answer " << answer.Text() << std::endl;
            }
        }
    });
    return app.exec();
}
