#pragma once
// Runs the real site tool as a separate process in the test's environment (its TempSite) and
// collects what it prints. Standard input is /dev/null, so the tool has no terminal; a given
// password line reaches it on descriptor 3 through a pipe, as a script would hand it over.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <optional>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace orvessa::test {

struct ToolRun {
    int status = -1; // the exit status; -1 when the tool did not exit by itself
    std::string output; // standard output and standard error, interleaved
};

// Waits for a spawned tool; its exit status, or -1.
inline int WaitForTool(pid_t pid) {
    int wait = 0;
    while (waitpid(pid, &wait, 0) < 0)
        if (errno != EINTR)
            return -1;
    return WIFEXITED(wait) ? WEXITSTATUS(wait) : -1;
}

// The tool's command line; the words live as long as the holder.
struct ToolCommand {
    explicit ToolCommand(const std::vector<std::string> &arguments) : words{SITE_TOOL} {
        words.insert(words.end(), arguments.begin(), arguments.end());
        for (auto &word : words)
            argv.push_back(word.data());
        argv.push_back(nullptr);
    }
    std::vector<std::string> words;
    std::vector<char *> argv;
};

inline ToolRun RunSiteTool(const std::vector<std::string> &arguments = {},
                           const std::optional<std::string> &descriptor3 = std::nullopt) {
    ToolRun run;
    int output[2], input[2] = {-1, -1};
    if (pipe2(output, O_CLOEXEC) != 0 || (descriptor3 && pipe2(input, O_CLOEXEC) != 0)) {
        ADD_FAILURE() << "no pipe";
        return run;
    }
    // The whole line fits in the pipe, so it can be written before the tool starts.
    if (descriptor3) {
        EXPECT_EQ(write(input[1], descriptor3->data(), descriptor3->size()), ssize_t(descriptor3->size()));
        close(input[1]);
    }
    ToolCommand command(arguments);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, output[1], 1);
    posix_spawn_file_actions_adddup2(&actions, output[1], 2);
    if (descriptor3)
        posix_spawn_file_actions_adddup2(&actions, input[0], 3);
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, SITE_TOOL, &actions, nullptr, command.argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(output[1]);
    if (descriptor3)
        close(input[0]);
    if (spawned != 0) {
        close(output[0]);
        ADD_FAILURE() << "cannot start " << SITE_TOOL;
        return run;
    }
    char buffer[512];
    for (ssize_t got; (got = read(output[0], buffer, sizeof buffer)) != 0;)
        if (got > 0)
            run.output.append(buffer, static_cast<std::size_t>(got));
        else if (errno != EINTR)
            break;
    close(output[0]);
    run.status = WaitForTool(pid);
    return run;
}

} // namespace orvessa::test
