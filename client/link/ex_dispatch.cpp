/*
 * Turns commands into text and sends them to the event manager, through a pair of named pipes or
 * as datagrams. The shorter Send forms fill in defaults and end in the full one, which builds the
 * text and picks the route. OpenPair looks for a pair where both pipes open, and Install puts it
 * in place of the old one. Threads copy a handle under handlesMutex_ and use the copy outside it,
 * so a reconnection can swap handles while a read or write is still under way.
 */
#include "client/link/ex_dispatch.h"

#include "common/ex_command.h"
#include "common/names.h"
#include "common/timedate.h"
#include "platform/ini/ini.h"

#include <cerrno>
#include <cstdio>
#include <utility>

namespace orvessa::client {

namespace {

constexpr std::size_t kNameBuffer = 80; // at most 79 characters
constexpr const char *kDefaultServerName = "GenServer";
// The upper four bits play no part in finding the verb: 0x1065 and 0x0065 both give 101.
constexpr std::uint16_t kVerbMask = 0x0FFF;

// Not owned: it is set through SetCurrentExDispatch, and the destructor clears it.
ExDispatch *current = nullptr;

std::string network() { return IniVocabulary[IV_Network]; }

const char *orEmpty(const char *text) { return text ? text : ""; }

// Server "GenServer", pipe "readpipe" and number 3 give \\GenServer\pipe\readpipe3.
std::string pipePath(const std::string &server, const char *pipe, int n) {
    return "\\\\" + server + "\\pipe\\" + pipe + std::to_string(n);
}

// Absent or taken: what a station finds at an event manager that is not there, or full.
bool quietFailure(int code) {
    // Connecting may try ten pairs in a row, so a box for each of these codes could mean ten boxes
    // before the one that says no server was found.
    return code == ENOENT || code == EBUSY || code == ENOTSUP || code == EHOSTUNREACH || code == ECONNRESET;
}

} // namespace

ExDispatch *CurrentExDispatch() { return current; }
void SetCurrentExDispatch(ExDispatch *dispatch) { current = dispatch; }

std::string ExDispatch::ReadServerAddress() { return ini::profileString(network(), "ServerAddress", "", kNameBuffer); }

ExDispatch::ExDispatch(ExLinkWindow &window, bool tcpIpMode)
    : window_(window), tcpIpMode_(tcpIpMode), debug_(ini::profileFlag(network(), "Debug")) {
    serverName_ = ini::profileString(network(), IniVocabulary[IV_ServerName], kDefaultServerName, kNameBuffer);
    if (tcpIpMode_) {
        serverAddress_ = ReadServerAddress();
        if (serverAddress_.empty()) {
            window_.ShowLinkBox("No ServerAddress in the INI file", "IP Error");
            // The fallback keeps serverAddress_ from being empty, which the full Send requires in
            // this mode.
            serverAddress_ = kDefaultServerAddress;
        }
        // No pipe is opened in TCP/IP mode, and connected_ stays false until SetConnected changes
        // it.
        return;
    }
    if (OpenPair(Boxes::Connecting)) {
        connected_ = true;
        return;
    }
    window_.ShowLinkBox("Cannot find Server", "Event Manager");
    connected_ = false;
}

ExDispatch::~ExDispatch() {
    // Another dispatcher may have been registered since, and its pointer must survive this one's
    // end.
    if (current == this)
        current = nullptr;
    std::lock_guard lock(handlesMutex_);
    if (read_)
        read_->shutdown(); // a reader still waiting returns
}

// Connecting reads writepipe<N> first, reconnecting readpipe<N>; both keep to one N.
bool ExDispatch::OpenPair(Boxes boxes) {
    using Access = ipc::PipeHandle::Access;
    for (int n = 0; n < kExPipePairs; ++n) {
        // Declared inside the loop so that half a pair is let go before the next number is tried.
        // If writepipe0 opens but readpipe0 does not, the first handle is released and the search
        // goes on with 1.
        std::shared_ptr<ipc::PipeHandle> read, write;
        if (boxes == Boxes::Connecting) {
            if ((read = OpenOne(n, "writepipe", Access::Read, boxes)))
                write = OpenOne(n, "readpipe", Access::Write, boxes);
        } else if ((write = OpenOne(n, "readpipe", Access::Write, boxes))) {
            read = OpenOne(n, "writepipe", Access::Read, boxes);
        }
        if (read && write) {
            Install(std::move(read), std::move(write), n);
            return true;
        }
    }
    return false;
}

std::shared_ptr<ipc::PipeHandle> ExDispatch::OpenOne(int n, const char *pipe, ipc::PipeHandle::Access access,
                                                     Boxes boxes) {
    ipc::IpcError error;
    const std::string path = pipePath(serverName_, pipe, n);
    std::shared_ptr<ipc::PipeHandle> handle = ipc::PipeHandle::open(path, access, &error);
    if (handle)
        return handle;
    // While connecting, only unexpected codes are reported, with or without the debug setting.
    // While reconnecting, every code stays silent unless debug_ is on, since attempts may be
    // repeated.
    if (boxes == Boxes::Connecting && !quietFailure(error.code)) {
        std::fprintf(stderr, "orvessa: event manager: %s: %s\n", path.c_str(), error.text.c_str());
        window_.ShowLinkBox(std::to_string(error.code), "CreateFile Error");
    } else if (boxes == Boxes::Reconnecting && debug_) {
        // The pipes are named from the server's side, so "readpipe" is the one this station
        // writes.
        const bool readPipe = std::string(pipe) == "readpipe";
        window_.ShowLinkBox(std::to_string(error.code),
                            readPipe ? "CreateFile for ReadPipe Error" : "CreateFile for WritePipe Error");
    }
    return nullptr;
}

void ExDispatch::Install(std::shared_ptr<ipc::PipeHandle> read, std::shared_ptr<ipc::PipeHandle> write, int n) {
    std::shared_ptr<ipc::PipeHandle> oldRead, oldWrite;
    {
        // The lock covers the swap alone. The old handles are shut down after it, so a reader that
        // wakes up already finds the new handle when it asks for one.
        std::lock_guard lock(handlesMutex_);
        oldRead = std::exchange(read_, std::move(read));
        oldWrite = std::exchange(write_, std::move(write));
    }
    pipeNumber_ = n;
    // The reader may still hold the old read handle: it wakes and lets go of it, and the last
    // holder closes it.
    if (oldRead)
        oldRead->shutdown();
    if (oldWrite)
        oldWrite->shutdown();
}

// Only a complete new pair is installed, so a failed attempt leaves the old handles in place. The
// server name is read again, which lets a changed setting take effect here. connected_ is not
// touched; the caller has to set it.
bool ExDispatch::Reconnect() {
    if (tcpIpMode_)
        return false;
    serverName_ = ini::profileString(network(), IniVocabulary[IV_ServerName], kDefaultServerName, kNameBuffer);
    return OpenPair(Boxes::Reconnecting);
}

// The returned copy keeps the handle alive even if Install replaces it during the read.
std::shared_ptr<ipc::PipeHandle> ExDispatch::ReadHandle() const {
    std::lock_guard lock(handlesMutex_);
    return read_;
}

// Tells only that a handle is held, not that the server still answers.
bool ExDispatch::HasWriteHandle() const {
    std::lock_guard lock(handlesMutex_);
    return write_ != nullptr;
}

bool ExDispatch::Send(std::uint16_t verb, const char *handle, std::int32_t number, const char *text1,
                      const char *text2, std::int64_t time, std::int32_t flag, std::int32_t interval) {
    // The command carries the verb's name and not its number, so a verb without a name cannot be
    // sent.
    const char *name = ExVerbName(verb & kVerbMask);
    if (!name)
        return false;
    if (time == 0)
        time = timedate().GetSeconds();
    // The text takes flag, time, interval and number in an order unlike this method's own
    // parameters. Null strings become empty ones first.
    const std::string text =
        ExCommandText(name, orEmpty(handle), flag, time, interval, number, orEmpty(text1), orEmpty(text2));
    if (tcpIpMode_) {
        return !serverAddress_.empty() && window_.SendToEventManager(text, serverAddress_);
    }
    return WritePipe(text);
}

bool ExDispatch::WritePipe(const std::string &text) {
    // The handle is copied under one lock and written under the other, and the two are never held
    // together. A write that blocks therefore does not stop Install from taking handlesMutex_ and
    // shutting the old pipe down.
    std::shared_ptr<ipc::PipeHandle> handle;
    {
        std::lock_guard lock(handlesMutex_);
        handle = write_;
    }
    if (!handle)
        return false;
    ipc::IpcError error;
    bool written;
    {
        std::lock_guard lock(writeMutex_);
        // size() leaves out the terminating zero, so a text of 20 characters is written as 21
        // bytes.
        written = handle->write(text.c_str(), text.size() + 1, &error); // with its zero byte
    }
    if (!written)
        std::fprintf(stderr, "orvessa: event manager: %s: %s\n", text.c_str(), error.text.c_str());
    // When the output window exists it takes the place of the box: a failure appears there with
    // its code, and the method returns before the test below.
    if (window_.HasOutputWindow()) {
        window_.AppendOutput(written ? text + "\r" : "FAILED- " + std::to_string(error.code) + " - " + text + "\r");
        return written;
    }
    // A pipe whose server has gone (ERROR_NO_DATA on the original) is not worth a box.
    if (!written && error.code != EPIPE && debug_)
        window_.ShowLinkBox(std::to_string(error.code), "Write Pipe Error");
    return written;
}

// The short forms go through the virtual full form, so overriding that one affects them all.
bool ExDispatch::Send(std::uint16_t verb, const char *handle, std::int32_t flag, std::int64_t time,
                      std::int32_t interval) {
    return Send(verb, handle, 0, nullptr, nullptr, time, flag, interval);
}

// The number comes before the flag: in a call with 7, 1, 0, 0 after the handle, 7 is the number
// and 1 the flag.
bool ExDispatch::Send(std::uint16_t verb, const char *handle, std::int32_t number, std::int32_t flag,
                      std::int64_t time, std::int32_t interval) {
    return Send(verb, handle, number, nullptr, nullptr, time, flag, interval);
}

bool ExDispatch::Send(std::uint16_t verb, const char *handle, const char *text1, std::int32_t flag, std::int64_t time,
                      std::int32_t interval) {
    return Send(verb, handle, 0, text1, nullptr, time, flag, interval);
}

// Here the flag comes last, after time and interval, unlike the form above. Integers convert
// silently, so a wrong order still compiles.
bool ExDispatch::Send(std::uint16_t verb, const char *handle, const char *text1, std::int32_t number,
                      std::int64_t time, std::int32_t interval, std::int32_t flag) {
    return Send(verb, handle, number, text1, nullptr, time, flag, interval);
}

// The null handle becomes empty text, the time 0 becomes the present time, the flag is 1 and the
// interval 0.
bool ExDispatch::Send(std::uint16_t verb, std::int32_t number) {
    return Send(verb, nullptr, number, nullptr, nullptr, 0, 1, 0);
}

bool ExDispatch::Send(std::uint16_t verb, const char *handle, const char *text1) {
    return Send(verb, handle, 0, text1, nullptr, 0, 1, 0);
}

} // namespace orvessa::client
