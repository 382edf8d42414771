#include "ioserver/publishing/state_change_broadcast.h"

#include "ioserver/publishing/notices.h"
#include "platform/ini/ini.h"
#include "platform/ipc/mailslot.h"

#include <cerrno>

namespace orvessa {

namespace {

// A slot nobody reads, a reader whose queue stayed full for the writer's whole wait, a path or
// port setting that is wrong: another open now would fail the same way.
bool openMayPass(int code) {
    switch (code) {
    case EINTR:
    case EAGAIN:
    case EMFILE:
    case ENFILE:
    case ENOBUFS:
    case ENOMEM: return true;
    default: return false;
    }
}

void debugBox(bool shown, int code, const char *caption, ServerNotices &notices) {
    if (shown)
        notices.Show(std::to_string(code), caption);
}

} // namespace

bool BroadcastStateChange(const std::string &text, ServerNotices &notices) {
    const bool debug = ini::profileFlag("Network", "Debug");
    ipc::MailslotWriter slot;
    for (int attempt = 1; !slot.open(kStateChangeMailslot); ++attempt) {
        const int code = slot.lastError().code;
        debugBox(debug, code, "Creating MailBox Error", notices);
        if (attempt == kStateChangeOpenAttempts || !openMayPass(code))
            return false;
    }
    QByteArray message(text.data(), static_cast<qsizetype>(text.size()));
    message.append('\0');
    if (!slot.write(message)) {
        debugBox(debug, slot.lastError().code, "Writing MailBox Error", notices);
        return false;
    }
    return true;
}

} // namespace orvessa
