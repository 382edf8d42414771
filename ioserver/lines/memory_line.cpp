/*
 * Plays a serial line with two strings: feed() fills the one that receive() empties from the
 * front, and send() fills the one that takeSent() empties. Switches set by the far end decide how
 * the next open or configure turns out.
 */
#include "ioserver/lines/memory_line.h"

namespace orvessa {

bool MemoryLine::open() {
    if (failNextOpen_) {
        const LineFault fault = *failNextOpen_;
        // Cleared before the handler runs, so an open retried from inside it does not meet the
        // same fault.
        failNextOpen_.reset();
        errorText_ = "open refused";
        notifyFailed(fault, errorText_);
        return false;
    }
    if (holdOpens_) {
        // A held open reports success, yet no opened handler runs and send() keeps failing.
        opening_ = true;
        return true;
    }
    open_ = true;
    notifyOpened();
    return true;
}

bool MemoryLine::send(std::string_view bytes) {
    if (!open_) {
        errorText_ = "line not open";
        return false;
    }
    sent_.append(bytes);
    return true;
}

std::string MemoryLine::receive(std::size_t maxBytes) {
    const std::size_t count = std::min(maxBytes, incoming_.size());
    std::string bytes = incoming_.substr(0, count);
    incoming_.erase(0, count);
    return bytes;
}

bool MemoryLine::configure(const LineSettings &settings) {
    settings_ = settings;
    if (refuseSettings_)
        errorText_ = "settings refused";
    return !refuseSettings_;
}

bool MemoryLine::escape(int code) {
    escapes_ += std::to_string(code);
    return true;
}

void MemoryLine::feed(std::string_view bytes) {
    incoming_.append(bytes);
    notifyData();
}

std::string MemoryLine::takeSent() {
    std::string bytes;
    bytes.swap(sent_);
    return bytes;
}

void MemoryLine::drop(const std::string &reason) {
    // Closed before the handler is told, so it sees a closed line; bytes not yet received stay
    // readable.
    open_ = false;
    errorText_ = reason;
    notifyFailed(LineFault::Lost, reason);
}

void MemoryLine::failNextOpen(LineFault fault) { failNextOpen_ = fault; }

} // namespace orvessa
