#pragma once
// Drives the pipe client's greeting and stream with the bytes of one input as what a server
// sends on a connection to "\\.\pipe\fuzz" before it closes it. Whatever comes: the pipe opens
// exactly when the first byte is the accepted greeting, a refusal says busy (any other byte) or
// that the server did not answer (no byte), and what follows the greeting reaches the reader
// whole and in order. Used by a seeded random test and by the libFuzzer target; the caller
// provides the runtime folder.
#include "platform/ipc/pipe.h"
#include "platform/ipc/unix_socket.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace orvessa::fuzz {

class PipeFuzzDriver {
public:
    using Failure = std::function<void(const std::string &what)>;
    explicit PipeFuzzDriver(Failure fail) : fail_(std::move(fail)) {}

    void Run(const std::uint8_t *data, std::size_t size) {
        const auto path = ipc::detail::endpointOrError("pipe", "fuzz", nullptr);
        if (!path)
            return fail_("no runtime folder");
        ::unlink(path->c_str());
        const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, path->c_str(), sizeof address.sun_path - 1);
        if (::bind(listener, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 || ::listen(listener, 1) != 0) {
            ::close(listener);
            return fail_(std::string("the stand-in server did not listen: ") + std::strerror(errno));
        }
        const std::string sent(reinterpret_cast<const char *>(data), size);
        std::thread server([&] {
            const int fd = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0)
                return;
            for (std::size_t at = 0; at < sent.size();) {
                const ssize_t n = ::send(fd, sent.data() + at, sent.size() - at, MSG_NOSIGNAL);
                if (n <= 0)
                    break;
                at += static_cast<std::size_t>(n);
            }
            ::close(fd);
        });
        ipc::IpcError error;
        auto handle = ipc::PipeHandle::open("\\\\.\\pipe\\fuzz", ipc::PipeHandle::Access::Read, &error, 2000);
        const bool accepted = !sent.empty() && sent[0] == ipc::detail::kPipeAccepted;
        if (handle && !accepted)
            fail_("the pipe opened on a greeting of " + std::to_string(sent.empty() ? -1 : sent[0]));
        if (!handle && accepted)
            fail_("the pipe refused the accepted greeting: " + error.text);
        if (!handle && !accepted && error.code != (sent.empty() ? ECONNRESET : EBUSY))
            fail_("a refusal said " + error.text);
        if (handle) {
            ++opened_;
            std::string got;
            char buffer[512];
            for (;;) {
                const long n = handle->read(buffer, sizeof buffer, 2000, nullptr);
                if (n <= 0)
                    break;
                got.append(buffer, static_cast<std::size_t>(n));
            }
            if (got != sent.substr(1))
                fail_("the stream after the greeting came as " + std::to_string(got.size()) + " bytes of " +
                      std::to_string(sent.size() - 1));
        }
        server.join();
        ::close(listener);
        ::unlink(path->c_str());
    }

    std::size_t opened() const { return opened_; }

private:
    Failure fail_;
    std::size_t opened_ = 0;
};

} // namespace orvessa::fuzz
