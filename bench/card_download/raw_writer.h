/*
 * Opens a device non-blocking and feeds it a fixed run of bytes from the Qt event loop, writing
 * whenever the descriptor reports room and keeping its place between signals.
 */
#pragma once
// The baseline of a paced download: frames written raw into a paced line as fast as it takes
// them.
#include <QSocketNotifier>

#include <fcntl.h>
#include <unistd.h>

#include <memory>
#include <string>

class RawWriter {
public:
    RawWriter(const std::string &device, std::string bytes) : bytes_(std::move(bytes)) {
        fd_ = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        notifier_ = std::make_unique<QSocketNotifier>(fd_, QSocketNotifier::Write);
        QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { write(); });
    }
    ~RawWriter() {
        // The notifier goes before the descriptor is closed, so Qt never watches a closed number.
        notifier_.reset();
        if (fd_ >= 0)
            ::close(fd_);
    }
    RawWriter(const RawWriter &) = delete;
    RawWriter &operator=(const RawWriter &) = delete;
    bool opened() const { return fd_ >= 0; }

private:
    void write() {
        while (written_ < bytes_.size()) {
            const ssize_t n = ::write(fd_, bytes_.data() + written_, bytes_.size() - written_);
            if (n <= 0)
                return;
            written_ += static_cast<std::size_t>(n);
        }
        // A descriptor with room keeps signalling, so without this the event loop would spin once
        // all the bytes are out.
        notifier_->setEnabled(false);
    }
    std::string bytes_;
    std::size_t written_ = 0;
    int fd_ = -1;
    std::unique_ptr<QSocketNotifier> notifier_;
};
