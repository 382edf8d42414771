// One call on the dial-in line, step by step: who calls, the login, the event that made the
// panel call, the log-off, and the modem back to waiting. The caller's network row and APM are
// taken for the call and let go at its end.
#include "ioserver/panels/apm_factory.h"
#include "ioserver/networks/answer.h"
#include "ioserver/publishing/services.h"
#include "ioserver/lines/line_format.h"
#include "ioserver/panels/panel_rows.h"

#include <cstdio>

namespace orvessa {

namespace {

constexpr char kSoh = '\x01';
constexpr std::string_view kInquiryReply = "J 00-I";
constexpr std::size_t kAddressDigits = 2;

// The modem's own format, which the line keeps outside the panels' traffic.
constexpr LineFormat kModemFormat{2400, 7, LineSettings::EvenParity, LineSettings::OneStopBit};

bool isDigit(char c) { return c >= '0' && c <= '9'; }

} // namespace

std::string IOAnswer::twoDigitAddress() const {
    char text[8];
    std::snprintf(text, sizeof text, "%02d", static_cast<int>(FieldNumber(panelAddress_.c_str())) % 100);
    return text;
}

void IOAnswer::sendInquiry() {
    answer_.clear();
    writeRaw(std::string(1, kSoh) + "J 00-I\r");
    setState(ANSWER_INQUIRY_SENT);
    SetAnswerStatus("Sending Inquiry");
}

void IOAnswer::takeAccount() {
    // "J 00-I<account>,<nn>": the account up to the comma, the address in the two characters
    // after it.
    const std::size_t inquiry = answer_.find(kInquiryReply);
    std::string reply = inquiry == std::string::npos ? answer_ : answer_.substr(inquiry + kInquiryReply.size());
    reply.erase(std::min(reply.find('\r'), reply.size()));
    setState(ANSWER_LOGIN);
    accountRead_ = true;
    accountReply_ = reply;
    const std::size_t comma = reply.find(',');
    if (comma == std::string::npos || reply.size() < comma + 1 + kAddressDigits || !isDigit(reply[comma + 1]))
        return; // no account and no address: the login step refuses the caller
    accountName_ = reply.substr(0, comma);
    panelAddress_ = std::to_string(FieldNumber(reply.substr(comma + 1, kAddressDigits).c_str()));
    if (!SelectDialInNetwork(accountName_, panelAddress_))
        callerKnown_ = false;
}

void IOAnswer::sendLogin() {
    answer_.clear();
    if (!callerKnown_) {
        refuseCaller();
        return;
    }
    writeRaw(std::string(1, kSoh) + "G " + twoDigitAddress() + "-L:" + networkRow().password + "\r");
    setState(ANSWER_LOGIN_SENT);
    SetAnswerStatus("Sending Password");
}

void IOAnswer::refuseCaller() {
    // A caller that names no network with a 4420p at its address gets no password.
    if (accountRead_) {
        if (tracing())
            Trace("caller refused: \"" + PrintableBytes(accountReply_) + "\"");
        NMessage message(kUnrecognizedApm, PrintableBytes(accountReply_),
                         panelAddress_.empty() ? 0 : FieldNumber(panelAddress_.c_str()), 0, 0);
        PostException("<System>", message, portName());
    }
    setState(ANSWER_ESCAPE);
}

void IOAnswer::requestEvent() {
    answer_.clear();
    writeRaw(std::string(1, kSoh) + "J " + twoDigitAddress() + "-M\r");
    setState(ANSWER_REQUEST_SENT);
    SetAnswerStatus("Get Trigger Event");
}

void IOAnswer::takeEventLine() {
    // The caller's answer to the request, then its event line, up to the "+" that ends it.
    const std::string request = std::string(1, kSoh) + "J " + twoDigitAddress() + "-M";
    const std::size_t at = answer_.find(request);
    const std::size_t from = at == std::string::npos ? answer_.size() : at + request.size();
    const std::size_t plus = answer_.find('+', from);
    std::string line = answer_.substr(from, plus == std::string::npos ? std::string::npos : plus - from);
    setState(ANSWER_DISCONNECT);
    SetAnswerStatus("Sending Panel Hangup");
    ProcessReportLine(std::move(line));
}

void IOAnswer::sendDisconnect() {
    answer_.clear();
    writeRaw(std::string(1, kSoh) + "J 00-D\r");
    setState(ANSWER_DISCONNECT_SENT);
    SetAnswerStatus("Disconnect Message");
}

void IOAnswer::sendLogoff() {
    answer_.clear();
    writeRaw(std::string(1, kSoh) + "G " + twoDigitAddress() + "-F\r");
    setState(ANSWER_LOGOFF_SENT);
    SetAnswerStatus("Sending Logoff");
}

void IOAnswer::escape() {
    callTimer_.Start(0);
    if (talkingToPanels()) {
        setTalkingToPanels(false);
        SetLineFormat(*this, kModemFormat, formatRefusalShown_);
        SetAnswerStatus("Talking to Modem");
        answer_.clear();
    }
    writeRaw("+++");
    setState(ANSWER_ESCAPE_SENT);
    SetAnswerStatus("Sending +++");
    responseTimer_.Start(kEscapeTimeout);
}

void IOAnswer::hangUp() {
    // The call's APM goes, and with it whatever it queued: no packet queue runs on this line.
    DestroyApms();
    ClearQueues();
    writeRaw("ATH0\r");
    setState(ANSWER_HANGUP_SENT);
    SetAnswerStatus("Sending ATH0");
    callTimer_.Start(0);
    // An unanswered hang-up is sent again.
    responseTimer_.Start(Modem::kHangUpTimeout);
}

bool IOAnswer::SelectDialInNetwork(const std::string &account, const std::string &address) {
    reloadCaches();
    if (!loadRow(account))
        return false;
    if (row_.baudRate > 0)
        SetBaudRate(row_.baudRate);
    setResponded(true);
    setOnline(true);
    setAcceptInput(true);
    connectPriority_ = kCallPriority;
    flags_.starting = flags_.stopping = false;
    checkFailures_ = bufferingAttempts_ = unbufferSteps_ = 0;
    flags_.bufferRequest = flags_.bufferTimedOut = false;
    callerKnown_ = placeCallerApm(address);
    return true;
}

bool IOAnswer::placeCallerApm(const std::string &address) {
    pxAPM table;
    pxAPMRecord row;
    const pxConditions conditions{{pxAPMRecord::Index("Network"), row_.name},
                                  {pxAPMRecord::Index("Address"), address},
                                  {pxAPMRecord::Index("Type"), "4420p"}};
    const bool found = table.SelectWhere(row, conditions);
    table.SelectEnd();
    pxAPM4420pRecord model;
    if (!found || !FindApm4420pRow(row.Text("Name"), row_.name, model))
        return false;
    placeApm(MakeApm(ApmClass::Apm4420p, *this, row.Text("Name")));
    IOApm *apm = ApmAt(static_cast<int>(FieldNumber(address.c_str())));
    if (!apm)
        return false;
    // Its lines reach it only while it is enabled; its points come from the tables.
    apm->Enable();
    return true;
}

} // namespace orvessa
