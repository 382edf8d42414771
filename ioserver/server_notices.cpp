#include "ioserver/server_notices.h"

#include <cstdio>

namespace orvessa {

ServerNotices::ServerNotices(QWidget *parent) : parent_(parent), shower_(ui::noticeBox) {}

bool ServerNotices::Show(const std::string &text, const std::string &caption, unsigned style) {
    forgetClosed();
    const auto key = std::make_pair(caption, text);
    if (open_.count(key)) {
        Log("[" + caption + "] " + text + " (repeated; the same box is still open)");
        return false;
    }
    if (QWidget *box = shower_(parent_, text, caption, style)) {
        Log("[" + caption + "] " + text);
        open_[key] = box;
    }
    return true;
}

void ServerNotices::Log(const std::string &line) { std::fprintf(stderr, "IOServer: %s\n", line.c_str()); }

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
