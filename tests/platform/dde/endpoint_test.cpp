/*
 * Checks how DDE server sockets are named, found, cleared and matched to a user, with real local
 * sockets. A Listener asks for a new path for a service and listens there; listServers() then
 * finds it by the service part, which the tests expect in lower case and escaped. The tests that
 * use the runtime folder build their TempSite before any socket, so the paths fall inside it. The
 * credentials test needs no folder: both ends of its socket pair belong to this process.
 */
#include "platform/dde/endpoint.h"
#include "tests/support/temp_site.h"

#include <QLocalServer>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace orvessa;
using namespace orvessa::dde;

namespace {

// Listens at a fresh endpoint of the service for as long as it lives.
struct Listener {
    explicit Listener(const char *service) {
        auto path = endpoint::newServerPath(Name(service));
        EXPECT_TRUE(path);
        EXPECT_TRUE(server.listen(QString::fromStdString(path->string())));
    }
    QLocalServer server;
};

std::vector<std::string> servicesOf(const std::vector<endpoint::ServerEndpoint> &found) {
    std::vector<std::string> out;
    for (const auto &e : found)
        out.push_back(e.servicePart);
    return out;
}

} // namespace

TEST(DdeEndpoint, ServersAreFoundByServiceWithoutRegardToCase) {
    test::TempSite site;
    Listener commander("Commander"), second("COMMANDER"), prefixOfAnother("Command"), other("IOServer");
    using V = std::vector<std::string>;
    EXPECT_EQ(servicesOf(endpoint::listServers(Name("commander"))), (V{"commander", "commander"}));
    EXPECT_EQ(servicesOf(endpoint::listServers(Name("Command"))), (V{"command"}));
    EXPECT_EQ(servicesOf(endpoint::listServers(Name("Commanders"))), V{});
    EXPECT_EQ(endpoint::listServers(Name()).size(), 4u);
    const auto found = endpoint::listServers(Name("IOSERVER"));
    ASSERT_EQ(found.size(), 1u);
    EXPECT_TRUE(endpoint::serves(found[0], Name("ioserver")));
    EXPECT_FALSE(endpoint::serves(found[0], Name("ioserve")));
}

TEST(DdeEndpoint, NamesThatCouldLeaveTheFolderOrCollideAreEscaped) {
    test::TempSite site;
    Listener dotted("a.b"), slashed("../x");
    // A dot separates the parts of an endpoint's file name, so one inside a service is written as
    // its hex code: "a.b" becomes a%2eb and a search for "a" does not match it.
    EXPECT_EQ(servicesOf(endpoint::listServers(Name("a.b"))), std::vector<std::string>{"a%2eb"});
    EXPECT_TRUE(endpoint::listServers(Name("a")).empty());
    ASSERT_EQ(endpoint::listServers(Name("../x")).size(), 1u);
    EXPECT_EQ(endpoint::listServers(Name("../x"))[0].path.parent_path(), site.runtime());
}

TEST(DdeEndpoint, EndpointsOfProcessesThatAreGoneAreCleared) {
    test::TempSite site;
    // A pid beyond the system's limit never belongs to a running process.
    const auto stale = site.runtime() / "dde.commander.4194000.1";
    QLocalServer leftover;
    ASSERT_TRUE(leftover.listen(QString::fromStdString(stale.string())));
    const auto notOurs = site.runtime() / "dde.commander.notapid";
    test::writeFile(notOurs, "");
    // Listing is also what clears: the socket still listens here, but the pid in its name belongs
    // to no process, so the file is removed.
    EXPECT_TRUE(endpoint::listServers(Name("Commander")).empty());
    EXPECT_FALSE(std::filesystem::exists(stale));
    EXPECT_TRUE(std::filesystem::exists(notOurs)) << "files not of our naming are left alone";
}

TEST(DdeEndpoint, PeerCredentialsName) {
    int fds[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
    EXPECT_EQ(endpoint::peerUid(fds[0]), getuid());
    EXPECT_TRUE(endpoint::peerIsUser(fds[0], getuid()));
    EXPECT_FALSE(endpoint::peerIsUser(fds[0], getuid() + 1));
    EXPECT_FALSE(endpoint::peerIsUser(-1, getuid())) << "no socket, no trust";
    close(fds[0]);
    close(fds[1]);
}
