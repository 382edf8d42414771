#pragma once
// A line held in memory: the far end is the test (or tool) that feeds bytes in and takes the
// bytes sent. Protocol layers run over it byte for byte, without a device or an event loop.
#include "ioserver/lines/port_line.h"

#include <optional>

namespace orvessa {

class MemoryLine : public PortLine {
public:
    bool open() override;
    void close() override { open_ = opening_ = false; }
    bool isOpen() const override { return open_; }
    bool isOpening() const override { return opening_; }

    bool send(std::string_view bytes) override;
    std::size_t pending() const override { return pending_; }
    std::string receive(std::size_t maxBytes) override;
    std::size_t available() const override { return incoming_.size(); }
    void flush() override {}

    bool configure(const LineSettings &settings) override;
    bool escape(int code) override;

    std::string errorText() const override { return errorText_; }
    std::string describe() const override { return "memory"; }

    // The far end's side.
    void feed(std::string_view bytes);        // bytes arrive; the data handler runs
    std::string takeSent();                   // everything sent since the last call
    void drop(const std::string &reason);     // the line goes away; the failed handler runs
    void failNextOpen(LineFault fault);       // the next open fails with this fault
    void holdOpens(bool hold) { holdOpens_ = hold; } // opens start and never finish, as an unanswered connect
    void setPending(std::size_t bytes) { pending_ = bytes; } // output still queued
    void refuseSettings(bool refuse) { refuseSettings_ = refuse; }
    const LineSettings &settings() const { return settings_; }
    const std::string &escapes() const { return escapes_; } // escape codes applied, as digits

private:
    bool open_ = false;
    bool opening_ = false;
    bool holdOpens_ = false;
    std::string incoming_;
    std::string sent_;
    std::size_t pending_ = 0;
    std::optional<LineFault> failNextOpen_;
    bool refuseSettings_ = false;
    LineSettings settings_;
    std::string escapes_;
    std::string errorText_;
};

} // namespace orvessa
