/*
 * Turns command codes and their arguments into bracketed command texts and sends them to the I/O
 * server, by datagram in TCP/IP mode and otherwise through a mailslot. The SendCommand family
 * fills in defaults and the group flag and ends in Send, which formats the text, refuses fields
 * that would break it and passes it to Deliver. Either route seals the text with the command key
 * when there is one. The key, the mailslot path and the server address are set up in the
 * constructor, so the sending methods rely on what it read.
 */
#include "common/iodispatch.h"

#include "common/ioserver_link.h"
#include "common/names.h"
#include "common/timedate.h"
#include "platform/ini/ini.h"
#include "platform/ipc/mailslot.h"
#include "platform/msgbox/msgbox.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

namespace {

// Buffer sizes of the INI reads: the texts are cut where the original buffers ended.
constexpr std::size_t kServerNameBuffer = 80;
constexpr std::size_t kServerAddressBuffer = 80;
constexpr std::size_t kDebugBuffer = 31;
constexpr const char *kDefaultServerName = "Server";
constexpr const char *kDefaultServerAddress = "127.0.0.1";
constexpr const char *kServerAddressKey = "ServerAddress";

// The codes have gaps, so both lookups search the table instead of indexing it. Entries are bare
// verb codes without flag bits, and a code missing here cannot be sent.
constexpr std::array<std::pair<std::uint16_t, const char *>, 34> kVerbs{{
    {1, "close"},        {2, "open"},         {3, "secure"},       {5, "access"},          {6, "grant"},
    {7, "pulse"},        {8, "arm"},          {9, "disarm"},       {10, "latchon"},        {11, "latchoff"},
    {16, "lock"},        {17, "unlock"},      {20, "connect"},     {21, "disconnect"},     {22, "initialize"},
    {23, "modified"},    {24, "update"},      {48, "apminit"},     {50, "settime"},        {63, "addintervals"},
    {65, "addcard"},     {66, "readdcard"},   {67, "addcardgroup"}, {68, "readdcardgroup"}, {69, "createpoint"},
    {70, "destroypoint"}, {71, "enable"},     {72, "disable"},     {73, "createapm"},      {74, "destroyapm"},
    {75, "shunton"},     {76, "shuntoff"},    {77, "module"},      {79, "killmodule"},
}};

// A back-quote would start a new field, and a bracket could close the command early. A null field
// is fine, as it adds no characters of its own.
bool breaksCommand(const char *field) { return field && std::strpbrk(field, "`)]") != nullptr; }

// A time of 0 stands for the present moment. Only the SendCommand family applies this; Send writes
// the time it is given.
IODispatch::CommandTime nowOr(IODispatch::CommandTime time) { return time != 0 ? time : timedate().GetSeconds(); }

// An open that may succeed if tried again (the reader is starting, or busy).
bool worthRetrying(int code) { return code == ENOENT || code == EAGAIN; }

void report(const std::string &caption, const std::string &text) {
    std::fprintf(stderr, "orvessa: %s: %s\n", caption.c_str(), text.c_str());
    orvessa::msgbox::showMessage(text, caption);
}

} // namespace

IODispatch::IODispatch()
    : IODispatch(orvessa::ini::profileString(orvessa::IniVocabulary[orvessa::IV_Network],
                                             orvessa::IniVocabulary[orvessa::IV_ServerName], kDefaultServerName,
                                             kServerNameBuffer)) {}

// The mailslot path is built in both modes, for example \\Server\mailslot\messages for the default
// name. The server address is read only in TCP/IP mode, the one mode whose delivery uses it.
IODispatch::IODispatch(const std::string &mailslotServer) : key_(orvessa::CommandKey::Read()) {
    using namespace orvessa;
    mailslotPath_ = ("\\\\" + mailslotServer + "\\mailslot\\messages").c_str();
    if (IsTcpIpMode())
        serverAddress_ = ini::profileString(IniVocabulary[IV_Network], kServerAddressKey, kDefaultServerAddress,
                                            kServerAddressBuffer)
                             .c_str();
}

