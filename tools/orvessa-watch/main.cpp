// orvessa-watch: follows the I/O server as an operator station does. It links to the service
// "IOServer", topic "Event", on the items "ChangeOfState" and "Exception" and prints each text
// it is sent as one readable line on standard output:
//
//   ChangeOfState  Demo@Lobby@Front Door
//   Exception      Demo@Lobby@Front Door  code 2048  text2 "1234"  text "..."  source "Valid Access"  ...
//
//   orvessa-watch [--wait SECONDS]
//
// It waits up to SECONDS (default 60) for the server to offer the service, and ends with status
// 1 when it does not, or when the server goes away.
#include "platform/dde/instance.h"
#include "platform/ui/termination_signals.h"

#include <QCoreApplication>
#include <QThread>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace dde = orvessa::dde;

namespace {

constexpr int kTransactMs = 10000;
constexpr int kRetryMs = 100;
constexpr const char *kItems[] = {"ChangeOfState", "Exception"};

// The text's fields, split at each carriage return.
std::vector<std::string> Fields(const std::string &text) {
    std::vector<std::string> fields;
    std::string::size_type start = 0;
    for (auto cr = text.find('\r'); cr != std::string::npos; cr = text.find('\r', start)) {
        fields.push_back(text.substr(start, cr - start));
        start = cr + 1;
    }
    fields.push_back(text.substr(start));
    return fields;
}

// An event text: source, path, code, time, number, second text, text.
std::string EventLine(const std::string &text) {
    std::vector<std::string> f = Fields(text);
    if (f.size() < 7)
        return "Exception      (unreadable) \"" + text + "\"";
    return "Exception      " + f[1] + "  code " + f[2] + "  text2 \"" + f[5] + "\"  text \"" + f[6] +
           "\"  source \"" + f[0] + "\"  time " + f[3] + "  number " + f[4];
}

void Print(const std::string &item, const std::string &text) {
    const std::string line = item == "Exception" ? EventLine(text) : item + "  " + text;
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

dde::ConversationHandle Connect(dde::Instance &instance, int waitMs) {
    for (int waited = 0;; waited += kRetryMs) {
        if (auto c = instance.connect(dde::Name("IOServer"), dde::Name("Event")))
            return c;
        if (waited >= waitMs)
            return 0;
        QThread::msleep(kRetryMs);
    }
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    int waitSeconds = 60;
    if (argc == 3 && std::strcmp(argv[1], "--wait") == 0) {
        waitSeconds = std::atoi(argv[2]);
    } else if (argc != 1) {
        std::fprintf(stderr, "usage: %s [--wait SECONDS]\n", argv[0]);
        return 2;
    }
    unsigned error = 0;
    auto instance = dde::Instance::create(
        [](dde::Transaction &t) {
            if (t.type == dde::xtyp::kDisconnect) {
                std::fprintf(stderr, "orvessa-watch: the I/O server ended the link\n");
                QCoreApplication::exit(1);
                return;
            }
            if (t.type != dde::xtyp::kAdviseData)
                return;
            Print(t.name2.text(), t.data ? std::string(t.data->bytes.c_str()) : std::string());
            t.result = dde::kAck;
        },
        0, error);
    const dde::ConversationHandle c = instance ? Connect(*instance, waitSeconds * 1000) : 0;
    if (!c) {
        std::fprintf(stderr, "orvessa-watch: no I/O server (service \"IOServer\", topic \"Event\") within %d s\n",
                     waitSeconds);
        return 1;
    }
    for (const char *item : kItems)
        if (!instance->transact(c, dde::xtyp::kAdviseStart, dde::Name(item), dde::kFormatText, {}, kTransactMs).ok) {
            std::fprintf(stderr, "orvessa-watch: the I/O server refused a link on \"%s\"\n", item);
            return 1;
        }
    std::fprintf(stderr, "orvessa-watch: following \"ChangeOfState\" and \"Exception\" of the I/O server\n");
    const orvessa::ui::TerminationSignals quitOnSignals("orvessa-watch", [](int) { QCoreApplication::quit(); });
    return app.exec();
}
