#pragma once
// The card rows a loading pass rewrote ("I", or gone) while their lines to the panel were still
// on their way. A pass keeps its rewrites at once, so that it handles its batch whatever the
// line does; until the panel has settled every line of a row, the row is also noted in a file
// beside the card table ("dc00042.unsent"). A server stopped before that (killed, or its queues
// dropped with the network) leaves the file behind, and the next start of the door or floor
// group turns those rows back to pending, so their cards are sent again.
#include "platform/filemodes/filemodes.h"
#include "tables/door_cards.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace orvessa {

class IOTransport;

class CardRowsInFlight {
public:
    // owner names the door or group in log lines.
    CardRowsInFlight(const pxDoorCard &table, std::string owner);
    ~CardRowsInFlight();
    CardRowsInFlight(const CardRowsInFlight &) = delete;
    CardRowsInFlight &operator=(const CardRowsInFlight &) = delete;

    // The rows an earlier run left noted go back to pending as they were before it rewrote
    // them, unless the table has changed them since; the file goes.
    void Restore(pxDoorCard &table);

    // Around the sending of one row's lines on `line` (null: no line, nothing noted). result is
    // what the row is rewritten with: its intervals as "I", or 0 when it goes.
    void BeginRow(IOTransport *line);
    void EndRow(const pxDoorCardRecord &row, std::int32_t result);

    // Brings the file up to date: the rows noted since, the rows whose lines are all settled
    // now; no file once nothing waits. Called before a pass's rewrites are kept.
    void Save();

    // Rows whose lines are not all settled yet.
    std::size_t waiting() const { return rows_.size(); }
    const std::string &path() const { return path_; }

private:
    struct Lines {
        int unsettled = 0;
    };
    struct Row {
        std::string flags, card;
        double intervals = 0;
        std::int32_t result = 0;
        std::shared_ptr<Lines> lines; // also held by the callbacks of its unsettled packets
        bool saved = false;
    };

    void append(const std::string &text, bool fresh);
    void failed(const char *what);

    std::string path_;
    std::string owner_;
    filemodes::Access access_;
    IOTransport *line_ = nullptr;
    std::uint32_t firstNumber_ = 0;
    std::vector<Row> rows_;
    std::string settledText_; // "-" lines of rows settled since the last save
    std::size_t dropped_ = 0; // rows whose packets were freed unsettled: they stay noted
    bool fileHasRows_ = false;
    bool failureLogged_ = false;
};

} // namespace orvessa
