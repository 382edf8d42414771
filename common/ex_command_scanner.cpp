#include "common/ex_command_scanner.h"

#include <cstring>

namespace orvessa {

void ExCommandScanner::Feed(std::string_view bytes, const Take &take) {
    buffer_.append(bytes);
    buffer_.erase(0, Scan(false, take));
}

void ExCommandScanner::FeedWhole(std::string_view bytes, const Take &take) {
    buffer_.append(bytes);
    Scan(true, take);
    buffer_.clear();
    skipping_ = false;
}

std::size_t ExCommandScanner::Scan(bool whole, const Take &take) {
    const std::string_view b = buffer_;
    std::size_t p = 0;
    while (p < b.size()) {
        if (skipping_) {
            const std::size_t zero = b.find('\0', p);
            if (zero == std::string_view::npos)
                return b.size();
            skipping_ = false;
            p = zero + 1;
            continue;
        }
        // The next command mostly starts right after the zero byte of the one before.
        const std::size_t start = p + 1 < b.size() && b[p] == '[' && b[p + 1] == '[' ? p : b.find("[[", p);
        if (start == std::string_view::npos)
            return !whole && b.back() == '[' ? b.size() - 1 : b.size(); // maybe half of the next "[["
        const std::size_t zero = b.find('\0', start + 2);
        const std::size_t limit = zero == std::string_view::npos ? b.size() : zero;
        bool split = false;
        const std::size_t end = CommandEnd(start, limit, split);
        if (split) {
            Hand(start, end, take);
            p = end;
            continue;
        }
        if (zero == std::string_view::npos && !whole) {
            if (limit - start <= max_)
                return start; // its rest is still to come
            ++refused_;
            skipping_ = true;
            return b.size();
        }
        if (end != std::string_view::npos)
            Hand(start, end, take);
        p = zero == std::string_view::npos ? b.size() : zero + 1;
    }
    return p;
}

std::size_t ExCommandScanner::CommandEnd(std::size_t start, std::size_t limit, bool &split) const {
    // Only the command's own bytes are looked at: from its "[[" up to its zero byte. Most
    // commands hold no "[" past their opening pair and end with their "]]", which is quickly
    // seen.
    const std::string_view command = std::string_view(buffer_).substr(start, limit - start);
    if (command.size() > 2 && std::memchr(command.data() + 2, '[', command.size() - 2)) {
        if (const std::size_t next = command.find("]][[", 2); next != std::string_view::npos) {
            split = true;
            return start + next + 2;
        }
    }
    if (command.size() >= 4 && command[command.size() - 1] == ']' && command[command.size() - 2] == ']')
        return limit;
    const std::size_t last = command.rfind("]]");
    return last == std::string_view::npos || last < 2 ? std::string_view::npos : start + last + 2;
}

void ExCommandScanner::Hand(std::size_t start, std::size_t end, const Take &take) {
    if (end - start > max_) {
        ++refused_;
        return;
    }
    take(std::string_view(buffer_).substr(start, end - start));
}

} // namespace orvessa
