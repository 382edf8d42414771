#pragma once
// Drives the module language with the bytes of one input: they become a module file that is
// loaded and run in every state a pass runs in and then lives a few ticks in a module list,
// with command lines, panel commands, output ports, program starts and boxes going to a
// recorder. Whatever comes, what must hold holds: a posted line is a command line of the file
// whose verb is a keyword, a panel command is a keyword's code at priority 0, an output goes
// to a port that exists, a program start names a word of the file, a box names a line of the
// file (or is the "Run Batch Error" box), the lines stay within their limits, and the line
// grammar never reads past the end of the data (the data are laid against a page that cannot
// be read). Used by a seeded random test and by the libFuzzer target.
#include "common/pxmanager.h"
#include "common/pxtables/global_tables.h"
#include "ioserver/ecl/ecl_host.h"
#include "ioserver/ecl/ecl_keywords.h"
#include "ioserver/ecl/ecl_lines.h"
#include "ioserver/ecl/ecl_modules.h"
#include "ioserver/ecl/ecl_script.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

namespace orvessa::fuzz {

class RecorderHost : public ScriptHost {
public:
    bool DebugMode() const override { return true; }
    void PostCommandLine(const std::string &line) override { posted.push_back(line); }
    void ShowBox(const std::string &text, const std::string &caption) override { boxes.push_back(caption + "|" + text); }
    bool IsTimeScheduleActive(const std::string &schedule, timedate::Seconds) override { return schedule == "<Always>"; }
    std::string OperatorName() const override { return "ADMIN"; }
    bool DispatchCommand(const std::string &target, const NMessage &message) override {
        dispatched.push_back({target, message});
        return true;
    }
    // Ports 3 and 10 exist.
    bool HasOutputPort(int number) const override { return number == 3 || number == 10; }
    void WriteOutput(int number, const std::string &text) override { outputs.push_back({number, text}); }
    // A program named "missing" is not found; any other "starts" (nothing runs).
    int StartProgram(const std::string &program, const std::vector<std::string> &arguments) override {
        started.push_back(program);
        started.insert(started.end(), arguments.begin(), arguments.end());
        return program == "missing" ? 2 : 0;
    }
    ScriptList &Modules() override { return modules; }

    struct Dispatched {
        std::string target;
        NMessage message;
    };
    struct Written {
        int port;
        std::string text;
    };
    std::vector<std::string> posted;
    std::vector<std::string> boxes;
    std::vector<Dispatched> dispatched;
    std::vector<Written> outputs;
    std::vector<std::string> started; // program and arguments, word by word
    ScriptList modules{*this};
};

// A site of its own in the folder: settings, tables, the module folder and the row of the
// module "fuzz" ("fuzz.ecl"). Kept for the life of the process.
inline std::filesystem::path PrepareFuzzSite(const std::filesystem::path &dir) {
    const std::filesystem::path modules = dir / "modules";
    std::filesystem::create_directories(modules);
    std::filesystem::create_directories(dir / "run");
    {
        std::ofstream ini(dir / "PRAXON32.INI", std::ios::binary);
        ini << "[Commander]\nDataBaseDir=" << dir.string() << "\nModuleDir=" << modules.string() << "\n";
    }
    setenv("ORVESSA_SITE_ROOT", dir.c_str(), 1);
    setenv("ORVESSA_INI", (dir / "PRAXON32.INI").c_str(), 1);
    setenv("ORVESSA_RUNTIME_DIR", (dir / "run").c_str(), 1);
    UsingSql = false;
    static std::unique_ptr<pxManager> manager;
    manager = std::make_unique<pxManager>("IOServer");
    ConstructGlobalTables();
    InitializeDatabase();
    DestroyGlobalTables();
    pxScriptRecord row;
    row.SetText("Name", "fuzz");
    row.SetText("File", "fuzz.ecl");
    pxScript().Insert(row);
    return modules;
}

class EclFuzzDriver {
public:
    using Failure = std::function<void(const std::string &what)>;

