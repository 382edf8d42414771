#pragma once
// Computers of a test's own: each a Linux network namespace with one address on a private
// network, all joined by veth pairs to a bridge in a namespace of its own, so no interface,
// address or route is added outside them and nothing leaves the machine. Names carry the
// test's process id, so parallel runs never meet; namespaces left by a run that was killed
// are removed by the next, with what still runs in them. Everything goes when the object goes.
// Needs root (ip netns).
#include <string>
#include <vector>

namespace orvessa::test {

class NetHosts {
public:
    // One host per name, at 10.77.0.1, .2, ... in the order given.
    explicit NetHosts(const std::vector<std::string> &names);
    ~NetHosts();
    NetHosts(const NetHosts &) = delete;
    NetHosts &operator=(const NetHosts &) = delete;

    // Empty when every host stands; else why not (root missing, ip failed, ...).
    const std::string &failure() const { return failure_; }

    std::string address(const std::string &host) const;
    std::string netns(const std::string &host) const;
    // What runs a program on the host: "ip netns exec <ns> env VAR=value ..." before it.
    std::vector<std::string> launcher(const std::string &host, const std::vector<std::string> &environment = {}) const;
    // The host's link to the bridge taken down (cut off) or up again.
    bool setLink(const std::string &host, bool up);
    // Runs a command on the host; true when it exits with 0.
    bool run(const std::string &host, const std::vector<std::string> &argv);

private:
    struct Host {
        std::string name, ns, address, port;
    };
    const Host *find(const std::string &name) const;
    bool ip(const std::vector<std::string> &args);
    void removeAll();

    std::string switchNs_;
    std::vector<Host> hosts_;
    std::vector<std::string> made_; // namespaces made, removed in the destructor
    std::string failure_;
};

// Runs argv, waits; its exit status (-1 when it could not run). Output goes to `output` when given.
int RunCommand(const std::vector<std::string> &argv, std::string *output = nullptr);

} // namespace orvessa::test
