/*
 * Folds and compares names without regard to ASCII case; bytes outside A to Z, such as those of
 * UTF-8 letters, pass unchanged.
 */
#include "platform/dde/dde_types.h"

namespace orvessa::dde {

namespace {
char foldAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
} // namespace

std::string Name::folded() const {
    std::string out = text_;
    for (char &c : out)
        c = foldAscii(c);
    return out;
}

bool Name::operator==(const Name &other) const {
    // Tested apart from the text, because an absent name and an empty one hold the same text.
    if (present_ != other.present_)
        return false;
    if (text_.size() != other.text_.size())
        return false;
    for (std::size_t i = 0; i < text_.size(); ++i)
        if (foldAscii(text_[i]) != foldAscii(other.text_[i]))
            return false;
    return true;
}

} // namespace orvessa::dde
