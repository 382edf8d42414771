#pragma once
// Helpers shared by the table layer's source files.
#include "platform/dbengine/dbengine.h"

#include <functional>
#include <string>

namespace pxdetail {

// How many times a table open that threw is tried before Open gives up.
inline constexpr int kTableOpenAttempts = 3;

// Runs open; an exception shows "Table Open Exception" (caption: the table's path) and tries
// again, at most kTableOpenAttempts times in all. The result of the last attempt, or the
// engine's general failure when every attempt threw.
orvessa::dbengine::Result OpenWithRetries(const std::function<orvessa::dbengine::Result()> &open,
                                          const std::string &path);

// The first max bytes of a text, as a fixed buffer of max + 1 bytes would hold it.
std::string Cut(const std::string &text, std::size_t max);

} // namespace pxdetail
