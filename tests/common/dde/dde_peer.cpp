// The other program of the DDE tests.
//
//   dde_peer serve <service> <topic> [item=value ...]
//       offers the service with a System topic and the topic with those items; prints "ready",
//       then takes lines on standard input: "set <item> <value>", "burst <item> <count>"
//       (values 0 .. count-1), "quit".
//   dde_peer subscribe <service> <topic> <item> <count>
//       hot-links the item, prints "ready", then expects the values 0 .. count-1 in order and
//       prints "ok <count>", or "bad ..." at the first wrong value, or "disconnected".
//   dde_peer execute <service> <topic> <text>
//       prints "executed 1" or "executed 0".
#include "common/dde/dde_conversation.h"
#include "common/dde/dde_server.h"
#include "common/dde/dde_system_topic.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTimer>
#include <cstdio>
#include <iostream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

void say(const std::string &line) {
    std::cout << line << std::endl;
}

class PeerService : public DDEService {
public:
    PeerService(const char *service, const char *topicName, int argc, char **argv) : DDEService(service) {
        new TSystemTopic(this);
        topic = new DDETopic(this, topicName);
        for (int i = 0; i < argc; ++i) {
            const std::string pair = argv[i];
            const auto eq = pair.find('=');
            auto *item = new DDEItem(topic, pair.substr(0, eq).c_str());
            if (eq != std::string::npos)
                item->SetValue(pair.substr(eq + 1).c_str());
        }
        Register();
    }
    DDETopic *topic;
};

// Runs each line of standard input through the handler.
void readCommands(std::function<void(const std::string &)> handler) {
    auto *notifier = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, qApp);
    auto *pending = new std::string;
    QObject::connect(notifier, &QSocketNotifier::activated, [=] {
        char buffer[4096];
        const ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
        if (n <= 0) {
            QCoreApplication::exit(0);
            return;
        }
        pending->append(buffer, static_cast<size_t>(n));
        for (auto nl = pending->find('\n'); nl != std::string::npos; nl = pending->find('\n')) {
            const std::string line = pending->substr(0, nl);
            pending->erase(0, nl + 1);
            handler(line);
        }
    });
}

int serve(int argc, char **argv) {
    auto *service = new PeerService(argv[2], argv[3], argc - 4, argv + 4);
    readCommands([service](const std::string &line) {
        std::istringstream in(line);
        std::string verb, item, value;
        in >> verb >> item;
        std::getline(in >> std::ws, value);
        if (verb == "set") {
            service->topic->SetItem(item.c_str(), value.c_str());
        } else if (verb == "burst") {
            const int count = std::stoi(value);
            for (int i = 0; i < count; ++i)
                service->topic->SetItem(item.c_str(), std::to_string(i).c_str());
        } else if (verb == "quit") {
            QCoreApplication::exit(0);
        }
        say("done " + verb);
    });
    say("ready");
    return QCoreApplication::exec();
}

class Subscriber : public DDEConversation {
public:
    explicit Subscriber(int expected) : expected_(expected) {}
    void OnAdviseData(DDETransaction &t) override {
        t.result = orvessa::dde::kAck;
        const std::string value = t.data ? nstring(t.data->bytes.data(), t.data->bytes.size()).Text() : "<none>";
        if (value != std::to_string(next_)) {
            say("bad expected " + std::to_string(next_) + " got " + value);
            QCoreApplication::exit(1);
            return;
        }
        if (++next_ == expected_) {
            say("ok " + std::to_string(next_));
            QCoreApplication::exit(0);
        }
    }
    void OnDisconnect(DDETransaction &t) override {
        DDEConversation::OnDisconnect(t);
        say("disconnected");
        QCoreApplication::exit(2);
    }

private:
    int expected_;
    int next_ = 0;
};

int subscribe(char **argv) {
    auto *conversation = new Subscriber(std::stoi(argv[5]));
    if (!conversation->Connect(argv[2], argv[3]) || !conversation->Advise(argv[4], true, false)) {
        say("no link");
        return 1;
    }
    // The server takes a conversation's transactions in order: once a request is answered,
    // the link stands.
    nstring ignored;
    conversation->Request(argv[4], ignored);
    say("ready");
    return QCoreApplication::exec();
}

int execute(char **argv) {
    auto *conversation = new DDEConversation;
    const bool done = conversation->Connect(argv[2], argv[3]) && conversation->Execute(argv[4]);
    say(std::string("executed ") + (done ? "1" : "0"));
    return 0;
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    DDEApplication dde("dde_peer");
    if (dde.InitializeDDE() != 0)
        return 3;
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "serve" && argc >= 4)
        return serve(argc, argv);
    if (mode == "subscribe" && argc == 6)
        return subscribe(argv);
    if (mode == "execute" && argc == 5)
        return execute(argv);
    std::fprintf(stderr, "usage: dde_peer serve|subscribe|execute ...\n");
    return 2;
}
