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
#include "tests/support/stdin_lines.h"

#include <QCoreApplication>

#include <iostream>
#include <string>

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

    const auto input = orvessa::test::OnInputLines([&](const std::string &line) {
        if (line == "quit") {
            QCoreApplication::exit(0);
        } else if (line.rfind("set ", 0) == 0) {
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
    });
    return app.exec();
}
