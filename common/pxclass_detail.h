#pragma once
// Helpers shared by the table layer's source files.
#include "common/pxrecord.h"
#include "platform/dbengine/dbengine.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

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

// A refusal the table layer decides itself (no engine call failed) as the program's last
// database error, which an editor shows.
void NoteLastDbError(orvessa::dbengine::Result result);

// Asks before a row without any text is written; false when the operator says No.
bool ConfirmNotBlank(const pxRecord &record);

// A row with buffers of its own, shaped like another row: somewhere to read a row to
// compare it with the caller's.
class pxScratchRecord : public pxRecord {
public:
    explicit pxScratchRecord(const pxRecord &shape) : pxRecord(shape), storage_(std::max(numrecs, 0)) {
        for (int i = 0; i < numrecs; ++i) {
            storage_[i].assign((shape.SizeOf(i) + sizeof(double) - 1) / sizeof(double) + 1, 0.0);
            SetField(i, storage_[i].data(), shape.SizeOf(i), shape.TypeOf(i));
        }
    }

private:
    std::vector<std::vector<double>> storage_; // doubles: every field type is aligned
};

} // namespace pxdetail
