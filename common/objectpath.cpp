#include "common/objectpath.h"

#include <cstring>

namespace {

bool given(const char *part) { return part && *part; }

// Finds field number index (1-3) of path: every field before it must be non-empty and end in
// "@"; the field itself runs to the next "@" or the end.
bool ParseAtField(int index, char *out, std::size_t capacity, const char *path) {
    if (!path || !out || capacity == 0)
        return false;
    const char *field = path;
    for (int i = 1;; ++i) {
        const std::size_t length = std::strcspn(field, "@");
        if (length == 0)
            return false;
        if (i == index) {
            const std::size_t copied = length < capacity - 1 ? length : capacity - 1;
            std::memcpy(out, field, copied);
            out[copied] = '\0';
            return true;
        }
        if (field[length] != '@')
            return false;
        field += length + 1;
    }
}

} // namespace

void JoinAtFields(nstring &result, const char *network, const char *apm, const char *point) {
    result = "";
    if (given(network))
        result += network;
    if (given(apm)) {
        result += "@";
        result += apm;
    }
    if (given(point)) {
        result += "@";
        result += point;
    }
}

std::string JoinAtFields(const std::string &network, const std::string &apm, const std::string &point) {
    nstring path;
    JoinAtFields(path, network.c_str(), apm.c_str(), point.c_str());
    return path.Text();
}

bool ParseAtField1(char *out, std::size_t capacity, const char *path) { return ParseAtField(1, out, capacity, path); }
bool ParseAtField2(char *out, std::size_t capacity, const char *path) { return ParseAtField(2, out, capacity, path); }
bool ParseAtField3(char *out, std::size_t capacity, const char *path) { return ParseAtField(3, out, capacity, path); }
