#pragma once
// The input of a test's helper program: each line on standard input handed to the program as
// it arrives, from the Qt event loop; the end of the input ends the loop.
#include <QCoreApplication>
#include <QSocketNotifier>

#include <functional>
#include <memory>
#include <string>
#include <unistd.h>

namespace orvessa::test {

// Keep the answer alive while lines are wanted.
inline std::unique_ptr<QSocketNotifier> OnInputLines(std::function<void(const std::string &)> onLine) {
    auto input = std::make_unique<QSocketNotifier>(STDIN_FILENO, QSocketNotifier::Read);
    auto pending = std::make_shared<std::string>();
    QObject::connect(input.get(), &QSocketNotifier::activated, [pending, onLine = std::move(onLine)] {
        char buffer[1024];
        const ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
        if (n <= 0) {
            QCoreApplication::exit(0);
            return;
        }
        pending->append(buffer, static_cast<std::size_t>(n));
        for (auto nl = pending->find('\n'); nl != std::string::npos; nl = pending->find('\n')) {
            const std::string line = pending->substr(0, nl);
            pending->erase(0, nl + 1);
            onLine(line);
        }
    });
    return input;
}

} // namespace orvessa::test
