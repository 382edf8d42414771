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
    long_ = LongCommand{};
}

std::size_t ExCommandScanner::Scan(bool whole, const Take &take) {
    const std::string_view b = buffer_;
    std::size_t p = 0;
    while (p < b.size()) {
        if (long_.active) {
            bool ended = false;
            p = ScanLong(b, p, take, ended);
            if (!ended)
                return p;
            continue;
        }
        // The next command mostly starts right after the zero byte of the one before.
        std::size_t start = p + 1 < b.size() && b[p] == '[' && b[p + 1] == '[' ? p : b.find("[[", p);
        if (start == std::string_view::npos)
            return !whole && b.back() == '[' ? b.size() - 1 : b.size(); // maybe half of the next "[["
        // No verb starts with "[": in a run of them (junk just before a command) the command
        // starts at the last pair.
        while (start + 2 < b.size() && b[start + 2] == '[')
            ++start;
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
            BeginLong();
            p = start + 2;
            continue;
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

void ExCommandScanner::BeginLong() {
    long_ = LongCommand{};
    long_.active = true;
    long_.size = 2;
    long_.head = "[[";
    long_.window[1] = long_.window[2] = '[';
}

std::size_t ExCommandScanner::ScanLong(std::string_view bytes, std::size_t from, const Take &take, bool &ended) {
    LongCommand &c = long_;
    // Ends the command whose bytes were handed on up to end (npos: none).
    auto finish = [&](std::size_t end) {
        if (end != std::string::npos && end <= max_ && end <= c.head.size())
            take(std::string_view(c.head).substr(0, end));
        else if (end != std::string::npos)
            ++refused_;
        c = LongCommand{};
        ended = true;
    };
    for (std::size_t i = from; i < bytes.size(); ++i) {
        const char ch = bytes[i];
        if (ch == '\0') {
            finish(c.pastLimit ? max_ + 1 : c.lastEnd);
            return i + 1;
        }
        // "]][[": the command ends at that "]]", and the next begins at the "[[", which is
        // always in these bytes (a "[" at their end waits for the next read).
        if (ch == '[' && c.window[2] == '[' && c.window[1] == ']' && c.window[0] == ']') {
            finish(c.size - 1);
            return i - 1;
        }
        if (ch == '[' && i + 1 == bytes.size())
            return i;
        if (ch == ']' && c.window[2] == ']') {
            if (c.size + 1 <= max_)
                c.lastEnd = c.size + 1;
            else
                c.pastLimit = true;
        }
        ++c.size;
        c.window[0] = c.window[1];
        c.window[1] = c.window[2];
        c.window[2] = ch;
        // Only the bytes up to the last "]]" within the limit can still be handed on.
        if (!c.pastLimit && c.size <= max_)
            c.head += ch;
        if (c.pastLimit || (c.size > max_ && c.lastEnd == std::string::npos))
            c.head.clear();
        else if (c.size > max_)
            c.head.resize(c.lastEnd);
    }
    return bytes.size();
}

void ExCommandScanner::Hand(std::size_t start, std::size_t end, const Take &take) {
    if (end - start > max_) {
        ++refused_;
        return;
    }
    take(std::string_view(buffer_).substr(start, end - start));
}

} // namespace orvessa
