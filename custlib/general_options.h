#pragma once
// Per-operator options: one registry key per operator and program under
// SOFTWARE\Velcor Access Control\Orvessa\Operator\, holding the main frame's geometry and the
// list settings of some windows. Nothing is cached: every call goes to the store.
#include <array>
#include <cstdint>
#include <string>

namespace orvessa {

class TGeneralOptions {
public:
    explicit TGeneralOptions(const std::string &programName);
    TGeneralOptions(const TGeneralOptions &) = delete;
    TGeneralOptions &operator=(const TGeneralOptions &) = delete;

    // nullptr means "Default", the operator used while nobody is logged on.
    void SetOperator(const char *operatorName);
    const std::string &OperatorName() const { return operator_; }
    const std::string &ProgramName() const { return program_; }

    // The value, or -1 when the key or value is missing or longer than 4 bytes.
    std::int32_t GetDWord(const std::string &valueName) const;
    bool GetValue(const std::string &valueName, std::array<unsigned char, 4> &buffer) const;
    bool SetDWord(const std::string &valueName, std::uint32_t value);
    // An empty operator or program name is left out of the key.
    bool SetString(const std::string &valueName, const std::string &text);

    // The machine-wide options word directly under the operators' key.
    bool ReadGlobalOptions(std::uint32_t &options) const;
    bool WriteGlobalOptions(std::uint32_t options);

private:
    std::string program_;
    std::string operator_;
};

// The program's one options object, made at start-up (nullptr before).
void SetProgramOptions(TGeneralOptions *options);
TGeneralOptions *ProgramOptions();

} // namespace orvessa
