#include "common/nstring.h"

#include "common/assertion.h"

#include <atomic>
#include <cstdint>
#include <cstring>
#include <new>
#include <ostream>
#include <stdexcept>
#include <utility>

namespace {

const char kModule[] = "nstring";

// The text of a value must always be there; running out of memory for it is not an error
// the callers can handle, so the program stops naming what it could not make.
template <typename Operation>
void orStop(const char *what, Operation operation) {
    try {
        operation();
    } catch (const std::bad_alloc &) {
        stopOnAssertion(kModule, what);
    } catch (const std::length_error &) {
        stopOnAssertion(kModule, what);
    }
}

std::atomic<bool> counting{false};
std::atomic<void (*)(std::size_t)> allocationHook{nullptr};
std::atomic<long> liveStrings{0};
std::atomic<long> liveBytes{0};

} // namespace

void SetStringCounting(bool on, void (*onAllocation)(std::size_t)) {
    allocationHook.store(on ? onAllocation : nullptr, std::memory_order_relaxed);
    counting.store(on, std::memory_order_relaxed);
}

bool StringCountingOn() { return counting.load(std::memory_order_relaxed); }

StringCounts CurrentStringCounts() {
    return {liveStrings.load(std::memory_order_relaxed), liveBytes.load(std::memory_order_relaxed)};
}

void nstring::Counted() {
    if (!counting.load(std::memory_order_relaxed)) {
        if (counted_ != 0)
            Uncount();
        return;
    }
    // An empty text holds no block.
    const auto bytes = static_cast<std::uint32_t>(text_.empty() ? 0 : text_.size() + 1);
    if (counted_ == 0 && bytes != 0)
        liveStrings.fetch_add(1, std::memory_order_relaxed);
    else if (counted_ != 0 && bytes == 0)
        liveStrings.fetch_sub(1, std::memory_order_relaxed);
    liveBytes.fetch_add(static_cast<long>(bytes) - static_cast<long>(counted_), std::memory_order_relaxed);
    counted_ = bytes;
    if (bytes != 0)
        if (auto hook = allocationHook.load(std::memory_order_relaxed))
            hook(bytes);
}

void nstring::Uncount() {
    liveStrings.fetch_sub(1, std::memory_order_relaxed);
    liveBytes.fetch_sub(static_cast<long>(counted_), std::memory_order_relaxed);
    counted_ = 0;
}

nstring::nstring(const char *text) {
    if (text)
        orStop("theString", [&] { text_.assign(text); });
    Counted();
}

nstring::nstring(const char *area, std::size_t length) {
    if (area)
        orStop("theString", [&] { text_.assign(area, strnlen(area, length)); });
    Counted();
}

nstring::nstring(const nstring &other) {
    orStop("theString", [&] { text_ = other.text_; });
    Counted();
}

nstring::nstring(nstring &&other) noexcept
    : text_(std::move(other.text_)), counted_(std::exchange(other.counted_, 0)) {
    other.text_.clear();
}

nstring &nstring::operator=(nstring &&other) noexcept {
    if (this != &other) {
        if (counted_ != 0)
            Uncount();
        text_ = std::move(other.text_);
        counted_ = std::exchange(other.counted_, 0);
        other.text_.clear();
    }
    return *this;
}

nstring &nstring::operator=(const nstring &other) {
    if (this != &other)
        orStop("theString", [&] { text_ = other.text_; });
    Counted();
    return *this;
}

nstring &nstring::operator=(const char *text) {
    if (!text)
        text_.clear();
    else
        orStop("theString", [&] { text_.assign(text); });
    Counted();
    return *this;
}

nstring &nstring::operator+=(const char *text) {
    if (text)
        orStop("newhString", [&] { text_.append(text); });
    Counted();
    return *this;
}

nstring &nstring::operator+=(const nstring &other) {
    orStop("newhString", [&] { text_.append(other.text_); });
    Counted();
    return *this;
}

bool nstring::IsEqual(const nstring &other) const {
    return other.ClassId() == kClassId && IsEqualText(other.Text());
}

bool nstring::IsEqualText(const char *text) const {
    if (!text)
        return text_.empty();
    return std::strcmp(text_.c_str(), text) == 0;
}

bool nstring::IsLessThan(const nstring &other) const {
    return std::strcmp(Text(), other.Text()) < 0;
}

unsigned nstring::Hash() const {
    std::uint16_t value = 0;
    for (char c : text_) {
        value ^= static_cast<std::uint16_t>(static_cast<std::int16_t>(static_cast<signed char>(c)));
        value = static_cast<std::uint16_t>((value << 1) | (value >> 15));
    }
    return value;
}

void nstring::PrintOn(std::ostream &out) const {
    out << text_;
}

std::ostream &operator<<(std::ostream &out, const nstring &value) {
    value.PrintOn(out);
    return out;
}

StringPair::StringPair(const char *first, const char *second) : first_(first), second_(second) {
    nstring whole(first_);
    whole += " -> ";
    whole += second_;
    nstring::operator=(std::move(whole));
}

StringPair &StringPair::operator=(const StringPair &other) {
    if (this != &other)
        *this = StringPair(other);
    return *this;
}
