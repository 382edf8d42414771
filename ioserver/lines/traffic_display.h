#pragma once
// Where a port shows its raw traffic: the port keeps one display at most, and its layers send
// it every chunk they read or write.
#include <string_view>

namespace orvessa {

class TrafficDisplay {
public:
    virtual ~TrafficDisplay() = default;
    // Appends a chunk of traffic; with lineFlag 1 a carriage return ends the line.
    virtual void AppendTraffic(int lineFlag, std::string_view text) = 0;
    // The port is going away: the display lets go of it and closes.
    virtual void PortClosing() = 0;
};

} // namespace orvessa
