#pragma once
// Values and records shared by both halves of the DDE stand-in. Transaction kinds, flags, error
// codes, clipboard format and code page keep the numbers of the original library: callers
// compare against them and pass them on.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace orvessa::dde {

// Transaction classes (high nibble of a transaction type) decide what a handler's result means.
constexpr unsigned kClassMask = 0xF000;
constexpr unsigned kClassBool = 0x1000;         // result 1 accepts, 0 refuses
constexpr unsigned kClassData = 0x2000;         // result is data (or none)
constexpr unsigned kClassFlags = 0x4000;        // result is an acknowledgement word
constexpr unsigned kClassNotification = 0x8000; // result ignored

namespace xtyp {
constexpr unsigned kError = 0x8002;
constexpr unsigned kAdviseData = 0x4010;
constexpr unsigned kAdviseRequest = 0x2022;
constexpr unsigned kAdviseStart = 0x1030;
constexpr unsigned kAdviseStop = 0x8040;
constexpr unsigned kExecute = 0x4050;
constexpr unsigned kConnect = 0x1062;
constexpr unsigned kConnectConfirm = 0x8072;
constexpr unsigned kTransactionComplete = 0x8080;
constexpr unsigned kPoke = 0x4090;
constexpr unsigned kRegister = 0x80A2;
constexpr unsigned kRequest = 0x20B0;
constexpr unsigned kDisconnect = 0x80C2;
constexpr unsigned kUnregister = 0x80D2;
constexpr unsigned kWildConnect = 0x20E2;
// Modifiers of an advise start: a warm link (notice without data) and a link whose every
// update waits for the client's acknowledgement before the next one is sent.
constexpr unsigned kNoDataFlag = 0x0004;
constexpr unsigned kAckRequiredFlag = 0x0008;
constexpr unsigned kModifierMask = kNoDataFlag | kAckRequiredFlag;
} // namespace xtyp

// Acknowledgement words of flag-class transactions.
constexpr unsigned kAck = 0x8000;
constexpr unsigned kBusy = 0x4000;

namespace err {
constexpr unsigned kNone = 0;
constexpr unsigned kAdviseAckTimeout = 0x4000;
constexpr unsigned kBusy = 0x4001;
constexpr unsigned kDataAckTimeout = 0x4002;
constexpr unsigned kNotInitialized = 0x4003;
constexpr unsigned kAlreadyInitialized = 0x4004;
constexpr unsigned kExecuteAckTimeout = 0x4005;
constexpr unsigned kInvalidParameter = 0x4006;
constexpr unsigned kLowMemory = 0x4007;
constexpr unsigned kMemoryError = 0x4008;
constexpr unsigned kNotProcessed = 0x4009;
constexpr unsigned kNoConversation = 0x400A;
constexpr unsigned kPokeAckTimeout = 0x400B;
constexpr unsigned kPostFailed = 0x400C;
constexpr unsigned kReentrancy = 0x400D;
constexpr unsigned kServerDied = 0x400E;
constexpr unsigned kSystemError = 0x400F;
constexpr unsigned kUnadviseAckTimeout = 0x4010;
} // namespace err

constexpr unsigned kFormatText = 1;      // plain text, the only format the suite uses
constexpr int kCodePageAnsi = 1004;      // the code page every name is made with
constexpr int kTimeoutAsync = -1;        // a transaction that returns at once and completes later

using ConversationHandle = std::uint64_t; // 0 = none; never reused within a process
using ListHandle = std::uint64_t;         // 0 = none

// A service, topic or item name. Names compare without regard to (ASCII) case; an absent
// name is a wildcard where the operation allows one.
class Name {
public:
    Name() = default;
    Name(std::string text) : text_(std::move(text)), present_(true) {}
    Name(const char *text) : text_(text ? text : ""), present_(text != nullptr) {}

    bool isNull() const { return !present_; }
    const std::string &text() const { return text_; }
    std::string folded() const;
    // Equal when both are absent, or both present with the same text ignoring case.
    bool operator==(const Name &other) const;
    // A wildcard (absent) pattern matches anything; otherwise equality.
    bool matchedBy(const Name &pattern) const { return pattern.isNull() || *this == pattern; }

private:
    std::string text_;
    bool present_ = false;
};

// Data carried by a transaction: bytes in a clipboard format.
struct Data {
    std::string bytes;
    unsigned format = kFormatText;
};

struct ServiceTopic {
    Name service;
    Name topic;
};

// What a handler is given and answers, in the order the original callback received it.
// name1 is the topic (in connects too); name2 the item, or the service in connects.
struct Transaction {
    unsigned type = 0;
    unsigned format = 0;
    ConversationHandle conversation = 0;
    Name name1;
    Name name2;
    std::optional<Data> data;
    std::uint32_t data1 = 0;
    std::uint32_t data2 = 0;
    // Set by the handler: a word for bool- and flag-class transactions, data for data-class
    // ones, service/topic pairs for a wild connect.
    std::uint32_t result = 0;
    std::optional<Data> resultData;
    std::vector<ServiceTopic> resultPairs;
};

// Outcome of a client transaction.
struct TransactionResult {
    bool ok = false;              // synchronous: the partner processed it; async: it was sent
    std::optional<Data> data;     // a request's answer
    std::uint32_t transactionId = 0; // async only: reported again with the completion
};

} // namespace orvessa::dde
