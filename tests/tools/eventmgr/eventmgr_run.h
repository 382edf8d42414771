#pragma once
// The event-manager stand-in as the tests run it: the real program in the test's site and
// runtime folder, in test mode, driven and heard through its control pipe; and a station of
// the test's own making on a pipe pair. Waiting for lines keeps this program's event loop
// running, so its own windows and sockets answer meanwhile.
#include "platform/ipc/pipe.h"
#include "tools/eventmgr/manager/control_text.h"

#include <QIODevice>
#include <QProcess>
#include <QStringList>
#include <QTest>
#include <csignal>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace orvessa::test {

// Waits for a line starting with prefix among lines arriving in text; each line is taken once.
class LineWaiter {
public:
    // Keeps reading through fetch until a new line starts with prefix; empty after the time.
    std::string waitFor(const std::string &prefix, const std::function<std::string()> &fetch, int ms) {
        std::string found;
        (void)QTest::qWaitFor([&] {
            text_ += fetch();
            for (std::size_t start = next_, end; (end = text_.find('\n', start)) != std::string::npos; start = end + 1) {
                const std::string line = text_.substr(start, end - start);
                if (line.starts_with(prefix) && !taken(start)) {
                    taken_.push_back(start);
                    found = line;
                    return true;
                }
            }
            return false;
        }, ms);
        return found;
    }
    // Every line so far that starts with prefix.
    std::vector<std::string> all(const std::string &prefix, const std::function<std::string()> &fetch) {
        text_ += fetch();
        std::vector<std::string> lines;
        for (std::size_t start = 0, end; (end = text_.find('\n', start)) != std::string::npos; start = end + 1)
            if (text_.compare(start, prefix.size(), prefix) == 0)
                lines.push_back(text_.substr(start, end - start));
        return lines;
    }
    // Lines before this moment are not looked at again.
    void skipAll() { next_ = text_.size(); }
    const std::string &text() const { return text_; }

private:
    bool taken(std::size_t start) const {
        for (std::size_t t : taken_)
            if (t == start)
                return true;
        return false;
    }
    std::string text_;
    std::size_t next_ = 0;
    std::vector<std::size_t> taken_;
};

class EventManagerRun {
public:
    // launcher: what runs it elsewhere ("ip netns exec ... env ..."), empty to run it here.
    explicit EventManagerRun(const std::string &program, int keepAliveSeconds = 30,
                             const std::string &control = "eventmgr-control", QStringList launcher = {}) {
        const QStringList arguments{"--control", QString::fromStdString(control), "--keep-alive",
                                    QString::number(keepAliveSeconds)};
        launcher << QString::fromStdString(program);
        process_.setProgram(launcher.takeFirst());
        process_.setArguments(launcher + arguments);
        process_.start();
        serving_ = QTest::qWaitFor(
            [&] {
                out_ += process_.readAllStandardOutput().toStdString();
                return out_.find("eventmgr: serving") != std::string::npos;
            },
            15000);
        if (serving_)
            control_ = ipc::connectPipe("\\\\.\\pipe\\" + control, &error_);
    }
    ~EventManagerRun() { kill(); }

    bool serving() const { return serving_ && control_; }
    const ipc::IpcError &error() const { return error_; }

    void control(const std::string &line) {
        if (control_)
            control_->write((line + "\n").c_str());
    }
    void inject(const std::string &eventText) { control("event " + eventmgr::EscapeControl(eventText)); }
    void sendRaw(const std::string &station, const std::string &bytes) {
        control("send " + station + " " + eventmgr::EscapeControl(bytes));
    }

