#pragma once
// The commands a configuration program sent to the I/O server's mailslot, read back as
// "verb path": the text "[verb(path`priority`...)]" as the command sender writes it.
#include "platform/ipc/mailslot.h"

#include <string>
#include <vector>

namespace orvessa::test {

inline std::string verbAndPath(const std::string &text) {
    const auto open = text.find('(');
    if (text.size() < 2 || open == std::string::npos)
        return text;
    return text.substr(1, open - 1) + " " + text.substr(open + 1, text.find('`') - open - 1);
}

// Every command waiting in the slot, in the order sent.
inline std::vector<std::string> commandsIn(ipc::MailslotReader &slot) {
    std::vector<std::string> out;
    while (auto message = slot.readMessage())
        out.push_back(verbAndPath(message->constData()));
    return out;
}

} // namespace orvessa::test
