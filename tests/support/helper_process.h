#pragma once
// A test's helper program in a process of its own, driven by lines on its standard input and
// answering on its standard output; its errors go to the test's.
#include <QProcess>
#include <QStringList>

#include <string>

namespace orvessa::test {

// Whether it started.
inline bool StartHelper(QProcess &process, const QString &program, const QStringList &arguments = {}) {
    process.setProgram(program);
    process.setArguments(arguments);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start();
    return process.waitForStarted(5000);
}

// The end of its input ends it; one that does not end is killed.
inline void StopHelper(QProcess &process) {
    if (process.state() == QProcess::NotRunning)
        return;
    process.closeWriteChannel();
    if (!process.waitForFinished(3000))
        process.kill();
    process.waitForFinished(3000);
}

inline void SendLine(QProcess &process, const std::string &line) {
    process.write((line + "\n").c_str());
    process.waitForBytesWritten(2000);
}

} // namespace orvessa::test
