/*
 * Runs one program through QProcess and gathers its output in buffers that the owner fills by
 * polling. pump moves what has arrived into them, takeLine pumps and hands out one whole line, and
 * stop pumps a last time so that output written just before the end is kept.
 */
#include "tools/orvessa-run/child.h"

#include <csignal>
#include <cstdio>
#include <sys/prctl.h>
#include <unistd.h>

namespace orvessa::run {

Child::Child(std::string name, bool forwardOutput, bool quietErrors)
    : name_(std::move(name)), forwardOutput_(forwardOutput), quietErrors_(quietErrors) {
    process_.setProcessChannelMode(forwardOutput ? QProcess::ForwardedOutputChannel : QProcess::SeparateChannels);
    // Its own process group, so a Ctrl-C at the terminal reaches the launcher only and the
    // launcher ends the programs in its order; and it gets SIGTERM should the launcher vanish.
    process_.setChildProcessModifier([] {
        ::setpgid(0, 0);
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    });
}

Child::~Child() {
    // A QProcess destroyed while running kills its program at once; stopping it first allows 3
    // seconds to end on SIGTERM.
    if (running())
        stop(3000);
}

bool Child::start(const QString &program, const QStringList &arguments) {
    process_.start(program, arguments);
    // The reason for a failed start goes into errors_, where the caller finds it through errors().
    if (!process_.waitForStarted(10000)) {
        errors_ += process_.errorString().toStdString() + "\n";
        return false;
    }
    return true;
}

void Child::pump() {
    if (!forwardOutput_)
        output_ += process_.readAllStandardOutput().toStdString();
    const std::string fresh = process_.readAllStandardError().toStdString();
    errors_ += fresh;
    partialError_ += fresh;
    // Whole lines only are printed, so the name prefix starts each one; an unfinished tail waits
    // in partialError_ for its rest.
    for (auto nl = partialError_.find('\n'); nl != std::string::npos; nl = partialError_.find('\n')) {
        if (!quietErrors_)
            std::fprintf(stderr, "[%s] %s\n", name_.c_str(), partialError_.substr(0, nl).c_str());
        partialError_.erase(0, nl + 1);
    }
    // What a long run keeps of the error output stays bounded.
    constexpr std::size_t kKept = 1 << 20;
    // Trimming starts above 2 MiB and goes back to the newest 1 MiB, so the text is not shifted on
    // every call.
    if (errors_.size() > 2 * kKept)
        errors_.erase(0, errors_.size() - kKept);
}

bool Child::takeLine(std::string &line) {
    pump();
    const auto nl = output_.find('\n');
    if (nl == std::string::npos)
        return false;
    line = output_.substr(0, nl);
    output_.erase(0, nl + 1);
    return true;
}

void Child::write(const std::string &text) {
    process_.write(text.data(), static_cast<qint64>(text.size()));
    process_.waitForBytesWritten(3000);
}

// A program that ended in time gets no signal: stop finds it not running, pumps and gives its exit
// code.
int Child::finish(int waitMs) {
    process_.waitForFinished(waitMs);
    return stop(waitMs);
}

int Child::stop(int waitMs) {
    if (running()) {
        ::kill(static_cast<pid_t>(process_.processId()), SIGTERM);
        if (!process_.waitForFinished(waitMs)) {
            std::fprintf(stderr, "orvessa-run: %s (pid %ld) did not end on SIGTERM; killed\n", name_.c_str(), pid());
            process_.kill();
            process_.waitForFinished(waitMs);
            pump();
            return -1;
        }
    }
    pump();
    return process_.exitStatus() == QProcess::NormalExit ? process_.exitCode() : -1;
}

} // namespace orvessa::run