    EclFuzzDriver(std::filesystem::path moduleDir, Failure fail) : dir_(std::move(moduleDir)), fail_(std::move(fail)) {
        page_ = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
        void *area = ::mmap(nullptr, 2 * page_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        guarded_ = static_cast<char *>(area);
        ::mprotect(guarded_ + page_, page_, PROT_NONE);
    }
    ~EclFuzzDriver() { ::munmap(guarded_, 2 * page_); }
    EclFuzzDriver(const EclFuzzDriver &) = delete;
    EclFuzzDriver &operator=(const EclFuzzDriver &) = delete;

    void Run(const std::uint8_t *data, std::size_t size) {
        const std::string file(reinterpret_cast<const char *>(data), size);
        checkGrammar(file);
        runModule(file, size > 0 ? data[0] : 0);
        ++runs_;
    }
    std::size_t runs() const { return runs_; }
    std::size_t postedLines() const { return posted_; }

private:
    static constexpr int kCodes[] = {0, 2, 5, 2048, 2049, 2052, 3072, 3081};
    static constexpr int kTicks = 5;

    // The grammar over data that end where readable memory ends.
    void checkGrammar(const std::string &file) {
        const std::size_t size = std::min(file.size(), page_);
        char *start = guarded_ + page_ - size;
        std::memcpy(start, file.data(), size);
        const std::string_view data(start, size);
        std::size_t offset = 0;
        std::string_view raw;
        while (ecl::NextLine(data, offset, raw)) {
            const ecl::ScriptLine line = ecl::ClassifyLine(ecl::CurrentLineOf(raw));
            if (line.text.size() >= ecl::kLongestLine || line.word.size() > ecl::kWordLength || line.slot.size() > 2 ||
                line.argument.size() > line.text.size())
                fail("a line beyond its limits", file);
        }
        // A line that is no more than data: every byte of the view is the caller's.
        ecl::ClassifyLine(std::string(data.substr(offset)));
    }

    void runModule(const std::string &file, std::uint8_t selector) {
        {
            std::ofstream out(dir_ / "fuzz.ecl", std::ios::binary | std::ios::trunc);
            out << file;
        }
        RecorderHost host;
        Script *module = host.modules.Start("fuzz", {.cardText = "1234", .code = kCodes[selector % std::size(kCodes)],
                                                     .network = "Main", .apm = "North", .point = "Door1"});
        if (!module) {
            fail("the module did not start", file);
            return;
        }
        Script &script = *module;
        script.SetCounter(1, selector);
        script.LoadFile();
        if (script.State() != ScriptState::Initialize) {
            fail("the file did not load", file);
            return;
        }
        std::vector<std::string> lines;
        std::size_t offset = 0;
        std::string_view raw;
        while (ecl::NextLine(file, offset, raw))
            lines.push_back(ecl::CurrentLineOf(raw));
        for (const ScriptState state : {ScriptState::Initialize, ScriptState::Loop, ScriptState::Reentry,
                                        ScriptState::Closing, ScriptState::Loop}) {
            if (script.Ended())
                break;
            script.SetState(state);
            script.RunPass();
            if (script.LineNumber() < 0 || static_cast<std::size_t>(script.LineNumber()) > lines.size())
                fail("a line number beyond the file", file);
        }
        if (!script.Ended())
            script.ReenterCard("1234", 2048);
        // A few ticks of the list: the module and whatever it started live and end.
        for (int tick = 0; tick < kTicks; ++tick)
            if (host.modules.StepAll())
                host.modules.RemoveEnded();
        if (host.modules.Count() > kTicks * lines.size() + 1)
            fail("more modules than the file could start", file);
        checkActions(host, file, lines);
        for (const std::string &posted : host.posted) {
            if (std::find(lines.begin(), lines.end(), posted) == lines.end() || posted.empty() || posted[0] != '[' ||
                ecl::LookUpKeyword(ecl::CommandVerb(posted)) == ecl::KW_NONE)
                fail("posted a line that is no command line of the file: " + posted, file);
        }
        posted_ += host.posted.size();
        for (const std::string &box : host.boxes)
            checkBox(box, lines.size(), file);
    }

    void checkActions(const RecorderHost &host, const std::string &file, const std::vector<std::string> &lines) {
        for (const auto &d : host.dispatched)
            if (!ecl::IsPanelCommand(d.message.code) || d.message.priority != 0 ||
                file.find(d.target) == std::string::npos)
                fail("dispatched " + std::to_string(d.message.code) + " to \"" + d.target + "\"", file);
        for (const auto &o : host.outputs)
            if (!host.HasOutputPort(o.port) || o.text.empty())
                fail("wrote \"" + o.text + "\" to port " + std::to_string(o.port), file);
        for (const std::string &word : host.started) {
            const bool inALine = std::any_of(lines.begin(), lines.end(),
                                             [&](const std::string &l) { return l.find(word) != std::string::npos; });
            if (word.empty() || !inALine)
                fail("started a word of no line: " + word, file);
        }
    }

    void checkBox(const std::string &box, std::size_t lineCount, const std::string &file) {
        static constexpr std::string_view invalid = "Command not Valid in Line ";
        std::size_t number = 0;
        if (box.rfind("Run Batch Error|", 0) == 0)
            return;
        if (box.compare(0, invalid.size(), invalid) == 0)
            number = std::strtoul(box.c_str() + invalid.size(), nullptr, 10);
        else if (const std::size_t at = box.rfind("|Error in Line "); at != std::string::npos)
            number = std::strtoul(box.c_str() + at + 15, nullptr, 10);
        if (number < 1 || number > lineCount)
            fail("a box naming no line of the file: " + box, file);
    }

    void fail(const std::string &what, const std::string &input) {
        std::string shown;
        for (const char c : input.substr(0, 300)) {
            const auto byte = static_cast<unsigned char>(c);
            shown += byte >= 0x20 && byte < 0x7F ? std::string(1, c) : "\\x" + std::to_string(byte);
        }
        fail_(what + " in: " + shown);
    }

    std::filesystem::path dir_;
    Failure fail_;
    std::size_t page_ = 0;
    char *guarded_ = nullptr;
    std::size_t runs_ = 0;
    std::size_t posted_ = 0;
};

} // namespace orvessa::fuzz