    // The next control line starting with prefix ("got pipe0 ", "sent ", "event "), with its
    // bytes unescaped after the prefix; empty after the time.
    std::string waitFor(const std::string &prefix, int ms = 10000) {
        const std::string line = lines_.waitFor(prefix, [this] { return fetch(); }, ms);
        return line.empty() ? line : eventmgr::UnescapeControl(line.substr(prefix.size()));
    }
    std::vector<std::string> all(const std::string &prefix) {
        std::vector<std::string> found;
        for (const std::string &line : lines_.all(prefix, [this] { return fetch(); }))
            found.push_back(eventmgr::UnescapeControl(line.substr(prefix.size())));
        return found;
    }
    void forgetSoFar() {
        (void)lines_.all("", [this] { return fetch(); });
        lines_.skipAll();
    }

    void terminate() { signal(SIGTERM); }
    void signal(int number) {
        if (process_.state() != QProcess::NotRunning)
            ::kill(static_cast<pid_t>(process_.processId()), number);
    }
    void kill() {
        if (process_.state() != QProcess::NotRunning) {
            signal(SIGKILL);
            process_.waitForFinished(5000);
        }
    }
    // The exit code after it ended by itself within the time; -1 otherwise (or killed).
    int exitCode(int ms = 10000) {
        if (!QTest::qWaitFor([&] { return process_.state() == QProcess::NotRunning; }, ms) ||
            process_.exitStatus() != QProcess::NormalExit)
            return -1;
        return process_.exitCode();
    }
    bool killedBySignal(int ms = 10000) {
        return QTest::qWaitFor([&] { return process_.state() == QProcess::NotRunning; }, ms) &&
               process_.exitStatus() == QProcess::CrashExit;
    }
    std::string log() { return log_ += process_.readAllStandardError().toStdString(); }
    // Its standard output so far (the database's error reports go there).
    std::string output() { return out_ += process_.readAllStandardOutput().toStdString(); }
    std::string status() const {
        return "state " + std::to_string(process_.state()) + " exit status " + std::to_string(process_.exitStatus()) +
               " code " + std::to_string(process_.exitCode());
    }

private:
    std::string fetch() {
        if (!control_)
            return {};
        QTest::qWait(5);
        return control_->readAll().toStdString();
    }

    QProcess process_;
    std::string out_, log_;
    bool serving_ = false;
    ipc::IpcError error_;
    std::unique_ptr<QIODevice> control_;
    LineWaiter lines_;
};

// A station of the test's own: it reads "writepipe<N>" and writes "readpipe<N>".
class PipeStation {
public:
    explicit PipeStation(int n = 0) {
        in_ = ipc::connectPipe("\\\\.\\pipe\\writepipe" + std::to_string(n), &error_);
        if (in_)
            out_ = ipc::connectPipe("\\\\.\\pipe\\readpipe" + std::to_string(n), &error_);
    }
    bool connected() const { return in_ && out_; }
    const ipc::IpcError &error() const { return error_; }
    // A command with its zero byte.
    void send(const std::string &command) { sendRaw(command + '\0'); }
    void sendRaw(const std::string &bytes) { out_->write(bytes.data(), static_cast<qint64>(bytes.size())); }
    // The next command received that starts with prefix ("[[ack("); empty after the time.
    std::string waitFor(const std::string &prefix, int ms = 10000) {
        std::string found;
        (void)QTest::qWaitFor([&] {
            received_ += in_->readAll().toStdString();
            for (std::size_t end; (end = received_.find('\0', scanned_)) != std::string::npos; scanned_ = end + 1)
                commands_.push_back(received_.substr(scanned_, end - scanned_));
            for (std::size_t i = 0; i < commands_.size(); ++i)
                if (commands_[i].starts_with(prefix)) {
                    found = commands_[i];
                    commands_.erase(commands_.begin() + static_cast<long>(i));
                    return true;
                }
            return false;
        }, ms);
        return found;
    }
    void close() {
        in_.reset();
        out_.reset();
    }

private:
    ipc::IpcError error_;
    std::unique_ptr<QIODevice> in_, out_;
    std::string received_;
    std::size_t scanned_ = 0;
    std::vector<std::string> commands_;
};

} // namespace orvessa::test
