#include "common/ex_command_scanner.h"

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
        const std::size_t start = b.find("[[", p);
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
    const std::string_view b = buffer_;
    std::size_t last = std::string_view::npos;
    for (std::size_t q = b.find("]]", start + 2); q != std::string_view::npos && q + 2 <= limit;
         q = b.find("]]", q + 1)) {
        if (b.compare(q + 2, 2, "[[") == 0) {
            split = true;
            return q + 2;
        }
        last = q + 2;
    }
    return last;
}

void ExCommandScanner::Hand(std::size_t start, std::size_t end, const Take &take) {
    if (end - start > max_) {
        ++refused_;
        return;
    }
    take(std::string_view(buffer_).substr(start, end - start));
}

} // namespace orvessa
