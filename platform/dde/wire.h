#pragma once
// The stand-in's framed wire format. One Unix stream socket carries one conversation; every
// message is one frame:
//
//   frame    = length:u32 body                 length counts the body, at most kMaxFrameBody
//   body     = version:u8 kind:u8 sequence:u32 type:u32 format:u32 word:u32
//              name1:name name2:name data:bytes pairCount:u32 (name name)*
//   name     = present:u8 size:u32 byte*       present 0 = absent (then size is 0)
//   bytes    = present:u8 size:u32 byte*
//
// Integers are big-endian. Every frame has every field; a kind uses the ones it needs:
//
//   kind              sent by  fields used
//   Connect           client   name1 topic, name2 service, data client instance token
//   ConnectReply      server   word 1 accepted / 0 refused, name1 topic, name2 service
//   WildQuery         client   name1 topic, name2 service (either absent), data instance token
//   WildReply         server   pairs (service, topic)
//   Transaction       client   sequence, type, format, name2 item, data
//   TransactionReply  server   sequence, type, word result, data (requests), format
//   AdviseData        server   sequence (per link), name2 item, format, data (absent on a
//                              warm link), word 1 when the client must acknowledge
//   AdviseAck         client   name2 item, format, word the client's acknowledgement
#include "platform/dde/dde_types.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace orvessa::dde::wire {

constexpr std::uint8_t kVersion = 1;
constexpr std::size_t kMaxFrameBody = 16u << 20;

enum class Kind : std::uint8_t {
    Connect = 1,
    ConnectReply = 2,
    WildQuery = 3,
    WildReply = 4,
    Transaction = 5,
    TransactionReply = 6,
    AdviseData = 7,
    AdviseAck = 8,
};

struct Frame {
    Kind kind = Kind::Connect;
    std::uint32_t sequence = 0;
    std::uint32_t type = 0;
    std::uint32_t format = 0;
    std::uint32_t word = 0;
    Name name1;
    Name name2;
    std::optional<std::string> data;
    std::vector<ServiceTopic> pairs;
};

// The frame with its length prefix, ready to write.
std::string encode(const Frame &frame);

// Collects bytes from a stream and cuts them into frames.
class FrameReader {
public:
    void append(const char *bytes, std::size_t size) { buffer_.append(bytes, size); }
    // The next complete frame, or nullopt when more bytes are needed or the stream is broken
    // (then failed() is true and error() says why; the connection must be dropped).
    std::optional<Frame> next();
    bool failed() const { return !error_.empty(); }
    const std::string &error() const { return error_; }

private:
    std::string buffer_;
    std::size_t consumed_ = 0;
    std::string error_;
};

// Decodes one frame body (without its length prefix); nullopt and a reason when malformed.
std::optional<Frame> decodeBody(const std::string &body, std::string &error);

} // namespace orvessa::dde::wire
