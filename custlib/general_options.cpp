/*
 * Builds a registry path from the current operator and program names on each call, then reads or
 * writes one value there. Reads pass through readFourBytes, which brings numbers and short texts
 * into one four-byte form that fromBytes turns back into a number. Because no path is kept,
 * SetOperator redirects the calls that follow it at once. The global options word lies on the
 * operators' key itself and ignores both names.
 */
#include "custlib/general_options.h"

#include "platform/registry/registry.h"

#include <cstring>

namespace orvessa {

namespace {

using registry::Hive;
using registry::KeyPath;

constexpr const char *DefaultOperator = "Default";
// Machine-wide in the original; here the store lives in the user's config folder.
constexpr Hive OptionsHive = Hive::LocalMachine;

KeyPath operatorsKey() { return {"SOFTWARE", "Velcor Access Control", "Orvessa", "Operator"}; }

// Operator and program are single key names: whatever they contain, they name exactly one
// level below the operators' key.
KeyPath operatorProgramKey(const std::string &op, const std::string &program, bool skipEmpty) {
    // With skipEmpty an empty name adds no level; without it the empty name stays in the path as a
    // part of its own.
    KeyPath key = operatorsKey();
    for (const std::string *name : {&op, &program})
        if (!(skipEmpty && name->empty()))
            key.push_back(*name);
    return key;
}

bool readFourBytes(const KeyPath &key, const std::string &name, std::array<unsigned char, 4> &out) {
    const auto value = registry::readValue(OptionsHive, key, name);
    if (!value || value->byteSize() > 4)
        return false;
    // A text such as "A" fills two bytes with its terminator; the other two must already be zero.
    out.fill(0);
    if (value->type == registry::Value::Type::Number) {
        // Lowest byte first, whatever the host's byte order: 0x01020304 becomes 04 03 02 01, which
        // fromBytes reverses.
        for (int i = 0; i < 4; ++i)
            out[i] = static_cast<unsigned char>(value->number >> (8 * i));
    } else {
        std::memcpy(out.data(), value->text.c_str(), value->text.size() + 1);
    }
    return true;
}

std::uint32_t fromBytes(const std::array<unsigned char, 4> &b) {
    // The top byte is widened first, since 0x80 or more shifted by 24 does not fit an int.
    return b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<std::uint32_t>(b[3]) << 24);
}

TGeneralOptions *programOptions = nullptr;

} // namespace

TGeneralOptions::TGeneralOptions(const std::string &programName) : program_(programName), operator_(DefaultOperator) {}

void TGeneralOptions::SetOperator(const char *operatorName) { operator_ = operatorName ? operatorName : DefaultOperator; }

bool TGeneralOptions::GetValue(const std::string &valueName, std::array<unsigned char, 4> &buffer) const {
    return readFourBytes(operatorProgramKey(operator_, program_, false), valueName, buffer);
}

std::int32_t TGeneralOptions::GetDWord(const std::string &valueName) const {
    std::array<unsigned char, 4> bytes{};
    // A stored 0xFFFFFFFF also comes back as -1; GetValue's result tells the two apart.
    if (!GetValue(valueName, bytes))
        return -1;
    return static_cast<std::int32_t>(fromBytes(bytes));
}

bool TGeneralOptions::SetDWord(const std::string &valueName, std::uint32_t value) {
    return registry::writeNumber(OptionsHive, operatorProgramKey(operator_, program_, false), valueName, value);
}

bool TGeneralOptions::SetString(const std::string &valueName, const std::string &text) {
    return registry::writeText(OptionsHive, operatorProgramKey(operator_, program_, true), valueName, text);
}

bool TGeneralOptions::ReadGlobalOptions(std::uint32_t &options) const {
    std::array<unsigned char, 4> bytes{};
    // On failure options is left untouched, so a default set by the caller survives.
    if (!readFourBytes(operatorsKey(), "Options", bytes))
        return false;
    options = fromBytes(bytes);
    return true;
}

bool TGeneralOptions::WriteGlobalOptions(std::uint32_t options) {
    return registry::writeNumber(OptionsHive, operatorsKey(), "Options", options);
}

// The pointer is borrowed: the object must live as long as callers may fetch it here.
void SetProgramOptions(TGeneralOptions *options) { programOptions = options; }
TGeneralOptions *ProgramOptions() { return programOptions; }

} // namespace orvessa
