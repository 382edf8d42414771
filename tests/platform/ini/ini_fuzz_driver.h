#pragma once
// Drives the INI reader and writer with the bytes of one input: what comes before the first
// zero byte is the file, what follows a list of writes (section, key, value, each ended by a
// zero byte; a value of one byte 0x01 deletes the key). Whatever comes: the text read, written
// out and read again gives the same sections, keys and values; a write the writer takes reads
// back as the value given (blanks round it and one pair of quotes dropped, as every read does)
// and changes no other setting; a write it refuses leaves the file as it was. Used by a
// seeded random test and by the libFuzzer target.
#include "platform/ini/ini.h"
#include "platform/ini/ini_text.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace orvessa::fuzz {

class IniFuzzDriver {
public:
    using Failure = std::function<void(const std::string &what)>;
    explicit IniFuzzDriver(Failure fail) : fail_(std::move(fail)) {
        std::string folder = (std::filesystem::temp_directory_path() / "orvessa-ini-fuzz-XXXXXX").string();
        if (mkdtemp(folder.data()))
            path_ = std::filesystem::path(folder) / "fuzz.ini";
    }
    ~IniFuzzDriver() {
        std::error_code ec;
        std::filesystem::remove_all(path_.parent_path(), ec);
    }

    void Run(const std::uint8_t *data, std::size_t size) {
        const std::string input(reinterpret_cast<const char *>(data), size);
        const std::size_t end = std::min(input.find('\0'), input.size());
        const std::string content = input.substr(0, end);

        using ini::detail::IniText;
        const IniText once(content);
        const IniText twice(once.text());
        if (settings(once) != settings(twice) || twice.text() != once.text())
            fail_("the text written out reads back differently");

        writeFile(content);
        ini::IniFile file(path_);
        std::vector<std::string> fields;
        for (std::size_t at = end + 1; at < input.size() && fields.size() < 24;) {
            const std::size_t next = std::min(input.find('\0', at), input.size());
            fields.push_back(input.substr(at, next - at));
            at = next + 1;
        }
        for (std::size_t i = 0; i + 2 < fields.size(); i += 3)
            write(file, fields[i], fields[i + 1], fields[i + 2] == "\x01" ? std::nullopt : std::optional(fields[i + 2]));
    }

    std::size_t written() const { return written_; }

private:
    using Settings = std::vector<std::pair<std::string, std::map<std::string, std::string>>>;

    // Every section's keys with the values a read gives them (a key by its first line).
    static Settings settings(const ini::detail::IniText &text) {
        Settings out;
        for (const std::string &section : text.sectionNames()) {
            std::map<std::string, std::string> values;
            for (const std::string &key : text.keyNames(section))
                values.emplace(key, text.value(section, key).value_or("\x02missing"));
            out.emplace_back(section, std::move(values));
        }
        return out;
    }

    static std::string readBack(const std::string &value) {
        const std::string v = ini::detail::trim(value);
        if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
            return v.substr(1, v.size() - 2);
        return v;
    }

    void write(ini::IniFile &file, const std::string &section, const std::string &key,
               const std::optional<std::string> &value) {
        const std::string before = readFile();
        const Settings others = settings(ini::detail::IniText(before));
        if (!file.writeString(section, key, value)) {
            if (readFile() != before)
                fail_("a refused write changed the file");
            return;
        }
        ++written_;
        if (value) {
            const std::string got = file.getString(section, key, "\x02missing");
            if (got != readBack(*value))
                fail_("[" + section + "] " + key + " written as \"" + *value + "\" reads back as \"" + got + "\"");
        } else if (file.hasKey(section, key)) {
            fail_("[" + section + "] " + key + " deleted is still there");
        }
        // Every other setting keeps its value.
        const ini::detail::IniText after(readFile());
        for (const auto &[name, values] : others) {
            for (const auto &[k, v] : values) {
                if (ini::detail::equalsNoCase(ini::detail::trim(name), ini::detail::trim(section)) &&
                    ini::detail::equalsNoCase(k, ini::detail::trim(key)))
                    continue;
                if (ini::detail::IniText(before).value(name, k) != after.value(name, k))
                    fail_("writing [" + section + "] " + key + " changed [" + name + "] " + k);
            }
        }
    }

    void writeFile(const std::string &content) {
        std::ofstream(path_, std::ios::binary | std::ios::trunc) << content;
    }
    std::string readFile() const {
        std::ifstream in(path_, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    Failure fail_;
    std::filesystem::path path_;
    std::size_t written_ = 0;
};

} // namespace orvessa::fuzz
