#include "password_input.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <termios.h>
#include <unistd.h>

namespace {

// Longer than any password the logon box takes; a longer line is refused, not cut.
constexpr std::size_t kLineLimit = 1024;

// One line from `fd`, a byte at a time so nothing after the line is taken from the descriptor.
std::string ReadLine(int fd, const std::string &source) {
    std::string line;
    for (;;) {
        char c;
        const ssize_t got = read(fd, &c, 1);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            throw std::runtime_error("cannot read the password from " + source + ": " + std::strerror(errno));
        if (got == 0 || c == '\n')
            break;
        if (line.size() == kLineLimit)
            throw std::runtime_error("the password line from " + source + " is too long");
        line += c;
    }
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return line;
}

// The terminal's settings while echo is off, for the signal handler to put back.
termios savedTerminal;
constexpr int kRestoringSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

void RestoreTerminalAndDie(int number) {
    tcsetattr(STDIN_FILENO, TCSANOW, &savedTerminal);
    std::signal(number, SIG_DFL);
    raise(number);
}

// Echo off on standard input for the object's life; typed line ends still show.
class EchoOff {
public:
    EchoOff() {
        if (tcgetattr(STDIN_FILENO, &savedTerminal) != 0)
            throw std::runtime_error(std::string("cannot read the terminal's settings: ") + std::strerror(errno));
        struct sigaction restore {};
        restore.sa_handler = RestoreTerminalAndDie;
        sigemptyset(&restore.sa_mask);
        for (std::size_t i = 0; i < std::size(kRestoringSignals); ++i)
            sigaction(kRestoringSignals[i], &restore, &previous_[i]);
        termios quiet = savedTerminal;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        quiet.c_lflag |= ECHONL;
        if (tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet) != 0) {
            RestoreHandlers();
            throw std::runtime_error(std::string("cannot turn the terminal's echo off: ") + std::strerror(errno));
        }
    }
    ~EchoOff() {
        tcsetattr(STDIN_FILENO, TCSANOW, &savedTerminal);
        RestoreHandlers();
    }
    EchoOff(const EchoOff &) = delete;
    EchoOff &operator=(const EchoOff &) = delete;

private:
    void RestoreHandlers() {
        for (std::size_t i = 0; i < std::size(kRestoringSignals); ++i)
            sigaction(kRestoringSignals[i], &previous_[i], nullptr);
    }
    struct sigaction previous_[std::size(kRestoringSignals)] {};
};

std::string Ask(const std::string &prompt) {
    std::fputs(prompt.c_str(), stderr);
    std::fflush(stderr);
    return ReadLine(STDIN_FILENO, "the terminal");
}

} // namespace

std::string ReadPasswordFromFd(int fd) { return ReadLine(fd, "descriptor " + std::to_string(fd)); }

std::string ReadPasswordFromTerminal(const std::string &userId) {
    if (!isatty(STDIN_FILENO))
        throw std::runtime_error("standard input is not a terminal to type the password at; give it with "
                                 "--password-fd N");
    std::fflush(stdout);
    const EchoOff echoOff;
    const std::string password = Ask("Password for operator " + userId + ": ");
    if (Ask("The same password again: ") != password)
        throw std::runtime_error("the two passwords differ; no operator was added");
    return password;
}
