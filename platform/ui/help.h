#pragma once
// Help requests. There is no Windows help engine here: a request is logged and recorded, and
// a test can watch the requests through a hook.
#include <cstdint>
#include <functional>
#include <string>

namespace orvessa::ui {

enum class HelpCommand { Context, Contents, PartialKey, HelpOnHelp, Quit };

struct HelpRequest {
    std::string file;
    HelpCommand command = HelpCommand::Contents;
    std::uint32_t context = 0;  // Context: the help context id
    std::string key;            // PartialKey: the search text
};

void showHelp(const HelpRequest &request);

// A hook sees every request instead of the log; returns the hook it replaced.
using HelpHook = std::function<void(const HelpRequest &)>;
HelpHook setHelpHook(HelpHook hook);

} // namespace orvessa::ui
