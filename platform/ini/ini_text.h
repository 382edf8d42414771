#pragma once
// The INI file as lines, kept exactly as read so a write changes only what it must.
#include <optional>
#include <string>
#include <vector>

namespace orvessa::ini::detail {

bool equalsNoCase(const std::string &a, const std::string &b);
std::string trim(const std::string &s);

class IniText {
public:
    explicit IniText(const std::string &content);

    // Index of the first line of the first section of that name (its header), if any.
    std::optional<std::size_t> findSection(const std::string &section) const;
    // Index of the key's line inside the section starting at header, if any.
    std::optional<std::size_t> findKey(std::size_t header, const std::string &key) const;
    // One past the section's last line.
    std::size_t sectionEnd(std::size_t header) const;

    std::optional<std::string> value(const std::string &section, const std::string &key) const;
    std::vector<std::string> sectionNames() const;
    std::vector<std::string> keyNames(const std::string &section) const;

    void set(const std::string &section, const std::string &key, const std::optional<std::string> &value);
    void removeSection(const std::string &section);

    std::string text() const;

    // A line's section name when it is a header.
    static std::optional<std::string> headerName(const std::string &line);
    // A line's key and raw value when it is a key line.
    static bool splitKey(const std::string &line, std::string &key, std::string &value);

private:
    std::vector<std::string> lines_;
    std::string eol_ = "\n";
    bool finalEol_ = true;
};

} // namespace orvessa::ini::detail
