/*
 * Turns frames into big-endian bytes and back. encode builds the body first, because its size goes
 * in front of it. In the other direction FrameReader gathers stream bytes until a whole body is
 * there and hands it to decodeBody, which reads the fields in the order encode writes them. After
 * a first problem the body reader yields only zeros and absent values, so decodeBody can read on
 * and look for trouble at a few points. A FrameReader that has failed stays failed.
 */
#include "platform/dde/wire.h"

namespace orvessa::dde::wire {

namespace {

// The shifts put the top byte first whatever the machine's own order: 258 goes out as 00 00 01 02.
void putU32(std::string &out, std::uint32_t v) {
    out += static_cast<char>(v >> 24);
    out += static_cast<char>(v >> 16);
    out += static_cast<char>(v >> 8);
    out += static_cast<char>(v);
}

// Absent and empty stay distinct: absent is flag 0 with size 0, an empty string is flag 1 with
// size 0.
void putBytes(std::string &out, bool present, const std::string &bytes) {
    out += static_cast<char>(present ? 1 : 0);
    putU32(out, present ? static_cast<std::uint32_t>(bytes.size()) : 0);
    if (present)
        out += bytes;
}

void putName(std::string &out, const Name &name) { putBytes(out, !name.isNull(), name.text()); }

// Reads fields from a body, remembering the first problem.
class BodyReader {
public:
    explicit BodyReader(const std::string &body) : body_(body) {}

    bool ok() const { return error_.empty(); }
    const std::string &error() const { return error_; }
    bool atEnd() const { return pos_ == body_.size(); }

    std::uint8_t u8() {
        if (!need(1, "byte"))
            return 0;
        return static_cast<std::uint8_t>(body_[pos_++]);
    }
    std::uint32_t u32() {
        if (!need(4, "number"))
            return 0;
        std::uint32_t v = 0;
        // The cast to an unsigned byte matters where char is signed: 0xFF would otherwise widen to
        // -1 and set all the higher bits.
        for (int i = 0; i < 4; ++i)
            v = (v << 8) | static_cast<std::uint8_t>(body_[pos_++]);
        return v;
    }
    // nullopt means either an absent field or a failed read; only ok() tells them apart.
    std::optional<std::string> bytes() {
        const std::uint8_t present = u8();
        const std::uint32_t size = u32();
        if (!ok())
            return std::nullopt;
        if (present > 1)
            return fail("presence flag not 0 or 1");
        if (!present && size != 0)
            return fail("absent field with a size");
        // Checked before the copy, since substr would quietly return fewer bytes than the size
        // promised.
        if (!need(size, "field bytes"))
            return std::nullopt;
        if (!present)
            return std::nullopt;
        std::string out = body_.substr(pos_, size);
        pos_ += size;
        return out;
    }
    Name name() {
        auto text = bytes();
        return text ? Name(std::move(*text)) : Name();
    }

private:
    bool need(std::size_t n, const char *what) {
        if (!ok())
            return false;
        // pos_ moves only after this check has passed, so it is never beyond the end and the
        // subtraction cannot wrap.
        if (body_.size() - pos_ < n) {
            error_ = std::string("frame ends inside a ") + what;
            return false;
        }
        return true;
    }
    std::nullopt_t fail(const char *why) {
        if (ok())
            error_ = why;
        return std::nullopt;
    }

    // Held by reference: the body must outlive the reader.
    const std::string &body_;
    std::size_t pos_ = 0;
    std::string error_;
};

// Relies on the kinds being numbered without gaps from 1 and on AdviseAck being the last.
bool knownKind(std::uint8_t k) { return k >= 1 && k <= static_cast<std::uint8_t>(Kind::AdviseAck); }

} // namespace

std::string encode(const Frame &frame) {
    std::string body;
    body += static_cast<char>(kVersion);
    body += static_cast<char>(frame.kind);
    putU32(body, frame.sequence);
    putU32(body, frame.type);
    putU32(body, frame.format);
    putU32(body, frame.word);
    putName(body, frame.name1);
    putName(body, frame.name2);
    putBytes(body, frame.data.has_value(), frame.data.value_or(std::string()));
    putU32(body, static_cast<std::uint32_t>(frame.pairs.size()));
    for (const auto &pair : frame.pairs) {
        putName(body, pair.service);
        putName(body, pair.topic);
    }
    std::string out;
    out.reserve(body.size() + 4);
    putU32(out, static_cast<std::uint32_t>(body.size()));
    out += body;
    return out;
}

std::optional<Frame> decodeBody(const std::string &body, std::string &error) {
    BodyReader in(body);
    const std::uint8_t version = in.u8();
    const std::uint8_t kind = in.u8();
    // The ok() tests here keep the reason right: a one-byte body leaves kind at 0, which would
    // otherwise be reported as an unknown kind instead of a frame that ends too soon.
    if (in.ok() && version != kVersion) {
        error = "unknown protocol version " + std::to_string(version);
        return std::nullopt;
    }
    if (in.ok() && !knownKind(kind)) {
        error = "unknown frame kind " + std::to_string(kind);
        return std::nullopt;
    }
    Frame f;
    f.kind = static_cast<Kind>(kind);
    f.sequence = in.u32();
    f.type = in.u32();
    f.format = in.u32();
    f.word = in.u32();
    f.name1 = in.name();
    f.name2 = in.name();
    f.data = in.bytes();
    const std::uint32_t pairCount = in.u32();
    // Testing ok() in each round ends the loop at the first pair that cannot be read, so a huge
    // count in a short body does not add billions of empty pairs.
    for (std::uint32_t i = 0; in.ok() && i < pairCount; ++i) {
        ServiceTopic pair;
        pair.service = in.name();
        pair.topic = in.name();
        f.pairs.push_back(std::move(pair));
    }
    if (in.ok() && !in.atEnd()) {
        error = "bytes after the last field";
        return std::nullopt;
    }
    if (!in.ok()) {
        error = in.error();
        return std::nullopt;
    }
    return f;
}

std::optional<Frame> FrameReader::next() {
    if (failed())
        return std::nullopt;
    const std::size_t available = buffer_.size() - consumed_;
    if (available < 4)
        return std::nullopt;
    std::uint32_t length = 0;
    for (int i = 0; i < 4; ++i)
        length = (length << 8) | static_cast<std::uint8_t>(buffer_[consumed_ + i]);
    // Judged as soon as the prefix is there, so an oversized frame is refused without waiting for
    // its body.
    if (length == 0 || length > kMaxFrameBody) {
        error_ = "frame length " + std::to_string(length) + " out of range";
        return std::nullopt;
    }
    // Nothing has been consumed yet, so the next call reads the same prefix again.
    if (available - 4 < length)
        return std::nullopt;
    const std::string body = buffer_.substr(consumed_ + 4, length);
    consumed_ += 4 + length;
    // Drop what has been read once it is a good share of the buffer, not on every frame.
    if (consumed_ > 65536 && consumed_ * 2 > buffer_.size()) {
        // With 70000 of 100000 bytes read, 140000 is over 100000 and the remaining 30000 move to
        // the front.
        buffer_.erase(0, consumed_);
        consumed_ = 0;
    }
    std::string why;
    auto frame = decodeBody(body, why);
    if (!frame)
        error_ = why;
    return frame;
}

} // namespace orvessa::dde::wire
