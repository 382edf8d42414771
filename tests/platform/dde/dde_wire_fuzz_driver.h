#pragma once
// Drives the DDE wire reader with the bytes of one input: read as a stream in one piece and in
// pieces the bytes choose, and as one frame body. Whatever comes: both readings give the same
// frames and the same refusal, a refusal has a reason and ends the stream for good, every
// frame read encodes back to exactly the bytes it came from, and a frame made of the input's
// bytes survives the trip through encode and the reader. Used by a seeded random test and by
// the libFuzzer target.
#include "platform/dde/wire.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace orvessa::fuzz {

namespace wire = dde::wire;

class DdeWireFuzzDriver {
public:
    using Failure = std::function<void(const std::string &what)>;
    explicit DdeWireFuzzDriver(Failure fail) : fail_(std::move(fail)) {}

    void Run(const std::uint8_t *data, std::size_t size) {
        const std::string bytes(reinterpret_cast<const char *>(data), size);
        const Reading whole = read(bytes, {size});
        std::vector<std::size_t> pieces;
        for (std::size_t at = 0, i = 0; at < size; ++i) {
            const std::size_t piece = 1 + data[i % size] % 23;
            pieces.push_back(piece);
            at += piece;
        }
        const Reading split = read(bytes, pieces);
        if (whole.encoded != split.encoded || whole.error != split.error)
            fail_("a stream read in pieces differs from the same stream in one piece");
        std::string again;
        for (const std::string &frame : whole.encoded)
            again += frame;
        if (bytes.compare(0, again.size(), again) != 0)
            fail_("the frames read do not encode back to the bytes they came from");
        frames_ += whole.encoded.size();

        std::string why;
        if (const auto frame = wire::decodeBody(bytes, why)) {
            if (wire::encode(*frame).substr(4) != bytes)
                fail_("a body read does not encode back to itself");
        } else if (why.empty()) {
            fail_("a body refused without a reason");
        }
        roundTrip(data, size);
    }

    std::size_t frames() const { return frames_; }

private:
    struct Reading {
        std::vector<std::string> encoded;
        std::string error;
    };

    Reading read(const std::string &bytes, const std::vector<std::size_t> &pieces) {
        wire::FrameReader reader;
        Reading out;
        std::size_t at = 0;
        for (std::size_t piece : pieces) {
            const std::size_t n = std::min(piece, bytes.size() - at);
            reader.append(bytes.data() + at, n);
            at += n;
            while (auto frame = reader.next())
                out.encoded.push_back(wire::encode(*frame));
            if (reader.failed())
                break;
        }
        if (reader.failed()) {
            out.error = reader.error();
            if (out.error.empty())
                fail_("a stream refused without a reason");
            reader.append("\0\0\0\x1a", 4);
            if (reader.next())
                fail_("a refused stream gave a frame afterwards");
        }
        return out;
    }

    // A frame whose fields are the input's bytes.
    void roundTrip(const std::uint8_t *data, std::size_t size) {
        std::size_t at = 0;
        auto byte = [&] { return at < size ? data[at++] : std::uint8_t{0}; };
        auto number = [&] { return std::uint32_t{byte()} << 24 | std::uint32_t{byte()} << 8 | byte(); };
        auto text = [&]() -> std::string {
            const std::size_t n = std::min<std::size_t>(byte() % 40, size - std::min(at, size));
            std::string out(reinterpret_cast<const char *>(data) + at, n);
            at += n;
            return out;
        };
        auto name = [&]() -> dde::Name { return byte() % 3 == 0 ? dde::Name() : dde::Name(text()); };
        wire::Frame frame;
        frame.kind = static_cast<wire::Kind>(1 + byte() % 8);
        frame.sequence = number();
        frame.type = number();
        frame.format = number();
        frame.word = number();
        frame.name1 = name();
        frame.name2 = name();
        if (byte() % 2)
            frame.data = text();
        for (int pairs = byte() % 4; pairs > 0; --pairs)
            frame.pairs.push_back({name(), name()});
        const std::string encoded = wire::encode(frame);
        wire::FrameReader reader;
        reader.append(encoded.data(), encoded.size());
        const auto back = reader.next();
        if (!back || wire::encode(*back) != encoded || back->name1.isNull() != frame.name1.isNull() ||
            back->data.has_value() != frame.data.has_value())
            fail_("a frame did not survive encode and the reader: " + reader.error());
    }

    Failure fail_;
    std::size_t frames_ = 0;
};

} // namespace orvessa::fuzz
