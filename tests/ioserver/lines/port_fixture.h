#pragma once
// Shared pieces of the port tests: a site of their own, a clock the test steps, a publisher
// that records what the ports report, and a port that keeps what it receives.
#include "ioserver/lines/port.h"
#include "ioserver/publishing/services.h"
#include "ioserver/app/timer.h"
#include "platform/ui/message_box.h"
#include "tests/support/temp_site.h"
#include "tools/panelsim/sim/simulator.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace orvessa::test {

class RecordingPublisher : public IOPublisher {
public:
    struct Exception {
        std::string response;
        int code;
        std::string path;
        timedate::Seconds time;
    };
    struct Message {
        std::string text;
        std::string caption;
    };

    RecordingPublisher() {
        SetIOPublisher(this);
        // Boxes and notices alike reach the window layer's hook.
        previousBoxes_ = ui::setMessageBoxHook([this](const ui::BoxRequest &box) {
            messages.push_back({box.text, box.caption});
            return ui::defaultAnswer(box.style);
        });
    }
    ~RecordingPublisher() override {
        SetIOPublisher(nullptr);
        ui::setMessageBoxHook(previousBoxes_);
    }

    void publishException(const std::string &response, const NMessage &message, const std::string &network,
                          const std::string &apm, const std::string &point) override {
        exceptions.push_back({response, message.code, ObjectPath(network, apm, point), message.time});
    }
    void publishStateChange(const std::string &, const std::string &, const std::string &) override {}
    int countCode(int code) const {
        int count = 0;
        for (const auto &e : exceptions)
            count += e.code == code;
        return count;
    }
    int countCaption(const std::string &caption) const {
        int count = 0;
        for (const auto &m : messages)
            count += m.caption == caption;
        return count;
    }

    std::vector<Exception> exceptions;
    std::vector<Message> messages;

private:
    ui::BoxHook previousBoxes_;
};

// The tick count the ports see, stepped by the test.
class ManualTicks {
public:
    ManualTicks() { SetTickSource([this] { return now_; }); }
    ~ManualTicks() { SetTickSource(nullptr); }
    void advance(std::uint32_t ms) { now_ += ms; }

private:
    std::uint32_t now_ = 1000;
};

// A port that keeps every byte handed to Receive.
class RecordingPort : public IOPort {
public:
    using IOPort::IOPort;
    void Receive(std::string_view bytes) override { received.append(bytes); }
    std::string received;
};

inline ComPortRow comPortRow(const std::string &id, const std::string &type) {
    ComPortRow row;
    row.id = id;
    row.type = type;
    row.useDefaults = "Y";
    return row;
}

inline ComPortRow remoteRow(const std::string &id, quint16 port) {
    ComPortRow row = comPortRow(id, "Remote");
    row.ipAddress = "127.0.0.1";
    row.maxBaudRate = std::to_string(port);
    return row;
}

// A test site whose INI file maps the COM-port name to a device.
inline void mapPort(const TempSite &site, const std::string &name, const std::string &device,
                    const std::string &moreIni = {}) {
    site.writeIni("[Ports]\n" + name + "=" + device + "\n" + moreIni);
}

constexpr int kWaitMs = 5000;

} // namespace orvessa::test
