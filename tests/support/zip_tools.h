#pragma once
// Ordinary zip tools run on what the suite wrote: unzip and python's zipfile, as this account
// or as another one ("nobody" with the groups given), with no shell between.
#include <cerrno>
#include <grp.h>
#include <optional>
#include <pwd.h>
#include <string>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace orvessa::test {

struct ToolRun {
    int status = -1; // the exit status; -1 when the tool could not run
    std::string output; // standard output and error together
};

// Runs argv[0] (found on PATH). With asAnotherAccount the child first becomes "nobody" with
// those supplementary groups; nullopt then when that cannot be done (not root, no "nobody").
inline std::optional<ToolRun> runTool(const std::vector<std::string> &argv,
                                      const std::optional<std::vector<gid_t>> &asAnotherAccount = std::nullopt) {
    const struct passwd *nobody = asAnotherAccount ? getpwnam("nobody") : nullptr;
    if (asAnotherAccount && (geteuid() != 0 || !nobody))
        return std::nullopt;
    int out[2];
    if (pipe(out) != 0)
        return ToolRun{};
    const pid_t child = fork();
    if (child == 0) {
        dup2(out[1], 1);
        dup2(out[1], 2);
        close(out[0]);
        close(out[1]);
        if (asAnotherAccount && (setgroups(asAnotherAccount->size(), asAnotherAccount->data()) != 0 ||
                                 setgid(nobody->pw_gid) != 0 || setuid(nobody->pw_uid) != 0))
            _exit(126);
        std::vector<char *> args;
        for (const std::string &a : argv)
            args.push_back(const_cast<char *>(a.c_str()));
        args.push_back(nullptr);
        execvp(args[0], args.data());
        _exit(127);
    }
    close(out[1]);
    ToolRun run;
    char buffer[4096];
    for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR);)
        if (n > 0)
            run.output.append(buffer, static_cast<std::size_t>(n));
    close(out[0]);
    int status = 0;
    if (child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status))
        run.status = WEXITSTATUS(status);
    return run;
}

} // namespace orvessa::test