// The flag bits are masked off first, so a group code finds the same verb as its plain code. The
// result is null for a code outside the table.
const char *IODispatch::VerbOf(std::uint16_t code) {
    const std::uint16_t verbCode = code & kCommandVerbMask;
    for (const auto &[c, verb] : kVerbs)
        if (c == verbCode)
            return verb;
    return nullptr;
}

// Gives the bare code, without the group flag. The name must match exactly, and 0 means there is
// no such verb.
std::uint16_t IODispatch::CodeOf(std::string_view verb) {
    for (const auto &[code, name] : kVerbs)
        if (verb == name)
            return code;
    return 0;
}

// Fields go out as target, priority, time, latency, number, text and extra, which is not the order
// of the parameters. Code 8 for target P1 with priority 5, time 100 and text x gives
// "[arm(P1`5`100`0`0`x`)]". A group code wraps the verb and its fields once more, as
// "[group(arm(...))]". Fields are copied unchanged, so a caller must check them with ForgingField.
std::optional<std::string> IODispatch::CommandText(std::uint16_t code, const char *target, std::int32_t number,
                                                   const char *text, const char *extra, CommandTime time,
                                                   std::int32_t priority, std::int32_t latency) {
    const char *verb = VerbOf(code);
    if (!verb)
        return std::nullopt;
    // Compares all the flag bits, so a code that carries another flag beside the group one is not
    // treated as a group command.
    const bool group = (code & kCommandFlagMask) == kGroupCommandFlag;
    std::string out = "[";
    if (group)
        out += "group(";
    out += verb;
    out += "(";
    out += target ? target : "";
    for (const std::int64_t field : {std::int64_t{priority}, time, std::int64_t{latency}, std::int64_t{number}})
        out += "`" + std::to_string(field);
    out += "`";
    out += text ? std::string(text) + "`" : std::string("'");
    out += extra ? extra : "";
    if (group)
        out += ")";
    out += ")]";
    return out;
}

// Answers the first offending field itself, in the order target, text, extra, so that the caller
// can quote it to the operator; null means all three may be sent.
const char *IODispatch::ForgingField(const char *target, const char *text, const char *extra) {
    for (const char *field : {target, text, extra})
        if (breaksCommand(field))
            return field;
    return nullptr;
}

bool IODispatch::Send(std::uint16_t code, const char *target, std::int32_t number, const char *text, const char *extra,
                      CommandTime time, std::int32_t priority, std::int32_t latency) {
    const auto command = CommandText(code, target, number, text, extra, time, priority, latency);
    if (!command)
        return false; // a code without a verb sends nothing, by design
    // The fields are checked one by one because the finished text holds back-quotes and brackets
    // of its own, so they could no longer be told apart there.
    if (const char *field = ForgingField(target, text, extra)) {
        report("Mail Slot Error", std::string("Command not sent: \"") + field +
                                      "\" holds a back-quote, \")\" or \"]\", which would break the command.");
        return false;
    }
    return Deliver(*command);
}

// The datagram is sealed here, but WriteMailslot gets the plain text and seals it itself, because
// it also needs the readable form for the mailslot output. Sealing before both calls would seal a
// mailslot message twice.
bool IODispatch::Deliver(const std::string &command) {
    if (IsTcpIpMode())
        return SendDatagram(Sealed(command));
    return WriteMailslot(command);
}

// Sealed whichever way it goes: a mailslot path may reach another computer by UDP.
std::string IODispatch::Sealed(const std::string &command) const { return key_ ? key_->Seal(command) : command; }

bool IODispatch::SendDatagram(const std::string &command) {
    return SendToIOServer(command.c_str(), serverAddress_.Text());
}

