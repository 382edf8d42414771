#pragma once
// A private PostgreSQL cluster for SQL-mode tests: initdb and pg_ctl from the Debian package,
// run as the postgres user when the tests run as root, listening only on a Unix socket in a
// temporary folder of its own (and, when asked, on one address of a test computer), stopped
// and removed when the object goes.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace orvessa::test {

class PgCluster {
public:
    struct Options {
        std::string user = "orvessa";
        std::optional<std::string> password; // set: password (scram) authentication
    };
    // A server on another (test) computer: what runs its commands there ("ip netns exec <ns>"),
    // the address it listens on beside its socket, and the network let in ("10.77.0.0/24").
    struct Host {
        std::vector<std::string> launcher;
        std::string listenAddress;
        std::string allowedNetwork;
    };

    PgCluster() : PgCluster(Options{}) {}
    explicit PgCluster(Options options, Host host = {});
    ~PgCluster();
    PgCluster(const PgCluster &) = delete;
    PgCluster &operator=(const PgCluster &) = delete;

    // Empty when the cluster runs; else why it could not start (for GTEST_SKIP).
    const std::string &failure() const { return failure_; }
    bool running() const { return failure_.empty(); }

    std::string socketDir() const { return (dir_ / "sock").string(); }
    int port() const { return 5432; }
    const std::string &user() const { return options_.user; }
    // A libpq connection string for the given database (without any password).
    std::string conninfo(const std::string &database = "postgres") const;

    // Creates a database; false on failure.
    bool createDatabase(const std::string &name);
    // Stops and starts the server, keeping its data (for outage tests).
    bool stop();
    bool start();

private:
    bool run(const std::vector<std::string> &argv, bool asServerUser);
    std::string bin(const std::string &tool) const;

    Options options_;
    Host host_;
    std::filesystem::path dir_;
    std::filesystem::path binDir_;
    std::string failure_;
    bool started_ = false;
};

} // namespace orvessa::test
