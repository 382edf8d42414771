#include "common/pxtables/pxtable_of.h"

void pxSetText(pxRecord &row, int i, std::string_view text) {
    auto *buffer = static_cast<char *>(row.Field(i));
    const auto size = static_cast<std::size_t>(row.SizeOf(i));
    if (!buffer || size == 0)
        return;
    const std::size_t length = std::min(text.size(), size - 1);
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
