#pragma once
// The string value of the suite: table rows, field-value lists, event texts, commands and
// list boxes all pass text as nstring. A text ends at its first zero byte, so Text() can go
// wherever a plain C text is expected.
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <type_traits>

class nstring {
public:
    static constexpr int kClassId = 1002;

    nstring() = default;
    // A null text gives the empty text.
    nstring(const char *text); // implicit: plain texts pass wherever an nstring is taken
    // The first length bytes of area, up to the first zero byte among them; a null area (or a
    // length of 0) gives the empty text.
    nstring(const char *area, std::size_t length);
    // The decimal form of an integer ("-12" for -12).
    template <std::integral Integer>
        requires(!std::same_as<Integer, bool> && !std::same_as<Integer, char>)
    explicit nstring(Integer value) : text_(std::to_string(value)) {
        Counted();
    }

    nstring(const nstring &other);
    nstring(nstring &&other) noexcept;
    virtual ~nstring() {
        if (counted_ != 0)
            Uncount();
    }

    virtual bool IsEqual(const nstring &other) const;
    // Same length and same bytes; case counts. A null text compares as the empty text.
    virtual bool IsEqualText(const char *text) const;
    // Byte-wise order, as strcmp: true when this text sorts before the other.
    virtual bool IsLessThan(const nstring &other) const;
    virtual bool IsEmpty() const { return text_.empty(); }

    int ClassId() const { return kClassId; }
    const char *ClassName() const { return "nstring"; }
    // 16 bits: each byte, taken as signed and widened, exclusive-or'ed in, then the value rotated
    // left by one. Kept bit-exact so every program of the suite agrees on it.
    unsigned Hash() const;
    void PrintOn(std::ostream &out) const;
    // Valid until the value changes or goes.
    const char *Text() const { return text_.c_str(); }

    nstring &operator=(const nstring &other);
    nstring &operator=(nstring &&other) noexcept;
    // A null text makes the value empty. Assigning a value its own text is safe.
    nstring &operator=(const char *text);
    // A null text changes nothing. Appending a value's own text is safe.
    nstring &operator+=(const char *text);
    nstring &operator+=(const nstring &other);
    bool operator!=(const char *text) const { return !IsEqualText(text); }

private:
    // The text changed: with counting on, its block is counted (and the counting hook told).
    void Counted();
    void Uncount();

    std::string text_;
    std::uint32_t counted_ = 0; // bytes this value has counted; 0: not counted
};

// Counting of the strings in use, for a program that shows them (the I/O server's caption):
// how many values hold a text, and how many bytes those texts take with their terminating
// zero. Off unless a program turns it on, and then each text change costs one check.
struct StringCounts {
    long strings = 0;
    long bytes = 0;
};
// Turns counting on or off; the hook (may be empty) hears every text block given out while
// counting is on, with its size. Values made while counting was off are not counted.
void SetStringCounting(bool on, void (*onAllocation)(std::size_t blockBytes) = nullptr);
bool StringCountingOn();
StringCounts CurrentStringCounts();

std::ostream &operator<<(std::ostream &out, const nstring &value);

// A pair of texts that is itself a string value: its own text is the first text, " -> ",
// then the second text. Lists of pairs feed the error, query and where-used lists.
class StringPair : public nstring {
public:
    StringPair() : StringPair(nullptr, nullptr) {}
    // Null texts count as empty.
    StringPair(const char *first, const char *second);
    StringPair(const StringPair &other) : StringPair(other.first_.Text(), other.second_.Text()) {}
    StringPair(StringPair &&other) noexcept = default;
    StringPair &operator=(const StringPair &other);
    StringPair &operator=(StringPair &&other) noexcept = default;

    const nstring &First() const { return first_; }
    const nstring &Second() const { return second_; }

private:
    nstring first_;
    nstring second_;
};
