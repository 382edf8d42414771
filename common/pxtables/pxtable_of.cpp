/*
 * Holds the parts of the table and row templates that do not depend on the layout type: text
 * copying, field description and folder splitting.
 */
#include "common/pxtables/pxtable_of.h"

namespace {

// The longest part of text that fits max bytes without splitting a UTF-8 character.
std::size_t utf8Fit(std::string_view text, std::size_t max) {
    if (text.size() <= max)
        return text.size();
    std::size_t n = max;
    // Steps back over at most three continuation bytes to find the character's first byte. For
    // "aé" (61 C3 A9) and max 2, n goes from 2 to 1, where C3 starts the character, so 1 byte is
    // kept.
    while (n > 0 && max - n < 3 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80)
        --n;
    return (static_cast<unsigned char>(text[n]) & 0xC0) == 0xC0 ? n : max;
}

} // namespace

void pxSetText(pxRecord &row, int i, std::string_view text) {
    auto *buffer = static_cast<char *>(row.Field(i));
    const auto size = static_cast<std::size_t>(row.SizeOf(i));
    if (!buffer || size == 0)
        return;
    // One byte is held back so the text always ends in a zero.
    const std::size_t length = utf8Fit(text, size - 1);
    std::memcpy(buffer, text.data(), length);
    std::memset(buffer + length, 0, size - length);
}

void pxDescribeFields(_pxClass &table, const orvessa::schema::TableLayout &layout) {
    for (int i = 0; i < layout.fieldCount(); ++i) {
        const auto &field = layout.fields[static_cast<std::size_t>(i)];
        table.SetField(i, layout.id + 1 + i, field.type, field.width);
    }
}

std::string pxFolderOf(const std::string &path) {
    const std::size_t separator = path.find_last_of("\\/");
    return separator == std::string::npos ? std::string() : path.substr(0, separator + 1);
}
