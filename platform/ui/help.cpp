/*
 * Passes help requests to an installed hook, or prints them to stderr when there is none. Both
 * functions reach the hook under one mutex.
 */
#include "platform/ui/help.h"

#include <cstdio>
#include <mutex>

namespace orvessa::ui {

namespace {
std::mutex helpMutex;
HelpHook currentHook;

const char *commandName(HelpCommand c) {
    switch (c) {
    case HelpCommand::Context: return "context";
    case HelpCommand::Contents: return "contents";
    case HelpCommand::PartialKey: return "search";
    case HelpCommand::HelpOnHelp: return "help on help";
    case HelpCommand::Quit: return "quit";
    }
    return "?";
}
} // namespace

// The swap leaves the previous hook in the parameter, ready to return; passing an empty hook
// brings the log back.
HelpHook setHelpHook(HelpHook hook) {
    std::lock_guard lock(helpMutex);
    std::swap(currentHook, hook);
    return hook;
}

void showHelp(const HelpRequest &request) {
    // Copied under the lock but called outside it, so a hook may itself call setHelpHook() without
    // deadlocking.
    HelpHook hook;
    {
        std::lock_guard lock(helpMutex);
        hook = currentHook;
    }
    if (hook) {
        hook(request);
        return;
    }
    if (request.command == HelpCommand::Quit)
        return; // nothing was opened
    std::fprintf(stderr, "orvessa: help %s %s %u %s (no help viewer on this host)\n", request.file.c_str(),
                 commandName(request.command), request.context, request.key.c_str());
}

} // namespace orvessa::ui
