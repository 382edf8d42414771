#pragma once
// Finds the commands of the event-manager link in what arrives: every byte read is looked at,
// and a command split across reads waits for its rest.
//
// A command starts at "[[" (the last pair of a longer run of "["). A zero byte ends it (the pipe's writers send one after each
// command), and so does the end of a datagram; inside those bounds it runs to its last "]]",
// unless a "]]" is directly followed by "[[", where the next command begins. Bytes outside
// commands (junk, a stray "]]") are passed over. A command longer than the limit is refused
// whole: it is counted, and what is left of it up to its zero byte is passed over. A run past
// the limit whose end has not come yet is judged when it comes, as one read holding all of it
// would judge it, keeping no more than the limit of it meanwhile.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

namespace orvessa {

class ExCommandScanner {
public:
    using Take = std::function<void(std::string_view command)>;

    explicit ExCommandScanner(std::size_t maxCommand = 255) : max_(maxCommand) {}

    // Bytes of a stream (a pipe): each complete command goes to take, in order; an unfinished
    // one is kept for the next call.
    void Feed(std::string_view bytes, const Take &take);
    // A datagram, complete in itself: nothing of it is kept.
    void FeedWhole(std::string_view bytes, const Take &take);

    // Bytes kept for the next Feed.
    std::size_t Waiting() const { return buffer_.size() + long_.head.size(); }
    // The commands refused as too long since the last call.
    std::size_t TakeRefused() { return std::exchange(refused_, 0); }

private:
    // Scans the buffer from its start; answers how much of it is done with.
    std::size_t Scan(bool whole, const Take &take);
    // Finds the end of the command starting at start; npos when it is not there yet.
    std::size_t CommandEnd(std::size_t start, std::size_t limit, bool &split) const;
    void Hand(std::size_t start, std::size_t end, const Take &take);
    // A command past the limit whose zero byte has not come: the bytes from from on are looked
    // at as they pass; answers where plain scanning goes on (npos: all of them taken).
    void BeginLong();
    std::size_t ScanLong(std::string_view bytes, std::size_t from, const Take &take, bool &ended);

    // What is known of such a command without keeping it: one read in pieces ends as one read
    // whole would, at its zero byte, its last "]]" or a "]][[" that starts the next command.
    struct LongCommand {
        bool active = false;
        std::size_t size = 0;                       // its bytes so far
        std::size_t lastEnd = std::string::npos;    // the end of its last "]]" within the limit
        bool pastLimit = false;                     // a "]]" ends past the limit: refused
        std::string head;                           // its bytes up to lastEnd, while they may go on
        char window[3] = {0, 0, 0};                 // its last three bytes
    };

    std::string buffer_;
    std::size_t max_;
    std::size_t refused_ = 0;
    LongCommand long_;
};

} // namespace orvessa
