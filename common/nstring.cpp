#include "common/nstring.h"

#include "common/assertion.h"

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

} // namespace

nstring::nstring(const char *text) {
    if (text)
        orStop("theString", [&] { text_.assign(text); });
}

nstring::nstring(const char *area, std::size_t length) {
    if (area)
        orStop("theString", [&] { text_.assign(area, strnlen(area, length)); });
}

nstring::nstring(const nstring &other) {
    orStop("theString", [&] { text_ = other.text_; });
}

nstring &nstring::operator=(const nstring &other) {
    if (this != &other)
        orStop("theString", [&] { text_ = other.text_; });
    return *this;
}

nstring &nstring::operator=(const char *text) {
    if (!text)
        text_.clear();
    else
        orStop("theString", [&] { text_.assign(text); });
    return *this;
}

nstring &nstring::operator+=(const char *text) {
    if (text)
        orStop("newhString", [&] { text_.append(text); });
    return *this;
}

nstring &nstring::operator+=(const nstring &other) {
    orStop("newhString", [&] { text_.append(other.text_); });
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
