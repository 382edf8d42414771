#include "ioserver/commands/command_parser.h"

#include "common/iodispatch.h"

#include <limits>

namespace orvessa {

namespace {

constexpr std::string_view kGroupOpening = "[group(";
constexpr std::string_view kOpening = "[";

bool isScanfSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// A cursor over the text that reads the conversions of the command patterns.
class Scan {
public:
    explicit Scan(std::string_view text) : text_(text) {}

    bool Literal(std::string_view literal) {
        if (text_.substr(at_, literal.size()) != literal)
            return false;
        at_ += literal.size();
        return true;
    }
    // "%[^stops]": one or more characters that are not stops.
    bool Span(std::string_view stops, std::string_view &out) {
        std::size_t end = at_;
        while (end < text_.size() && stops.find(text_[end]) == std::string_view::npos)
            ++end;
        if (end == at_)
            return false;
        out = text_.substr(at_, end - at_);
        at_ = end;
        return true;
    }
    // "%ld": a value beyond the range stands at its end, as strtol leaves it.
    bool Signed(std::int64_t &out) {
        bool negative = false, beyond = false;
        std::uint64_t magnitude = 0;
        if (!Digits(negative, magnitude, beyond))
            return false;
        constexpr auto largest = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
        if (!negative)
            out = magnitude > largest ? std::numeric_limits<std::int64_t>::max() : static_cast<std::int64_t>(magnitude);
        else
            out = magnitude > largest ? std::numeric_limits<std::int64_t>::min() : -static_cast<std::int64_t>(magnitude);
        return true;
    }
    // "%u": as strtoul reads it (a minus sign negates; beyond the range, the largest value),
    // kept in 32 bits.
    bool Unsigned(std::uint32_t &out) {
        bool negative = false, beyond = false;
        std::uint64_t magnitude = 0;
        if (!Digits(negative, magnitude, beyond))
            return false;
        out = static_cast<std::uint32_t>(negative && !beyond ? 0 - magnitude : magnitude);
        return true;
    }

private:
    // beyond: the digits exceed 64 bits (the magnitude is then the largest value).
    bool Digits(bool &negative, std::uint64_t &magnitude, bool &beyond) {
        std::size_t at = at_;
        while (at < text_.size() && isScanfSpace(text_[at]))
            ++at;
        if (at < text_.size() && (text_[at] == '+' || text_[at] == '-'))
            negative = text_[at++] == '-';
        const std::size_t first = at;
        constexpr std::uint64_t most = std::numeric_limits<std::uint64_t>::max();
        for (; at < text_.size() && text_[at] >= '0' && text_[at] <= '9'; ++at) {
            const auto digit = static_cast<std::uint64_t>(text_[at] - '0');
            if (magnitude > (most - digit) / 10)
                beyond = true;
            magnitude = beyond ? most : magnitude * 10 + digit;
        }
        if (at == first)
            return false;
        at_ = at;
        return true;
    }

    std::string_view text_;
    std::size_t at_ = 0;
};

// The fields as read; numbers 0 and texts empty when reading stopped before them.
struct Fields {
    std::string_view verb, target, text, text2;
    std::uint32_t priority = 0;
    std::int64_t time = 0, latency = 0, number = 0;
};

// The fields after "(" of the long form, each read only when the one before it was.
void readLongFields(Scan &in, Fields &f) {
    if (!in.Span("`", f.target) || !in.Literal("`") || !in.Unsigned(f.priority) || !in.Literal("`") ||
        !in.Signed(f.time) || !in.Literal("`") || !in.Signed(f.latency) || !in.Literal("`") ||
        !in.Signed(f.number) || !in.Literal("`") || !in.Span("`)", f.text) || !in.Literal("`"))
        return;
    in.Span("`)", f.text2);
}

// One form: false when not even the verb could be read.
bool readForm(std::string_view text, bool group, bool shortForm, Fields &f) {
    Scan in(text);
    if (!in.Literal(group ? kGroupOpening : kOpening) || !in.Span("(", f.verb))
        return false;
    if (!in.Literal("("))
        return true;
    if (shortForm)
        in.Span(")", f.target);
    else
        readLongFields(in, f);
    return true;
}

const char *tooLong(const Fields &f) {
    if (f.verb.size() > kMaxVerbLength)
        return "verb longer than 22 characters";
    if (f.target.size() > kMaxTargetLength)
        return "target longer than 95 characters";
    if (f.text.size() > kMaxTextLength || f.text2.size() > kMaxTextLength)
        return "text longer than 95 characters";
    return nullptr;
}

timedate::Seconds saturatingSum(timedate::Seconds a, timedate::Seconds b) {
    timedate::Seconds sum = 0;
    if (!__builtin_add_overflow(a, b, &sum))
        return sum;
    return b > 0 ? std::numeric_limits<timedate::Seconds>::max() : std::numeric_limits<timedate::Seconds>::min();
}

} // namespace

int CommandCode(std::string_view verb) { return IODispatch::CodeOf(verb); }

ParsedCommand ParseCommand(std::string_view text, bool shortForm, timedate::Seconds now) {
    text = text.substr(0, text.find('\0'));
    ParsedCommand parsed;
    Fields f;
    parsed.group = readForm(text, true, shortForm, f);
    if (!parsed.group && !readForm(text, false, shortForm, f)) {
        parsed.failure = "no verb";
        return parsed;
    }
    if (const char *why = tooLong(f)) {
        parsed.failure = why;
        return parsed;
    }
    parsed.understood = true;
    parsed.verb = f.verb;
    parsed.target = f.target;
    parsed.quit = f.verb == kQuitVerb;
    NMessage &m = parsed.message;
    m.code = CommandCode(f.verb);
    m.text = f.text;
    m.secondText = f.text2;
    m.number = f.number;
    m.priority = static_cast<int>(f.priority);
    m.time = shortForm || f.time == 0 ? now : f.time;
    m.expiry = f.latency != 0 ? saturatingSum(m.time, f.latency) : 0;
    return parsed;
}

} // namespace orvessa
