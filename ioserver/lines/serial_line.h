#pragma once
// A serial device (a real tty, a USB adapter or a pseudo-terminal) through QSerialPort.
#include "ioserver/lines/port_line.h"

#include <QSerialPort>

namespace orvessa {

class SerialLine : public PortLine {
public:
    // readBufferSize bounds what is held between reads; beyond it the device holds back.
    SerialLine(std::string devicePath, std::size_t readBufferSize);
    ~SerialLine() override;

    bool open() override;
    void close() override;
    bool isOpen() const override { return port_.isOpen(); }

    bool send(std::string_view bytes) override;
    std::size_t pending() const override;
    std::string receive(std::size_t maxBytes) override;
    std::size_t available() const override;
    void flush() override;

    // Applies the settings now when open, and again each time the device opens.
    bool configure(const LineSettings &settings) override;
    bool escape(int code) override;

    std::string errorText() const override { return errorText_; }
    std::string describe() const override { return devicePath_; }

    const LineSettings &settings() const { return settings_; }

private:
    bool applySettings();
    void onError(QSerialPort::SerialPortError error);
    void dropLostDevice();

    std::string devicePath_;
    QSerialPort port_;
    LineSettings settings_;
    std::string errorText_;
    bool lossNoticed_ = false;
};

// The flow-control fields a serial line cannot honour as given, in words; empty when all can.
std::string UnsupportedLineSettings(const LineSettings &settings);

} // namespace orvessa
