#pragma once
// EvTrigger: one event text decoded and completed from the configuration tables: the state
// text the operator reads, the ancillary text with its label, the point label with " entry"
// or " exit" for card readers, the cardholder and badge picture, and "<Card Tracking>" for
// tracked cards. Also rebuilt from a stored alert row, whose ancillary text is labelled
// already.
#include "common/pxtables/pxtables.h"
#include "common/timedate.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

namespace orvessa::client {

// The "point" rows of the stored alerts a reload rebuilds next, read ahead in one pass of
// the reload's open table; a point not read ahead is looked up on its own there.
class EvPointRows {
public:
    explicit EvPointRows(pxPoint &table) : table_(table) {}
    // The rows of these alerts' points, in place of those read ahead before.
    void ReadAhead(const std::vector<const pxAlertRecord *> &alerts);
    // The row row's key names, as pxPoint::Find finds it.
    bool Find(pxPointRecord &row);

private:
    using Key = std::tuple<std::string, std::string, std::string>;
    static Key KeyOf(const pxPointRecord &row);
    pxPoint &table_;
    std::map<Key, std::optional<pxPointRecord>> ahead_;
};

// Point kinds of an event.
enum EvPointKind : std::int32_t { EvDoor = 0, EvInputPoint = 1, EvOutputPoint = 2 };

// The texts of a stored alert row an event is rebuilt from.
struct EvStoredTexts {
    std::string response, network, apm, point, state, card, time, ancillary;
};

class EvTrigger {
public:
    static constexpr std::int32_t ExitReaderBit = 0x400;
    static constexpr std::size_t PathPartLength = 31;
    static constexpr std::size_t StateTextLength = 29;
    static constexpr const char *CardTracking = "<Card Tracking>";
    static constexpr const char *NoPicture = "<none>";

    // Decodes a received event text: response, object path, state code, time, point kind,
    // card number, ancillary text, one a line; missing lines read empty (0).
    explicit EvTrigger(std::string_view text);
    // Rebuilds the trigger of a stored alert row; points, when given, are the point rows of a
    // reload (table "point" kept open for it), else the table is opened here.
    explicit EvTrigger(const EvStoredTexts &stored, EvPointRows *points = nullptr);

    bool IsEntry() const { return (stateCode & ExitReaderBit) == 0; }
    // The code that selects the state: the exit reader's bit cleared.
    std::int32_t StateCode() const { return stateCode & 0xBFF; }
    // The graphic for the event's state (the point's own, else the response's); false when
    // there is none (empty or "<none>").
    bool GetGraphicName(std::string &name) const;

    std::string network, apm, point;
    std::string pointLabel;
    std::int32_t stateCode = 0;
    std::int32_t pointKind = EvDoor;
    std::string cardNumber;
    std::string ancillaryText;
    timedate triggerTime{0};
    bool cardEvent = false;
    std::string cardholder;
    std::string picture = NoPicture;
    std::string responseName; // empty once the event found no such response
    std::string stateText;

private:
    enum class Mode { Received, Stored };
    void BuildStateText(Mode mode, EvPointRows *points = nullptr);
    std::string PointStateText(std::int32_t code) const;
    bool InputPointNumber(std::string &number, EvPointRows *points) const;
    void LookupCardholder();
};

// The next line of a text: up to a carriage return or the end; past the last line, empty.
std::string_view NextLine(std::string_view &rest);

} // namespace orvessa::client