void IODispatch::LogDeliveryFailure(const std::string &caption, int code, const std::string &reason) {
    std::fprintf(stderr, "orvessa: %s: %d (%s)\n", caption.c_str(), code, reason.c_str());
}

// A command that did not leave is always logged; the operator sees it, as the error number,
// only while [Network] "Debug" is on.
void IODispatch::ReportDeliveryFailure(const std::string &caption, int code, const std::string &reason) {
    LogDeliveryFailure(caption, code, reason);
    using namespace orvessa;
    if (ini::isFlagOn(ini::profileString(IniVocabulary[IV_Network], "Debug", "", kDebugBuffer)))
        msgbox::showMessage(std::to_string(code), caption);
}

// Opens the slot anew for each command. Opening is tried up to kMailslotOpenAttempts times, but an
// error other than ENOENT or EAGAIN ends the attempts at once, since repeating would not help. The
// error reported is that of the last attempt.
bool IODispatch::WriteMailslot(const std::string &command) {
    orvessa::ipc::MailslotWriter slot;
    bool opened = false;
    for (int attempt = 0; attempt < kMailslotOpenAttempts && !opened; ++attempt) {
        opened = slot.open(mailslotPath_.Text());
        if (!opened && !worthRetrying(slot.lastError().code))
            break;
    }
    if (!opened) {
        ReportDeliveryFailure("Creating MailBox Error", slot.lastError().code, slot.lastError().text);
        return false;
    }
    // The reader takes the text with its zero byte, as one message.
    const std::string message = Sealed(command);
    // The size plus one takes in the terminating zero of c_str(), so a message of 20 characters is
    // written as 21 bytes.
    if (!slot.write(QByteArray(message.c_str(), static_cast<qsizetype>(message.size() + 1)))) {
        ReportDeliveryFailure("Writing MailBox Error", slot.lastError().code, slot.lastError().text);
        return false;
    }
    // Reached only after a successful write, so the output lists commands that went out, in
    // unsealed form and each ended by a carriage return.
    if (IsMailSlotOutputOpen()) {
        AppendMailSlotOutput(command.c_str());
        AppendMailSlotOutput("\r");
    }
    return true;
}

// Sends number 0 and neither text nor extra; the two variants below add just a number or just a
// text.
bool IODispatch::SendCommand(std::uint16_t code, const char *target, std::int32_t priority, CommandTime time,
                             std::int32_t latency) {
    return Send(code, target, 0, nullptr, nullptr, nowOr(time), priority, latency);
}

bool IODispatch::SendCommandNumber(std::uint16_t code, const char *target, std::int32_t number, std::int32_t priority,
                                   CommandTime time, std::int32_t latency) {
    return Send(code, target, number, nullptr, nullptr, nowOr(time), priority, latency);
}

bool IODispatch::SendCommandText(std::uint16_t code, const char *target, const char *text, std::int32_t priority,
                                 CommandTime time, std::int32_t latency) {
    return Send(code, target, 0, text, nullptr, nowOr(time), priority, latency);
}

bool IODispatch::SendGroupCommand(std::uint16_t code, const char *target, std::int32_t priority, CommandTime time,
                                  std::int32_t latency) {
    // The flag travels inside the code until CommandText reads it and adds the group wrapper. A
    // time of 0 is passed on as it is and becomes the present in SendCommand.
    return SendCommand(code | kGroupCommandFlag, target, priority, time, latency);
}

bool IODispatch::SendGroupCommandNumber(std::uint16_t code, const char *target, std::int32_t number,
                                        std::int32_t priority, CommandTime time, std::int32_t latency) {
    return SendCommandNumber(code | kGroupCommandFlag, target, number, priority, time, latency);
}

bool IODispatch::SendGroupCommandText(std::uint16_t code, const char *target, const char *text, std::int32_t priority,
                                      CommandTime time, std::int32_t latency) {
    return SendCommandText(code | kGroupCommandFlag, target, text, priority, time, latency);
}
