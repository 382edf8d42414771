#include "tools/panelsim/sim/pty_far_end.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace panelsim {

PtyFarEnd::PtyFarEnd(std::filesystem::path linkPath) : linkPath_(std::move(linkPath)) {
    paceTimer_.setSingleShot(true);
    paceTimer_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&paceTimer_, &QTimer::timeout, [this] {
        if (readNotifier_)
            readNotifier_->setEnabled(isReading());
        readAvailable();
    });
    open();
}

PtyFarEnd::~PtyFarEnd() { hangUp(); }

bool PtyFarEnd::open() {
    hangUp();
    termios raw{};
    cfmakeraw(&raw);
    char name[256] = {};
    if (openpty(&master_, &heldTerminal_, name, &raw, nullptr) != 0) {
        master_ = heldTerminal_ = -1;
        return false;
    }
    terminalPath_ = name;
    ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
    readNotifier_ = std::make_unique<QSocketNotifier>(master_, QSocketNotifier::Read);
    readNotifier_->setEnabled(isReading());
    QObject::connect(readNotifier_.get(), &QSocketNotifier::activated, [this] { readAvailable(); });
    writeNotifier_ = std::make_unique<QSocketNotifier>(master_, QSocketNotifier::Write);
    writeNotifier_->setEnabled(false);
    QObject::connect(writeNotifier_.get(), &QSocketNotifier::activated, [this] { writePending(); });
    linkToTerminal();
    return true;
}

void PtyFarEnd::hangUp() {
    paceTimer_.stop();
    // A hang-up may come from inside a notifier's own signal: the notifiers go later.
    for (auto *notifier : {&readNotifier_, &writeNotifier_}) {
        if (*notifier) {
            (*notifier)->setEnabled(false);
            notifier->release()->deleteLater();
        }
    }
    outgoing_.clear();
    if (master_ >= 0)
        ::close(master_);
    if (heldTerminal_ >= 0)
        ::close(heldTerminal_);
    master_ = heldTerminal_ = -1;
    // The name goes with the device, as an unplugged adapter's does; left behind, it would
    // soon lead to whichever pseudo-terminal the system hands out next under that number.
    if (!linkPath_.empty()) {
        std::error_code ignored;
        std::filesystem::remove(linkPath_, ignored);
    }
}

int PtyFarEnd::lineRate() const {
    termios settings{};
    if (master_ < 0 || ::tcgetattr(master_, &settings) != 0)
        return 0;
    switch (cfgetospeed(&settings)) {
    case B110: return 110;
    case B300: return 300;
    case B600: return 600;
    case B1200: return 1200;
    case B2400: return 2400;
    case B4800: return 4800;
    case B9600: return 9600;
    case B19200: return 19200;
    case B38400: return 38400;
    case B57600: return 57600;
    case B115200: return 115200;
    default: return 0;
    }
}

std::string PtyFarEnd::devicePath() const { return linkPath_.empty() ? terminalPath_ : linkPath_.string(); }

void PtyFarEnd::linkToTerminal() {
    if (linkPath_.empty())
        return;
    // Replaced in one step, so the port never finds the name missing while it is renewed.
    const std::filesystem::path fresh = linkPath_.string() + ".new";
    std::error_code ignored;
    std::filesystem::remove(fresh, ignored);
    std::filesystem::create_symlink(terminalPath_, fresh);
    std::filesystem::rename(fresh, linkPath_);
}

bool PtyFarEnd::send(std::string_view bytes) {
    if (master_ < 0)
        return false;
    outgoing_.append(bytes);
    writePending();
    return true;
}

void PtyFarEnd::writePending() {
    bool wrote = false;
    while (!outgoing_.empty() && master_ >= 0) {
        const ssize_t written = ::write(master_, outgoing_.data(), outgoing_.size());
        if (written > 0) {
            outgoing_.erase(0, static_cast<std::size_t>(written));
            wrote = true;
            continue;
        }
        if (written < 0 && errno == EINTR)
            continue;
        break; // full: wait until the terminal side has read
    }
    if (writeNotifier_)
        writeNotifier_->setEnabled(!outgoing_.empty());
    if (wrote)
        drained();
}

void PtyFarEnd::readingChanged() {
    // The notifier reports waiting bytes as soon as it is on again; a paced read waiting for
    // the line goes on when its time has come.
    if (readNotifier_)
        readNotifier_->setEnabled(isReading() && !paceTimer_.isActive());
}

void PtyFarEnd::setReadRate(int baud) {
    readRate_ = baud > 0 ? baud : 0;
    credit_ = 0;
    paceClock_.start();
    if (readRate_ == 0 && paceTimer_.isActive()) {
        paceTimer_.stop();
        readingChanged();
    }
}

std::size_t PtyFarEnd::pacedRoom() {
    const double seconds = static_cast<double>(paceClock_.nsecsElapsed()) / 1e9;
    paceClock_.restart();
    credit_ = std::min(kPacedBurst, credit_ + seconds * readRate_ / 10.0);
    return static_cast<std::size_t>(credit_);
}

void PtyFarEnd::waitForLine() {
    // Until a few more characters' time has passed; the bytes wait in the terminal meanwhile.
    if (readNotifier_)
        readNotifier_->setEnabled(false);
    const double milliseconds = (kPacedChunk - credit_) * 10.0 * 1000.0 / readRate_;
    paceTimer_.start(std::max(1, static_cast<int>(milliseconds + 0.5)));
}

void PtyFarEnd::readAvailable() {
    char buffer[kReadChunk];
    // The receiver may hold reading or hang the line up between two reads.
    while (isReading() && master_ >= 0) {
        std::size_t room = sizeof buffer;
        if (readRate_ > 0) {
            room = std::min(room, pacedRoom());
            if (room == 0) {
                waitForLine();
                return;
            }
        }
        const ssize_t count = ::read(master_, buffer, room);
        if (count > 0) {
            if (readRate_ > 0)
                credit_ -= static_cast<double>(count);
            deliver(std::string_view(buffer, static_cast<std::size_t>(count)));
            continue;
        }
        if (count < 0 && errno == EINTR)
            continue;
        break;
    }
}

} // namespace panelsim
