#pragma once
// The remote grab switch of the simulated board: each press is a file in a folder of the runtime
// folder named after the switch's port base, so a test or another program can press it; a poll
// takes (removes) the oldest press, and only one poll can take any one press.
#include <filesystem>
#include <optional>

namespace orvessa::board {

std::optional<std::filesystem::path> switchFolder(int portBase);
bool addSwitchPress(int portBase);
bool takeSwitchPress(int portBase);

} // namespace orvessa::board
