#pragma once
// The board version reader saltrin: it starts the board (a second time when the first start
// fails), reads its information record, stops it and shows the record in one message box. The
// program gives the texts; the report's lines are the record's fields.
#include "platform/board/board_record.h"

#include <string>

namespace orvessa::saltrin {

struct SaltrinTexts {
    std::string caption;   // of every box
    std::string retrying;  // shown alone when the first start fails
    std::string initError; // heads the report when the second start fails too
};

// The five lines of the report: the 16-bit fields unsigned, BoardRev as its letter and a two-digit
// number, the serial number as a signed 32-bit number.
std::string FormatRecord(const board::BoardInfoRecord &record);

// The whole program; its exit code (0, whatever the board did).
int RunSaltrin(const SaltrinTexts &texts);

} // namespace orvessa::saltrin
