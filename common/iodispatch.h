#pragma once
// The sender of commands to the I/O server. A command code and its arguments become one line
// of the server's command language:
//   "[" ["group("] verb "(" target "`" priority "`" time "`" latency "`" number "`"
//       (text "`" | "'") [extra] [")"] ")]"
// delivered to the mailslot "messages" on the [Network] "ServerName" computer, or in TCP/IP
// mode as one datagram to [Network] "ServerAddress". Each command opens and closes the slot;
// nothing is queued or retried later. With [IPC] "Command Key" set every command leaves
// sealed (command_seal.h), so the server can take it from the network.
#include "common/command_seal.h"
#include "common/nstring.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The flag bits of a command code that make it act on every member of the point group named
// by the target.
inline constexpr std::uint16_t kGroupCommandFlag = 0x2000;
inline constexpr std::uint16_t kCommandFlagMask = 0xF000;
inline constexpr std::uint16_t kCommandVerbMask = 0x0FFF;
// How often a send tries to open the mailslot before it gives up.
inline constexpr int kMailslotOpenAttempts = 100;

class IODispatch {
public:
    // The moment a command is due, in the suite's seconds (64-bit, so times after January 2038
    // are sent whole).
    using CommandTime = std::int64_t;

    // Reads the server's name (and in TCP/IP mode its address) and the command key from the
    // INI file, once.
    IODispatch();
    virtual ~IODispatch() = default;

    // Builds and delivers one command. text and extra may be null (absent); the time is sent
    // as given. False when nothing left: a code without a verb (silently), a field that would
    // break the command (shown), or a delivery that failed (logged; shown once, as the error
    // number, while [Network] "Debug" is on).
    virtual bool Send(std::uint16_t code, const char *target, std::int32_t number, const char *text, const char *extra,
                      CommandTime time, std::int32_t priority, std::int32_t latency);
    // The short forms: a time of 0 means now.
    virtual bool SendCommand(std::uint16_t code, const char *target, std::int32_t priority, CommandTime time,
                             std::int32_t latency);
    virtual bool SendCommandNumber(std::uint16_t code, const char *target, std::int32_t number, std::int32_t priority,
                                   CommandTime time, std::int32_t latency);
    virtual bool SendCommandText(std::uint16_t code, const char *target, const char *text, std::int32_t priority,
                                 CommandTime time, std::int32_t latency);
    virtual bool SendGroupCommand(std::uint16_t code, const char *target, std::int32_t priority, CommandTime time,
                                  std::int32_t latency);
    virtual bool SendGroupCommandNumber(std::uint16_t code, const char *target, std::int32_t number,
                                        std::int32_t priority, CommandTime time, std::int32_t latency);
    virtual bool SendGroupCommandText(std::uint16_t code, const char *target, const char *text, std::int32_t priority,
                                      CommandTime time, std::int32_t latency);

    // "\\" + server name + "\mailslot\messages".
    const nstring &MailslotPath() const { return mailslotPath_; }
    // The server's host in TCP/IP mode; empty otherwise.
    const nstring &ServerAddress() const { return serverAddress_; }

    // The verb of a code (its low 12 bits), or null when the code has none.
    static const char *VerbOf(std::uint16_t code);
    // The code of a verb, compared with regard to case; 0 when no code has it.
    static std::uint16_t CodeOf(std::string_view verb);
    // The command text, or nullopt when the code has no verb. Fields are written as given.
    static std::optional<std::string> CommandText(std::uint16_t code, const char *target, std::int32_t number,
                                                  const char *text, const char *extra, CommandTime time,
                                                  std::int32_t priority, std::int32_t latency);
    // The first of target, text and extra that holds a back-quote, ")" or "]" and so would
    // end a field or the command early (fields are C texts, so a zero byte already ends one);
    // null when all are safe.
    static const char *ForgingField(const char *target, const char *text, const char *extra);

protected:
    // Another program family's build: mailslotServer is the computer part of the mailslot path
    // ("." for this computer); the server address is read as for every build.
    explicit IODispatch(const std::string &mailslotServer);
    // Hands the command to the I/O server as one datagram (TCP/IP mode): the monitoring
    // client's sender, unless a build has its own.
    virtual bool SendDatagram(const std::string &command);
    // A command that did not leave the mailslot way: the failure's caption ("Creating MailBox
    // Error", "Writing MailBox Error"), system error number and reason. Logged, every one.
    virtual void LogDeliveryFailure(const std::string &caption, int code, const std::string &reason);

private:
    bool Deliver(const std::string &command);
    bool WriteMailslot(const std::string &command);
    // The command as it leaves: sealed when a key is set.
    std::string Sealed(const std::string &command) const;
    void ReportDeliveryFailure(const std::string &caption, int code, const std::string &reason);

    nstring mailslotPath_;
    nstring serverAddress_;
    std::optional<orvessa::CommandKey> key_;
};
