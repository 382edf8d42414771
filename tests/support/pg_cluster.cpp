/*
 * Sets up a throwaway PostgreSQL server in a temporary folder and drives it with the package's own
 * tools. The constructor goes from finding the binaries through the folder, initdb and the access
 * rules to the start; the first step that fails sets failure_ and ends it. Every tool runs through
 * run(), which decides on which computer and as which user. started_ records whether the
 * destructor has a server to stop before it deletes the folder.
 */
#include "tests/support/pg_cluster.h"

#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace orvessa::test {

namespace {

// Takes the greatest path that has an initdb, compared as text, so 16 wins over 15. Without the
// folder the loop does not run and nothing is returned.
std::optional<std::filesystem::path> findBinDir() {
    std::optional<std::filesystem::path> best;
    std::error_code ec;
    for (const auto &entry : std::filesystem::directory_iterator("/usr/lib/postgresql", ec)) {
        auto candidate = entry.path() / "bin";
        if (std::filesystem::exists(candidate / "initdb") && (!best || candidate > *best))
            best = candidate;
    }
    return best;
}

} // namespace

PgCluster::PgCluster(Options options, Host host) : options_(std::move(options)), host_(std::move(host)) {
    auto binDir = findBinDir();
    if (!binDir) {
        failure_ = "PostgreSQL server binaries not installed (package postgresql)";
        return;
    }
    binDir_ = *binDir;
    // mkdtemp writes the real name over the X's, so it needs this writable string, which
    // afterwards holds the folder's path.
    std::string pattern = (std::filesystem::temp_directory_path() / "orvessa-pg-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        failure_ = "cannot make a temporary folder";
        return;
    }
    dir_ = pattern;
    std::filesystem::create_directories(dir_ / "sock");
    // PostgreSQL refuses to run as root, so the server runs as postgres, who must own the folder:
    // mkdtemp opens it to its owner only.
    if (geteuid() == 0) {
        passwd *pg = getpwnam("postgres");
        if (!pg) {
            failure_ = "no postgres user to run the server as";
            return;
        }
        for (const auto &p : {dir_, dir_ / "sock"})
            if (chown(p.c_str(), pg->pw_uid, pg->pw_gid) != 0) {
                failure_ = "cannot hand the temporary folder to postgres";
                return;
            }
    }
    std::vector<std::string> initdb = {bin("initdb"), "-D", (dir_ / "data").string(), "-U", options_.user,
                                       "--no-sync", "-E", "UTF8", "--locale=C"};
    if (options_.password) {
        const auto pwfile = dir_ / "pw";
        // The temporary stream closes at the end of this statement, so the password is on disk
        // before initdb reads it.
        std::ofstream(pwfile) << *options_.password << "\n";
        if (geteuid() == 0) {
            passwd *pg = getpwnam("postgres");
            if (!pg || chown(pwfile.c_str(), pg->pw_uid, pg->pw_gid) != 0) {
                failure_ = "cannot hand the password file to postgres";
                return;
            }
        }
        initdb.insert(initdb.end(), {"--auth=scram-sha-256", "--pwfile=" + pwfile.string()});
    } else {
        initdb.push_back("--auth=trust");
    }
    if (!run(initdb, true)) {
        failure_ = "initdb failed (see " + (dir_ / "log").string() + ")";
        return;
    }
    // Only initdb needs the password file; without a password there is none, and remove then does
    // nothing.
    std::filesystem::remove(dir_ / "pw");
    if (!host_.allowedNetwork.empty())
        std::ofstream(dir_ / "data" / "pg_hba.conf", std::ios::app)
            << "host all all " << host_.allowedNetwork << (options_.password ? " scram-sha-256\n" : " trust\n");
    if (!start())
        failure_ = "pg_ctl start failed (see " + (dir_ / "log").string() + ")";
}

PgCluster::~PgCluster() {
    // Immediate mode skips the orderly shutdown, as the data is deleted next.
    if (started_)
        run({bin("pg_ctl"), "-D", (dir_ / "data").string(), "-m", "immediate", "-w", "stop"}, true);
    if (!dir_.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
}

std::string PgCluster::bin(const std::string &tool) const { return (binDir_ / tool).string(); }

// Clusters can share one port number because each has its own socket folder. fsync is off since
// the data need not outlive a crash, and -w waits until the server is ready.
bool PgCluster::start() {
    const std::string opts = "-k " + socketDir() + " -p " + std::to_string(port()) +
                             " -c listen_addresses='" + host_.listenAddress + "' -c fsync=off -c max_connections=60";
    // A failed start (for one, of a server already running) must not forget a running server.
    const bool ok = run({bin("pg_ctl"), "-D", (dir_ / "data").string(), "-o", opts, "-l", (dir_ / "log").string(),
                         "-w", "start"},
                        true);
    if (ok)
        started_ = true;
    return ok;
}

bool PgCluster::stop() {
    // Fast mode disconnects clients but shuts down in order, so a later start() finds the data
    // complete.
    const bool ok = run({bin("pg_ctl"), "-D", (dir_ / "data").string(), "-m", "fast", "-w", "stop"}, true);
    if (ok)
        started_ = false;
    return ok;
}

// A client command: it runs as the test's own user and reaches the server through the socket
// folder, without the launcher.
bool PgCluster::createDatabase(const std::string &name) {
    return run({bin("createdb"), "-h", socketDir(), "-p", std::to_string(port()), "-U", options_.user, name}, false);
}

std::string PgCluster::conninfo(const std::string &database) const {
    return "host=" + socketDir() + " port=" + std::to_string(port()) + " user=" + options_.user +
           " dbname=" + database;
}

// The launcher comes first, then runuser, then the command: "ip netns exec" needs root, so the
// user may change only inside it. True only for exit status 0.
bool PgCluster::run(const std::vector<std::string> &argv, bool asServerUser) {
    std::vector<std::string> full;
    if (asServerUser)
        full = host_.launcher;
    if (asServerUser && geteuid() == 0)
        full.insert(full.end(), {"/usr/sbin/runuser", "-u", "postgres", "--"});
    full.insert(full.end(), argv.begin(), argv.end());
    std::vector<char *> args;
    for (auto &a : full)
        args.push_back(a.data());
    args.push_back(nullptr);
    pid_t pid = fork();
    if (pid < 0)
        return false;
    if (pid == 0) {
        int out = open("/dev/null", O_WRONLY);
        if (out >= 0) {
            dup2(out, 1);
            dup2(out, 2);
        }
        // Set after the fork, so the password enters the client's environment and not the test's.
        if (options_.password && !asServerUser)
            setenv("PGPASSWORD", options_.password->c_str(), 1);
        execvp(args[0], args.data());
        _exit(127);
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace orvessa::test
