/*
 * Raises boxes without waiting for them and keeps the open ones in a map, so that a repeat turns
 * into a log line. Show first drops the closed boxes and then looks up the key; without that sweep
 * a dismissed box would go on silencing its repeats.
 */
#include "ioserver/publishing/notices.h"

#include <cstdio>

namespace orvessa {

ServerNotices::ServerNotices(QWidget *parent) : parent_(parent), shower_(ui::noticeBox) {}

std::string ServerNotices::OneLine(const std::string &text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\r') {
            out += "\\r";
        } else if (c == '\n') {
            out += "\\n";
        } else if (byte < 0x20 || byte == 0x7F) {
            // Four characters and the terminating zero: byte 1 becomes "\x01".
            char escape[5];
            std::snprintf(escape, sizeof escape, "\\x%02X", byte);
            out += escape;
        } else {
            out += c;
        }
    }
    return out;
}

bool ServerNotices::Show(const std::string &text, const std::string &caption, unsigned style,
                         const std::string &kind) {
    forgetClosed();
    // A kind goes in under an empty caption, so it matches whatever the box's text says.
    const auto key = kind.empty() ? std::make_pair(caption, text) : std::make_pair(std::string(), kind);
    if (open_.count(key)) {
        Log("[" + caption + "] " + text + " (repeated; the same box is still open)");
        return false;
    }
    // When no box stays open nothing is stored or logged here, so the next identical notice calls
    // the shower again.
    if (QWidget *box = shower_(parent_, text, caption, style)) {
        Log("[" + caption + "] " + text);
        open_[key] = box;
    }
    return true;
}

void ServerNotices::Log(const std::string &line) {
    std::fprintf(stderr, "IOServer: %s\n", OneLine(line).c_str());
}

std::size_t ServerNotices::OpenBoxes() {
    forgetClosed();
    return open_.size();
}

// A box deletes itself when closed; one dismissed without closing is hidden. A box that is
// only out of sight (its window minimised) is still open.
void ServerNotices::forgetClosed() {
    std::erase_if(open_, [](const auto &entry) { return !entry.second || entry.second->isHidden(); });
}

} // namespace orvessa
