/*
 * Builds a small network out of Linux network namespaces by running the ip command in child
 * processes. The constructor makes one namespace with a bridge, then one per host with a veth pair
 * to that bridge; a step that fails puts its reason in failure_ and ends the building there. Each
 * namespace is noted in made_ as soon as it exists, so the destructor also clears a half-built
 * network. Later calls look a host up by name and act in its namespace or on its port at the
 * bridge.
 */
#include "tests/support/net_hosts.h"

#include <csignal>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <random>

namespace orvessa::test {

namespace {

// Its length of five is the offset with which removeStale cuts out the process id.
constexpr const char *kPrefix = "orvh-";
constexpr const char *kNetwork = "10.77.0.";

// Namespaces of runs whose process is gone: "orvh-<pid>-..." without /proc/<pid>.
void removeStale() {
    std::error_code ec;
    for (const auto &entry : std::filesystem::directory_iterator("/run/netns", ec)) {
        const std::string name = entry.path().filename().string();
        if (!name.starts_with(kPrefix))
            continue;
        // For "orvh-4711-52-north" the next dash is at 9, so 9 - 5 = 4 characters are taken:
        // "4711".
        const std::string pid = name.substr(5, name.find('-', 5) - 5);
        if (pid.empty() || std::filesystem::exists("/proc/" + pid))
            continue;
        // What that run left running there (a database server) goes with it.
        std::string pids;
        // Asked before the delete: deleting the name ends no process, and without the name they
        // could not be listed.
        RunCommand({"ip", "netns", "pids", name}, &pids);
        // One id per line; atoi stops at the newline. The test for > 0 matters, as kill with 0
        // would signal the test's own process group.
        for (std::size_t at = 0, end; (end = pids.find('\n', at)) != std::string::npos; at = end + 1)
            if (const int left = std::atoi(pids.c_str() + at); left > 0)
                ::kill(left, SIGKILL);
        RunCommand({"ip", "netns", "delete", name});
    }
}

} // namespace

int RunCommand(const std::vector<std::string> &argv, std::string *output) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        return -1;
    std::vector<char *> args;
    // execvp takes writable pointers; they point into this copy, which must stay unchanged until
    // the exec.
    std::vector<std::string> copy = argv;
    for (auto &a : copy)
        args.push_back(a.data());
    args.push_back(nullptr);
    const pid_t pid = fork();
    if (pid < 0)
        return -1;
    if (pid == 0) {
        dup2(pipeFds[1], 1);
        dup2(pipeFds[1], 2);
        close(pipeFds[0]);
        close(pipeFds[1]);
        execvp(args[0], args.data());
        // _exit skips the exit handlers and stdio buffers inherited from the test; 127 is the
        // shell's status for a command that cannot run.
        _exit(127);
    }
    // While the parent holds a write end, the read below would never see the end.
    close(pipeFds[1]);
    std::string text;
    char buffer[512];
    // Read to the end before waiting, or a child with much output would block on a full pipe.
    for (ssize_t n; (n = read(pipeFds[0], buffer, sizeof buffer)) != 0;) {
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            break;
        text.append(buffer, static_cast<std::size_t>(n));
    }
    close(pipeFds[0]);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (output)
        *output = text;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

NetHosts::NetHosts(const std::vector<std::string> &names) {
    if (geteuid() != 0) {
        failure_ = "the hosts are network namespaces, which need root (ip netns); run the test as root";
        return;
    }
    std::string version;
    if (RunCommand({"ip", "-V"}, &version) != 0) {
        failure_ = "the command ip (package iproute2) is not there";
        return;
    }
    removeStale();
    std::random_device random;
    // For example "orvh-4711-52-": the process id comes right after the prefix, where removeStale
    // looks for it.
    const std::string run = kPrefix + std::to_string(getpid()) + "-" + std::to_string(random() % 100000) + "-";
    switchNs_ = run + "switch";
    if (!ip({"netns", "add", switchNs_}))
        return;
    made_.push_back(switchNs_);
    if (!ip({"-n", switchNs_, "link", "add", "br0", "type", "bridge"}) ||
        !ip({"-n", switchNs_, "link", "set", "br0", "up"}))
        return;
    int n = 0;
    for (const std::string &name : names) {
        Host host{name, run + name, kNetwork + std::to_string(++n), "p" + std::to_string(n)};
        if (!ip({"netns", "add", host.ns}))
            return;
        made_.push_back(host.ns);
        // The peer is created directly inside the host's namespace, so every host can call its end
        // eth0.
        if (!ip({"-n", switchNs_, "link", "add", host.port, "type", "veth", "peer", "name", "eth0", "netns", host.ns}) ||
            !ip({"-n", switchNs_, "link", "set", host.port, "master", "br0"}) ||
            !ip({"-n", switchNs_, "link", "set", host.port, "up"}) ||
            !ip({"-n", host.ns, "addr", "add", host.address + "/24", "dev", "eth0"}) ||
            !ip({"-n", host.ns, "link", "set", "eth0", "up"}) || !ip({"-n", host.ns, "link", "set", "lo", "up"}))
            return;
        // Listed only when fully set up, so find never returns a half-built host.
        hosts_.push_back(host);
    }
}

NetHosts::~NetHosts() { removeAll(); }

void NetHosts::removeAll() {
    for (auto it = made_.rbegin(); it != made_.rend(); ++it)
        RunCommand({"ip", "netns", "delete", *it});
    made_.clear();
}

// A failure here replaces failure_, also when it comes from setLink after a good start.
bool NetHosts::ip(const std::vector<std::string> &args) {
    std::vector<std::string> argv{"ip"};
    argv.insert(argv.end(), args.begin(), args.end());
    std::string output;
    if (RunCommand(argv, &output) == 0)
        return true;
    std::string line;
    for (const auto &a : argv)
        line += a + " ";
    failure_ = line + "failed: " + output;
    return false;
}

const NetHosts::Host *NetHosts::find(const std::string &name) const {
    for (const Host &h : hosts_)
        if (h.name == name)
            return &h;
    return nullptr;
}

std::string NetHosts::address(const std::string &host) const {
    const Host *h = find(host);
    return h ? h->address : "";
}

std::string NetHosts::netns(const std::string &host) const {
    const Host *h = find(host);
    return h ? h->ns : "";
}

std::vector<std::string> NetHosts::launcher(const std::string &host,
                                            const std::vector<std::string> &environment) const {
    std::vector<std::string> argv{"ip", "netns", "exec", netns(host)};
    if (!environment.empty()) {
        argv.push_back("env");
        argv.insert(argv.end(), environment.begin(), environment.end());
    }
    return argv;
}

// Switches the bridge's end of the pair, so the host's eth0 keeps its address while it is cut off.
bool NetHosts::setLink(const std::string &host, bool up) {
    const Host *h = find(host);
    return h && ip({"-n", switchNs_, "link", "set", h->port, up ? "up" : "down"});
}

bool NetHosts::run(const std::string &host, const std::vector<std::string> &argv) {
    std::vector<std::string> full{"ip", "netns", "exec", netns(host)};
    full.insert(full.end(), argv.begin(), argv.end());
    return RunCommand(full) == 0;
}

} // namespace orvessa::test
