// Plays the report manager for the station's tests: registers its window under the report
// manager's class and writes what it meets, one line each, to the file named by
// $ORVESSA_TEST_PARTNER_LOG (and to stdout):
//   args <argument> ...          its command line
//   got <number> <wParam> <lParam>  each window message
//   operator <text>              the mapping "wm_kindrel" when told of a new operator
// The close message (WM_USER + 107) ends it.
#include "common/names.h"
#include "platform/ipc/shared_mapping.h"
#include "platform/ipc/window_messages.h"

#include <QCoreApplication>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <string>

using namespace orvessa;

namespace {

constexpr std::uint32_t OperatorMessage = 0x0400 + 106;
constexpr std::uint32_t CloseMessage = 0x0400 + 107;

void say(const std::string &line) {
    if (const char *log = std::getenv("ORVESSA_TEST_PARTNER_LOG")) {
        if (std::FILE *f = std::fopen(log, "a")) {
            std::fprintf(f, "%s\n", line.c_str());
            std::fclose(f);
        }
    }
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

// Read as the report manager does: open by name, copy the text, let go.
std::string readOperator() {
    ipc::SharedMapping mapping;
    if (!mapping.open(IniVocabulary[IV_FileMappingReports]))
        return "<no mapping: " + mapping.lastError().text + ">";
    return std::string(mapping.data(), strnlen(mapping.data(), mapping.size()));
}

} // namespace

int main(int argc, char **argv) {
    // Its standard output is the station's, which a test may have ended: the log file counts.
    std::signal(SIGPIPE, SIG_IGN);
    QCoreApplication app(argc, argv);
    std::string args = "args";
    for (int i = 1; i < argc; ++i)
        args += std::string(" ") + argv[i];
    say(args);
    ipc::WindowEndpoint window;
    window.setHandler([&app](const ipc::WindowMessage &m) -> std::int64_t {
        say("got " + std::to_string(m.number) + " " + std::to_string(m.wParam) + " " + std::to_string(m.lParam));
        if (m.number == OperatorMessage)
            say("operator " + readOperator());
        if (m.number == CloseMessage)
            app.quit();
        return 0;
    });
    if (!window.registerWindow(ProgramTable[PT_ClassReports], ProgramTable[PT_TitleReports])) {
        say("failed " + window.lastError().text);
        return 1;
    }
    say("ready");
    return app.exec();
}
