#pragma once
// The designer's trace: one line per execute, request and finished job, so a person (and a test)
// can follow what the card program asked and what came of it. Lines go to standard error with
// the program's name in front, and, when a trace file is set, to the end of that file as they
// are.
#include <cstdio>
#include <string>
#include <string_view>

namespace badgedesigner {

class Trace {
public:
    // Texts longer than this are shown cut, with their length.
    static constexpr std::size_t kLongestShown = 80;

    // file: a host path, or empty for standard error only.
    explicit Trace(const std::string &file = {});
    ~Trace();
    Trace(const Trace &) = delete;
    Trace &operator=(const Trace &) = delete;

    void line(const std::string &text);
    // Whether the trace file is being written (false when none was set or it cannot be opened).
    bool writesFile() const { return file_ != nullptr; }

    // The text in double quotes, with control characters, quotes and backslashes escaped; a
    // long text is cut after kLongestShown bytes and followed by its length.
    static std::string quoted(std::string_view text);

private:
    std::FILE *file_ = nullptr;
};

} // namespace badgedesigner
