// acqhost: loads an acquisition plug-in as the image-analysis host does and runs the calls its
// arguments name, printing each answer; with --show it then shows the host window and the last
// image until they are closed.
#include "platform/board/board_simulation.h"
#include "platform/host/host_libraries.h"
#include "tools/acqhost/harness/acq_host.h"

#include <QApplication>
#include <QLabel>
#include <QPixmap>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

using namespace orvessa;

namespace {

constexpr const char *kUsage =
    "usage: acqhost [--capabilities N] [--virtual-clock] [--show] PLUGIN [CALL...]\n"
    "calls: control:CODE[,VALUE]  error  snap  line:X,Y,COUNT  image[:TARGET]  add:COUNT,DIVISOR\n"
    "       preview  passthru  freeze  lapse:BASE,COUNT,FIRST,SECONDS  save:FILE\n";

struct Options {
    int capabilities = acqhost::kHostCapabilities;
    bool virtualClock = false, show = false;
    std::string plugin;
    std::vector<std::string> calls;
};

// Options may stand before or after the plug-in; the first argument without "--" is the plug-in
// and the rest are calls, in order. An unknown option gives nullopt, and so does a closing
// --capabilities with no number after it, because it falls through to the "--" test.
std::optional<Options> parse(int argc, char **argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--capabilities" && i + 1 < argc)
            o.capabilities = std::atoi(argv[++i]);
        else if (arg == "--virtual-clock")
            o.virtualClock = true;
        else if (arg == "--show")
            o.show = true;
        else if (arg.rfind("--", 0) == 0)
            return std::nullopt;
        else if (o.plugin.empty())
            o.plugin = arg;
        else
            o.calls.push_back(arg);
    }
    if (o.plugin.empty())
        return std::nullopt;
    return o;
}

// "name:a,b,c" into the name and its arguments.
std::pair<std::string, std::vector<std::string>> split(const std::string &call) {
    // Only the first colon splits: "line:5,7,20" gives "line" with 5, 7 and 20. Without a colon,
    // npos makes substr return the whole text and the list stays empty.
    const auto colon = call.find(':');
    std::vector<std::string> args;
    if (colon != std::string::npos) {
        std::istringstream in(call.substr(colon + 1));
        for (std::string a; std::getline(in, a, ',');)
            args.push_back(a);
    }
    return {call.substr(0, colon), args};
}

// Base 0 takes decimal, 0x and octal forms, so 0x800D can be given as written and 010 means 8. The
// default stands in for an absent argument only; text that is no number gives 0.
long number(const std::vector<std::string> &args, std::size_t i, long def = 0) {
    return i < args.size() ? std::strtol(args[i].c_str(), nullptr, 0) : def;
}

// Two digits for each byte, with leading zeros, so 0 and 255 give "00ff" and positions can be
// counted.
std::string hexBytes(const std::vector<std::uint8_t> &bytes) {
    std::string out;
    char two[4];
    for (const std::uint8_t b : bytes) {
        std::snprintf(two, sizeof two, "%02x", b);
        out += two;
    }
    return out;
}

// Runs one call and prints its answer; false for a call it does not know.
bool run(acqhost::AcqHost &host, const std::string &call) {
    const auto [name, args] = split(call);
    auto &plugin = host.plugin();
    std::string answer;
    if (name == "control") {
        // Room for what a code writes back (texts, pairs, the capability array).
        std::vector<std::int32_t> room(acqhost::kHostCapabilities, 0);
        // Entry 0 tells the number of entries, the same form that open uses for the capability
        // array.
        room[0] = acqhost::kHostCapabilities;
        answer = std::to_string(host.control(static_cast<std::uint32_t>(number(args, 0)),
                                             static_cast<std::uint32_t>(number(args, 1)), room.data()));
    } else if (name == "error") {
        answer = "\"" + host.errorText() + "\"";
    } else if (name == "snap") {
        plugin.AcqSnap();
        answer = "done";
    } else if (name == "line") {
        answer = hexBytes(host.line(number(args, 0), number(args, 1), number(args, 2)));
    } else if (name == "image") {
        answer = std::to_string(host.image(number(args, 0, -1)));
    } else if (name == "add") {
        // A missing divisor counts as 1, and false passes a null progress record, so no progress
        // calls are collected.
        answer = std::to_string(host.add(number(args, 0), number(args, 1, 1), false));
    } else if (name == "preview") {
        const QImage preview = host.softPreview();
        answer = std::to_string(preview.width()) + "x" + std::to_string(preview.height());
    } else if (name == "passthru") {
        std::int32_t w = 0, h = 0;
        const std::int32_t opened = plugin.AcqHardPassThruOpen(&w, &h);
        answer = std::to_string(opened) + " " + std::to_string(w) + "x" + std::to_string(h);
        // The window takes the size the plug-in reported before the video is painted into it.
        host.window().resize(w, h);
        plugin.AcqHardPassThruPaint(nullptr, 0, 0, w, h);
    } else if (name == "freeze") {
        plugin.AcqFreeze();
        // Needs exactly four arguments. With any other number, as when the base name holds a
        // comma, the call ends in the last branch and is reported as unknown.
        answer = "done";
    } else if (name == "lapse" && args.size() == 4) {
        answer = std::to_string(host.timeLapse(args[0], number(args, 1), number(args, 2),
                                               static_cast<unsigned>(number(args, 3))));
    } else if (name == "save" && args.size() == 1) {
        // Qt picks the picture format from the file name's extension.
        answer = host::imagePicture(host.lastImage()).save(QString::fromStdString(args[0])) ? "saved" : "failed";
    } else {
        return false;
    }
    std::printf("%s -> %s\n", call.c_str(), answer.c_str());
    return true;
}

} // namespace

int main(int argc, char **argv) {
    // Has to exist before the host, which makes a window, and it removes Qt's own arguments so
    // that parse does not see them.
    QApplication app(argc, argv);
    const auto options = parse(argc, argv);
    if (!options) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    // Set before the plug-in is loaded, so nothing it does runs on the real clock first.
    if (options->virtualClock)
        board::simulation::useVirtualClock(true);
    // Declared before the host, which keeps a reference to it, and so destroyed after it.
    acqhost::PluginLibrary plugin(options->plugin);
    if (!plugin.loaded()) {
        std::fprintf(stderr, "acqhost: %s\n", plugin.error().c_str());
        return 1;
    }
    acqhost::AcqHost host(plugin);
    const std::int32_t opened = host.open(options->capabilities);
    std::printf("AcqOpen -> %d\n", opened);
    if (opened != 0) {
        std::printf("AcqErrorMsg -> \"%s\"\n", host.errorText().c_str());
        return 1;
    }
    int status = 0;
    // The first unknown call ends the run with status 2; those after it are not tried, but the
    // plug-in is still closed below.
    for (const std::string &call : options->calls)
        if (!run(host, call)) {
            std::fprintf(stderr, "acqhost: unknown call %s\n", call.c_str());
            status = 2;
            break;
        }
    if (options->show && status == 0) {
        host.window().show();
        QLabel last;
        last.setWindowTitle("Last image");
        last.setPixmap(QPixmap::fromImage(host::imagePicture(host.lastImage())));
        // Without an image lastImage is -1 and only the host window is shown.
        if (host.lastImage() >= 0)
            last.show();
        // Returns when the last window is closed. The plug-in is closed only after that, so live
        // video can go on until then.
        QApplication::exec();
    }
    std::printf("AcqClose -> %d\n", host.close());
    return status;
}
