#pragma once
// A port: one communication line to panels, a serial device or a TCP stream, for one row of
// table "comport". It opens and sets up the line, writes bytes within its output queue, reads
// what has arrived on every service tick and on arrival, filters serial input, and hands the
// bytes to Receive, which the protocol classes above override. A line that goes away is
// reported once and opened again on later ticks, never in a tight loop.
#include "ioserver/app/timer.h"
#include "ioserver/lines/port_line.h"
#include "ioserver/lines/port_names.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace orvessa {

class TrafficDisplay;

// One row of table "comport" as the I/O server reads it.
struct ComPortRow {
    std::string id;
    std::string type;
    std::string maxBaudRate; // a remote port's TCP port number
    std::string ipAddress;
    std::string useDefaults;
    std::string fOutxCtsFlow;
    std::string fOutxDsrFlow;
    std::string fDtrContol;
    std::string fDsrSensitivity;
    std::string fOutX;
    std::string fInX;
    std::string fRtsControl;
};

// Line settings for a row: 2400 baud, 7 data bits, even parity, one stop bit, and the flow
// fields of the row when its "UseDefaults" starts with "N" or "n".
LineSettings LineSettingsOf(const ComPortRow &row);

class IOPort {
public:
    // Between attempts to open a line that went away or never came.
    static constexpr std::uint32_t kLineRetryInterval = 5000;
    // Longest wait for a TCP connection before it counts as failed.
    static constexpr std::uint32_t kConnectTimeout = 15000;
    // Most bytes taken from a socket in one read.
    static constexpr std::size_t kSocketReadSize = 16000;

    // name: the row's "Id", possibly with the device prefix; row: nullopt when the table has
    // no such row (reported, and the port stays inert).
    IOPort(const std::string &name, const std::optional<ComPortRow> &row, int inputQueueSize, int outputQueueSize);
    // The same over a line the caller made.
    IOPort(const std::string &name, const std::optional<ComPortRow> &row, int inputQueueSize, int outputQueueSize,
           std::unique_ptr<PortLine> line);
    virtual ~IOPort();
    IOPort(const IOPort &) = delete;
    IOPort &operator=(const IOPort &) = delete;

    virtual void ReadPort();
    virtual const char *GetClassName() const { return PortClassName(kind_); }
    virtual void Receive(std::string_view bytes) { (void)bytes; }
    virtual void FilterText(char *bytes, std::size_t count);
    virtual bool Write(std::string_view bytes);
    virtual void Service();
    virtual void Open();
    virtual void Close();
    virtual void OnClose(int how) { (void)how; }
    virtual bool EscapeFunction(int code);
    virtual bool SetBaudRate(int rate);
    virtual bool SetByteSize(int bits);
    virtual bool SetParity(int parity);
    virtual bool SetStopBits(int code);

    const std::string &portName() const { return portName_; }
    const std::string &deviceName() const { return deviceName_; }
    int kind() const { return kind_; }
    int inputQueueSize() const { return inputQueueSize_; }
    int outputQueueSize() const { return outputQueueSize_; }
    bool isAvailable() const { return available_; }
    bool isActive() const { return active_; }
    bool acceptInput() const { return acceptInput_; }
    void setAcceptInput(bool on) { acceptInput_ = on; }
    bool linkUp() const { return linkUp_; }
    void setLinkUp(bool on) { linkUp_ = on; }
    bool talkingToPanels() const { return talkingToPanels_; }
    void setTalkingToPanels(bool on) { talkingToPanels_ = on; }
    bool trafficShown() const { return trafficShown_; }
    void setTrafficShown(bool on) { trafficShown_ = on; }
    bool sendErrorSeen() const { return sendErrorSeen_; }
    void clearSendError() { sendErrorSeen_ = false; }
    bool sortByName() const { return sortByName_; }
    void setSortByName(bool on) { sortByName_ = on; }
    int listType() const { return listType_; }
    void setListType(int type) { listType_ = type; }

    TrafficDisplay *trafficWindow() const { return trafficWindow_; }
    void setTrafficWindow(TrafficDisplay *window) { trafficWindow_ = window; }
    // Sends a chunk of traffic to the traffic window when one is attached.
    void ShowTraffic(std::string_view text, int lineFlag);

    // Received bytes pass the character filter (serial lines; not sockets, not answer ports).
    bool filtersInput() const { return kind_ != PORT_REMOTE && kind_ != PORT_ANSWER; }
    // The line passes bytes now.
    bool lineUp() const { return line_ && line_->isOpen(); }
    PortLine *line() const { return line_.get(); }
    const LineSettings &lineSettings() const { return settings_; }

protected:
    // The dial-in classes are of their kind whatever their row's "Type" says.
    void setKind(int kind) { kind_ = kind; }

private:
    void setUp(const ComPortRow &row, std::unique_ptr<PortLine> line);
    std::unique_ptr<PortLine> makeLine(const ComPortRow &row) const;
    void openLine();
    void onLineOpened();
    void onLineFailed(LineFault fault, const std::string &reason);
    void reportLineFailure(LineFault fault, const std::string &reason);
    void mendLine();
    void onDataArrived();
    void readSocket();
    void deliver(std::string bytes, bool filtered);
    bool writeSocket(std::string_view bytes);
    bool applySettings();
    void readListSettings();
    void writeListSettings();

    std::string portName_;
    std::string deviceName_;
    int kind_ = PORT_OTHER;
    int inputQueueSize_;
    int outputQueueSize_;
    bool setUp_ = false;
    bool available_ = false;
    bool active_ = false;
    bool trafficShown_ = true;
    bool linkUp_ = false;
    bool talkingToPanels_ = false;
    bool acceptInput_ = false;
    bool sendErrorSeen_ = false;
    bool sortByName_ = false;
    int listType_ = 3;
    TrafficDisplay *trafficWindow_ = nullptr;

    std::unique_ptr<PortLine> line_;
    LineSettings settings_;
    bool everOpened_ = false;
    bool failureReported_ = false; // since the line was last up
    IOTimer retryTimer_;
    IOTimer connectTimer_;
};

} // namespace orvessa
