/*
 * Translates between model words and numbers through one small table, searched in either
 * direction; a search without a match gives 0 or an empty word.
 */
#include "dbshell/zones/apm_model.h"

#include <array>
#include <cstring>
#include <utility>

namespace {

constexpr std::array<std::pair<const char *, int>, 5> kModels{{
    {"4410", kModel4410},
    {"4420", kModel4420},
    {"4420e", kModel4420e},
    {"4420p", kModel4420p},
    {"4420k", kModel4420k},
}};

} // namespace

int ApmModelCode(const char *word) {
    if (!word)
        return 0;
    for (const auto &[model, code] : kModels)
        if (std::strcmp(word, model) == 0)
            return code;
    return 0;
}

// The combined word gets the same number as "4410", so 1 alone does not tell them apart.
int ApmProtocolCode(const char *word) {
    if (word && std::strcmp(word, "4410/4420") == 0)
        return 1;
    return ApmModelCode(word);
}

const char *ApmModelWord(int code) {
    for (const auto &[model, number] : kModels)
        if (number == code)
            return model;
    return "";
}
