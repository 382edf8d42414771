// A reader of the I/O server's DDE service in a process of its own, as an operator station
// is: it connects to "IOServer", topic "Event", and holds a hot link on each item named.
//
//   event_subscriber [<item> ...]
//
// Prints "ready" once linked, then "data <item> <text>" for every advise. Takes lines on
// standard input: "request <item>" (answered "answer <text>"), "poke <item> <text>" and
// "execute <text>" (answered "poke 1|0" and "execute 1|0"), "quit". Texts are written with
// "\r", "\n" and "\\" escaped, so one datum is one line.
#include "platform/dde/instance.h"
#include "tests/support/stdin_lines.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QThread>

#include <iostream>
#include <string>

namespace dde = orvessa::dde;

namespace {

constexpr int kTimeoutMs = 10000;

std::string escaped(const std::optional<dde::Data> &data) {
    std::string out;
    if (!data)
        return out;
    for (char c : std::string(data->bytes.c_str())) {
        if (c == '\r')
            out += "\\r";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\\')
            out += "\\\\";
        else
            out += c;
    }
    return out;
}

dde::ConversationHandle connectToServer(dde::Instance &instance) {
    for (int waited = 0; waited < kTimeoutMs; waited += 50) {
        if (auto c = instance.connect(dde::Name("IOServer"), dde::Name("Event")))
            return c;
        QThread::msleep(50);
    }
    return 0;
}

void answer(dde::Instance &instance, dde::ConversationHandle c, const std::string &line) {
    const auto space = line.find(' ');
    const std::string verb = line.substr(0, space);
    const std::string rest = space == std::string::npos ? std::string() : line.substr(space + 1);
    if (verb == "request") {
        const auto result = instance.transact(c, dde::xtyp::kRequest, dde::Name(rest), dde::kFormatText, {}, kTimeoutMs);
        std::cout << "answer " << escaped(result.data) << std::endl;
    } else if (verb == "poke") {
        const auto itemEnd = rest.find(' ');
        const auto result = instance.transact(c, dde::xtyp::kPoke, dde::Name(rest.substr(0, itemEnd)), dde::kFormatText,
                                              rest.substr(itemEnd + 1) + '\0', kTimeoutMs);
        std::cout << "poke " << result.ok << std::endl;
    } else if (verb == "execute") {
        const auto result = instance.transact(c, dde::xtyp::kExecute, dde::Name(), dde::kFormatText, rest + '\0',
                                              kTimeoutMs);
        std::cout << "execute " << result.ok << std::endl;
    }
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    unsigned error = 0;
    auto instance = dde::Instance::create(
        [](dde::Transaction &t) {
            if (t.type != dde::xtyp::kAdviseData)
                return;
            std::cout << "data " << t.name2.text() << ' ' << escaped(t.data) << '\n';
            t.result = dde::kAck;
        },
        0, error);
    const dde::ConversationHandle c = instance ? connectToServer(*instance) : 0;
    if (!c) {
        std::cerr << "event_subscriber: no service IOServer with topic Event" << std::endl;
        return 1;
    }
    for (int i = 1; i < argc; ++i)
        if (!instance->transact(c, dde::xtyp::kAdviseStart, dde::Name(argv[i]), dde::kFormatText, {}, kTimeoutMs).ok) {
            std::cerr << "event_subscriber: no link on " << argv[i] << std::endl;
            return 1;
        }
    std::cout << "ready" << std::endl;

    const auto input = orvessa::test::OnInputLines([&](const std::string &line) {
        std::cout.flush(); // the data lines before the answer
        if (line == "quit")
            QCoreApplication::exit(0);
        else
            answer(*instance, c, line);
    });
    // Data lines are flushed in batches: whenever the loop has nothing else to do.
    QObject::connect(QCoreApplication::eventDispatcher(), &QAbstractEventDispatcher::aboutToBlock,
                     [] { std::cout.flush(); });
    return app.exec();
}
