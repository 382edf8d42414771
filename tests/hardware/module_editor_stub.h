#pragma once
// A stand-in for the module editor program: a script in a folder of its own that writes the
// number of its arguments and then each argument, one a line, into "args.txt" beside it.
#include "tests/support/temp_site.h"

#include <QTest>
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace orvessa::test {

class ModuleEditorStub {
public:
    explicit ModuleEditorStub(const std::string &name = "pastrel") : program_(dir_ / name) {
        writeFile(program_,
                  "#!/bin/sh\n"
                  "out=\"${0%/*}/args.txt\"\n"
                  "{ printf '%s\\n' \"$#\"; for a in \"$@\"; do printf '%s\\n' \"$a\"; done; } > \"$out.part\"\n"
                  "mv \"$out.part\" \"$out\"\n");
        std::filesystem::permissions(program_, std::filesystem::perms::owner_all);
    }
    const std::filesystem::path &program() const { return program_; }
    const std::filesystem::path &folder() const { return dir_.path(); }

    // The arguments of the start the stub recorded (waiting for it), or nullopt when it did not
    // run; each start is taken once.
    std::optional<std::vector<std::string>> takeArguments(int waitMs = 5000) {
        const auto file = dir_ / "args.txt";
        if (!QTest::qWaitFor([&] { return std::filesystem::exists(file); }, waitMs))
            return std::nullopt;
        std::vector<std::string> lines;
        std::string text = readFile(file);
        std::filesystem::remove(file);
        for (std::size_t at = 0; at < text.size();) {
            const std::size_t end = text.find('\n', at);
            lines.push_back(text.substr(at, end - at));
            at = end == std::string::npos ? text.size() : end + 1;
        }
        EXPECT_FALSE(lines.empty());
        if (lines.empty() || std::to_string(lines.size() - 1) != lines.front())
            return std::vector<std::string>{"<count mismatch>"};
        return std::vector<std::string>(lines.begin() + 1, lines.end());
    }

private:
    TempDir dir_;
    std::filesystem::path program_;
};

} // namespace orvessa::test
