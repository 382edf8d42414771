#pragma once
// How the doors of an APM sit on its points: a door's number (1 or 2) fixes its reader
// (point Address 20 or 21), strike output, door-contact input and exit input; an APM has one
// or two doors; a door is free while none of those points is defined. Also the next free hash
// number of a new door or point group (DatabasePoints), and the selection of a stored text in
// a list. The door editor and list use these; the point lists and editors share them.
#include <set>
#include <string>
#include <vector>

class pxAPMRecord;
class pxClass;

namespace orvessa {

namespace ui {
class ComboBox;
}

inline constexpr int kFirstReaderAddress = 20; // door n has reader address n + 19
inline constexpr int kInputBase = 100, kOutputBase = 300;

// The strike output, door-contact input and exit input numbers of a door.
struct DoorPointNumbers {
    int strike = 0, contact = 0, exit = 0;
};

// An APM as the door rules see it: its address, door count and whether its doors have exits.
struct ApmDoorFacts {
    bool found = false;
    std::string type;
    std::string address = "0";
    int doorCount = 1;
    bool egress = false;
};

// The "apm" row of that APM and the Egress of its model row. A missing row gives a one-door
// APM at address "0" without egress.
ApmDoorFacts ReadApmDoorFacts(const std::string &network, const std::string &apm);
// The Egress of the APM's model row ("apm4410" ... "apm4420k" by its Type).
bool ModelHasEgress(const pxAPMRecord &apm);

// Door 1 or 2 on an APM of that many doors; any other number gives zeros.
DoorPointNumbers DoorPointsFor(int door, int doorCount);
// The reader address the form shows: the APM's address for door 1, one more for door 2.
std::string ReaderAddressText(const std::string &apmAddress, int door);
// "20" gives 1, "21" 2; anything else its decimal value.
int DoorNumberOfAddress(const std::string &address);

// Which doors the point addresses of an APM take (door 1 and door 2).
struct TakenDoors {
    bool door1 = false, door2 = false;
};
TakenDoors DoorsTakenBy(const std::vector<int> &pointAddresses, const ApmDoorFacts &apm);
// The point addresses of the APM's rows of table "point".
std::vector<int> ApmPointAddresses(const std::string &network, const std::string &apm);
// The free door numbers, from the door count down to 1.
std::vector<int> FreeDoorNumbers(const TakenDoors &taken, int doorCount);
bool HasFreeDoor(const TakenDoors &taken, int doorCount);

// Selects the first entry, in list order, that begins with the text, letter case ignored; an
// empty text selects nothing. False (the selection kept) when nothing matches.
bool SelectStoredText(ui::ComboBox &list, const std::string &text);

// The point forms' name lists: field 0 of every row of the table, in the table's order; a
// script list also gets the entry "<none>".
void FillTableNames(ui::ComboBox &list, pxClass &table);
void FillScriptNames(ui::ComboBox &list, pxClass &scripts);
inline constexpr const char *kNoScript = "<none>";

// The next free hash number of a new door (kind 1) or point group (5, 7, 6, 8): unique across
// the Hash Numbers of tables "point" and "ptgptype", in the kind's range of 10000 numbers.
class DatabasePoints {
public:
    static constexpr int kRangeSize = 10000, kStep = 100;
    // The range of the kind holds no free number reachable from the seed.
    static constexpr long kRangeFull = -1;

    DatabasePoints();
    ~DatabasePoints();

    // 0 for a kind without a range (the caller stores an empty Hash Number); kRangeFull when
    // the search reaches the end of the kind's range, since a number past it would collide with
    // the next kind's range or not fit the field.
    long NextHashNumber(int kind, long seed);
    // The base of the kind's range; false for a kind without one.
    static bool RangeBase(int kind, long &base);

private:
    std::set<long> TakenNumbers();
};

} // namespace orvessa
