/*
 * Keeps a small text journal of card rows whose packets a line has not settled yet, with a "+"
 * line for a row noted and a "-" line for a row done. BeginRow and EndRow bracket the sending of
 * one row and tie its packet numbers to a counter that the line's callbacks bring down. Save reads
 * those counters and appends to the journal, starts it again or removes it. Restore replays what
 * an earlier run left, and belongs before the first Save, which may truncate the file.
 */
#include "ioserver/points/card_rows_in_flight.h"

#include "ioserver/lines/transport.h"
#include "ioserver/publishing/notices.h"
#include "platform/filemodes/filemodes.h"
#include "platform/ini/ini.h"
#include "platform/paths/paths.h"

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <unistd.h>

namespace orvessa {

namespace {

constexpr const char *kExtension = ".unsent";

// A card number may hold any byte: the file's separators and line ends are written as "%XX".
std::string escaped(const std::string &text) {
    // A tab in a card would split its field and a newline its line. '%' is escaped too, so that
    // unescaped gets back the same bytes: "A", tab, "%" becomes "A%09%25".
    std::string out;
    for (const char c : text) {
        // Where char is signed, bytes from 0x80 up would be negative, pass the test below 0x20 and
        // be escaped too.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == '%' || byte == 0x7F) {
            char code[4];
            std::snprintf(code, sizeof code, "%%%02X", byte);
            out += code;
        } else {
            out += c;
        }
    }
    return out;
}

std::string unescaped(const std::string &text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A '%' with fewer than two characters after it is kept as it stands.
        if (text[i] == '%' && i + 2 < text.size()) {
            out += static_cast<char>(std::strtol(text.substr(i + 1, 2).c_str(), nullptr, 16));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

pxDoorCardRecord cardRow(const std::string &flags, const std::string &card, double intervals) {
    pxDoorCardRecord row;
    row.SetText("Flags", flags);
    row.SetText("Card", card);
    row.SetNumber("Intervals", intervals);
    return row;
}

struct Noted {
    std::string flags, card;
    double intervals = 0;
    std::int32_t result = 0;
    // Starts at 0 and rises with each "+" line, so the entry goes only when as many "-" lines have
    // followed.
    int times = 0; // a row worked again (its pass undone) is noted once more
};

// The rows the file notes as sent and not settled, by flags and card.
std::map<std::pair<std::string, std::string>, Noted> readNoted(const std::string &path) {
    std::map<std::pair<std::string, std::string>, Noted> noted;
    std::ifstream in(path, std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
        if (in.eof())
            break; // no line end: cut short by the stop, and its row's rewrite was never kept
        std::vector<std::string> fields;
        std::istringstream parts(line.substr(line.empty() ? 0 : 1));
        for (std::string field; std::getline(parts, field, '\t');)
            fields.push_back(field);
        if (line.starts_with('+') && fields.size() == 4) {
            // A repeated "+" for the same flags and card overwrites the values, so the latest
            // intervals and result win.
            Noted &row = noted[{fields[0], unescaped(fields[3])}];
            row.flags = fields[0];
            row.card = unescaped(fields[3]);
            row.intervals = std::strtod(fields[1].c_str(), nullptr);
            row.result = static_cast<std::int32_t>(std::strtol(fields[2].c_str(), nullptr, 10));
            ++row.times;
        } else if (line.starts_with('-') && fields.size() == 2) {
            // With "+", "+", "-" for one row, times goes 1, 2, 1 and the row stays noted; a second
            // "-" erases it.
            const auto row = noted.find({fields[0], unescaped(fields[1])});
            if (row != noted.end() && --row->second.times <= 0)
                noted.erase(row);
        }
    }
    return noted;
}

// Back to pending as the pass found it, unless the table has moved on since.
bool restoreRow(pxDoorCard &table, const Noted &row) {
    pxDoorCardRecord pending = cardRow(row.flags, row.card, row.intervals);
    // A nonzero result means the row was rewritten as "I" with that value, so that loaded row must
    // still be there to be turned back.
    if (row.result != 0) {
        pxDoorCardRecord loaded = cardRow("I", row.card, row.result);
        if (!table.Find(loaded))
            return false;
        // The search uses a copy, so pending keeps the noted intervals whatever Find does to its
        // record.
        pxDoorCardRecord again(pending);
        if (table.Find(again))
            return table.Delete(loaded); // pending already: its load writes the row anew
        return table.Replace(loaded, pending);
    }
    // The row had been removed. If the card has since got a row under one of these flags, that
    // newer row stands and nothing is inserted.
    for (const char *flags : {"A", "D", "F", "I"}) {
        pxDoorCardRecord other = cardRow(flags, row.card, 0);
        if (table.Find(other))
            return false;
    }
    return table.Insert(pending);
}

} // namespace

CardRowsInFlight::CardRowsInFlight(const pxDoorCard &table, std::string owner)
    : path_(paths::hostPath(table.FullPath())), owner_(std::move(owner)), access_(ini::siteAccess()) {
    // "dc00042.db" gives "dc00042.unsent" in the same directory.
    if (path_.ends_with(".db"))
        path_.resize(path_.size() - 3);
    path_ += kExtension;
}

CardRowsInFlight::~CardRowsInFlight() = default;

void CardRowsInFlight::Restore(pxDoorCard &table) {
    std::error_code error;
    if (!std::filesystem::exists(path_, error))
        return;
    int restored = 0;
    for (const auto &[key, row] : readNoted(path_))
        restored += restoreRow(table, row);
    if (restored > 0)
        ServerNotices::Log(owner_ + ": " + std::to_string(restored) +
                           " card rows whose lines the panel may not have had are pending again");
    // Removed only after the rows are back: a stop in between leaves the file for the next start.
    std::filesystem::remove(path_, error);
    if (error)
        failed("removed");
}

void CardRowsInFlight::BeginRow(IOTransport *line) {
    line_ = line;
    // The number the next packet will get, so this must run before the row's first line is sent.
    firstNumber_ = line ? line->nextNumber() : 0;
}

void CardRowsInFlight::EndRow(const pxDoorCardRecord &row, std::int32_t result) {
    IOTransport *line = line_;
    line_ = nullptr;
    if (!line)
        return;
    auto lines = std::make_shared<Lines>();
    const std::uint32_t next = line->nextNumber();
    // Walks the numbers from firstNumber_ up to, but not including, next. Numbering skips 0 when
    // it wraps: from 4294967294 to 2 it visits 4294967294, 4294967295 and 1.
    for (std::uint32_t number = firstNumber_; number != next; number = number == UINT32_MAX ? 1 : number + 1)
        if (line->WhenSettled(number, [lines] { --lines->unsettled; }))
            ++lines->unsettled;
    if (lines->unsettled > 0)
        rows_.push_back({row.Text("Flags"), row.Text("Card"), row.Number("Intervals"), result, std::move(lines)});
}

void CardRowsInFlight::Save() {
    if (rows_.empty() && settledText_.empty() && !fileHasRows_)
        return;
    bool earlierWaiting = false;
    for (auto row = rows_.begin(); row != rows_.end();) {
        const bool unsettled = row->lines->unsettled > 0;
        // A use count above 1 means a callback still holds the counter, so the row can still
        // settle.
        if (unsettled && row->lines.use_count() > 1) {
            earlierWaiting = earlierWaiting || row->saved;
            ++row;
            continue;
        }
        // dropped_ is never reset, so from then on Save only appends and the row's "+" line stays
        // for the next Restore.
        if (unsettled)
            dropped_ += row->saved; // freed unsettled: its lines may never have left
        else if (row->saved)
            settledText_ += "-" + row->flags + "\t" + escaped(row->card) + "\n";
        row = rows_.erase(row);
    }
    std::string added;
    for (Row &row : rows_) {
        if (row.saved)
            continue;
        char numbers[64];
        // Seventeen significant digits let strtod read back exactly the same double.
        std::snprintf(numbers, sizeof numbers, "\t%.17g\t%ld\t", row.intervals, static_cast<long>(row.result));
        added += "+" + row.flags + numbers + escaped(row.card) + "\n";
        row.saved = true;
    }
    if (!earlierWaiting && dropped_ == 0) {
        // Every row the file notes is settled: it starts again with this pass's rows, or goes.
        settledText_.clear();
        if (added.empty()) {
            std::error_code error;
            std::filesystem::remove(path_, error);
            fileHasRows_ = false;
            return;
        }
        append(added, true);
        return;
    }
    append(settledText_ + added, false);
    settledText_.clear();
}

void CardRowsInFlight::append(const std::string &text, bool fresh) {
    if (text.empty())
        return;
    const int fd = filemodes::openOrCreate(path_, O_WRONLY | O_APPEND | O_CLOEXEC | (fresh ? O_TRUNC : 0), access_);
    bool written = fd >= 0;
    // write may take only part of the text, so it goes on from where it stopped; a result of 0 or
    // less ends the loop as a failure.
    for (std::size_t done = 0; written && done < text.size();) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        written = n > 0;
        done += written ? static_cast<std::size_t>(n) : 0;
    }
    if (fd >= 0)
        ::close(fd);
    // Set even after a failure, as part of the text may be in the file; a later Save then doesn't
    // return early and can still remove it.
    fileHasRows_ = true;
    if (!written)
        failed("written");
}

void CardRowsInFlight::failed(const char *what) {
    // Logged once in the object's life, so a failure repeated at every pass doesn't flood the log.
    if (failureLogged_)
        return;
    failureLogged_ = true;
    ServerNotices::Log(owner_ + ": " + path_ + " cannot be " + what +
                       "; card rows rewritten before the panel had their lines may be lost if the server stops now");
}

} // namespace orvessa
