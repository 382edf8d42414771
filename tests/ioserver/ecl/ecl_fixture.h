#pragma once
// A running I/O server window on a site of its own, with its module folder (the default
// "C:\cordex32\modules", inside the site), for tests that make a module over a file and run its
// passes. The window records the command messages it receives (and runs them only when asked)
// and runs the module commands; boxes go to the rig's recorder. Its own clock is stopped: the
// test ticks it.
#include "ioserver/ecl/ecl_host.h"
#include "ioserver/ecl/ecl_modules.h"
#include "ioserver/ecl/ecl_script.h"
#include "tests/ioserver/windows/recording_window.h"

#include <QCoreApplication>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace orvessa::test {

class EclServerWindow : public RecordingServerWindow {
public:
    struct Posted {
        std::uint64_t wParam;
        std::string text;
    };
    void ExecuteCommand(std::uint64_t wParam, const std::string &text) override {
        posted.push_back({wParam, text});
        if (runCommands)
            IOServerWindow::ExecuteCommand(wParam, text);
    }
    void StartModule(const std::string &name, const std::string &secondText, const std::string &target) override {
        IOServerWindow::StartModule(name, secondText, target);
    }
    void KillModule(const NMessage &message) override { IOServerWindow::KillModule(message); }
    std::vector<Posted> posted;
    bool runCommands = false;
};

// The lines joined with CR LF, each ended by one.
inline std::string crlf(const std::vector<std::string> &lines) {
    std::string text;
    for (const std::string &line : lines)
        text += line + "\r\n";
    return text;
}

class EclSite : public ::testing::Test {
protected:
    // beforeStart adds the rows the server reads as it starts (its ports).
    explicit EclSite(const std::string &ioServerIni = "Debug=1", const std::string &moreIni = {},
                     const std::function<void()> &beforeStart = {})
        : rig(ioServerIni, moreIni) {
        if (beforeStart)
            beforeStart();
        rig.makeWindow = [] { return new EclServerWindow; };
        window = &static_cast<EclServerWindow &>(rig.start());
        window->killTimer(IOServerWindow::kTimerId);
        host = std::make_unique<WindowScriptHost>(*window);
        std::filesystem::create_directories(moduleDir());
        rig.boxes.boxes.clear();
    }

    std::filesystem::path moduleDir() const { return rig.site.root() / "c" / "cordex32" / "modules"; }

    // A row of table "script" naming the file.
    static void addRow(const std::string &name, const std::string &file) {
        pxScriptRecord row;
        row.SetText("Name", name);
        row.SetText("File", file);
        row.SetText("Resident", "N");
        pxScript table;
        ASSERT_TRUE(table.Insert(row)) << name;
    }
    // A module file in the folder and its row.
    void addModule(const std::string &name, const std::string &contents) {
        writeFile(moduleDir() / (name + ".ecl"), contents);
        addRow(name, name + ".ecl");
    }
    // A module over its file, loaded.
    std::unique_ptr<Script> load(const std::string &name) {
        auto script = std::make_unique<Script>(*host, name);
        script->LoadFile();
        return script;
    }
    // A module of these lines, loaded, in state Loop.
    std::unique_ptr<Script> loop(const std::string &name, const std::vector<std::string> &lines) {
        addModule(name, crlf(lines));
        auto script = load(name);
        EXPECT_EQ(script->State(), ScriptState::Initialize) << name;
        script->SetState(ScriptState::Loop);
        return script;
    }

    static std::string resident(const std::string &name) {
        pxScriptRecord row;
        row.SetText("Name", name);
        pxScript table;
        return table.Find(row) ? row.Text("Resident") : "<no row>";
    }
    ScriptList &modules() { return window->Modules(); }
    // The states of the modules in list order, each as "name:State".
    std::vector<std::string> listed() {
        std::vector<std::string> out;
        for (std::size_t i = 0; i < modules().Count(); ++i)
            out.push_back(modules().At(i).ModuleName() + ":" + ScriptStateWord(modules().At(i).State()));
        return out;
    }

    // The command lines posted so far, once the window has run its messages.
    std::vector<std::string> postedLines() {
        QCoreApplication::processEvents();
        std::vector<std::string> out;
        for (const auto &p : window->posted)
            out.push_back(p.text);
        window->posted.clear();
        return out;
    }
    std::vector<std::string> boxes() {
        std::vector<std::string> out;
        for (const auto &box : rig.boxes.boxes)
            out.push_back(box.caption + " | " + box.text);
        rig.boxes.boxes.clear();
        return out;
    }

    ServerRig rig;
    EclServerWindow *window = nullptr;
    std::unique_ptr<WindowScriptHost> host;
};

} // namespace orvessa::test
