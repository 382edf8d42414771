// The suite's one reference of the panel protocol: every download line form, for each model
// that sends it, as the simulated panel of that model takes it off the line (and, where a
// model must not send it, that nothing goes); stored texts sent exactly as stored; and the
// first characters of the event lines each model reads or refuses (267). APM at 7 (and 8 for
// the second door), network "Site Code" "12".
#include "tests/ioserver/panels/apm_fixture.h"
#include "ioserver/panels/apm4420k.h"
#include "ioserver/networks/network.h"

#include <set>

namespace orvessa::test {
namespace {

namespace events = panelsim::events;

// The order is used nowhere, since kAll turns the names into a set. A model added here also has to
// go into the values of INSTANTIATE_TEST_SUITE_P at the end, or no test runs for it.
const char *const kModels[] = {"4410", "4420", "4420e", "4420p", "4420k"};
using Models = std::set<std::string>;
const Models kAll(std::begin(kModels), std::end(kModels));
const Models k4420On{"4420", "4420e", "4420p", "4420k"};
const Models k4420eOn{"4420e", "4420p", "4420k"};
const Models kPK{"4420p", "4420k"};
// These models take an output as a single digit ("O 07-2N"), while those in kPK take three ("O
// 07-N;005"). The same set also refuses event lines that start with "O".
const Models kToThe4420e{"4410", "4420", "4420e"};

// Stored texts with blanks, "%" and separators: they go exactly as stored.
const std::string kCardFormat = "26 BIT%s";
// The "%d" is a trap: if the stored text were ever used as a format instead of an argument, the
// line would come out changed and the comparison would fail.
const std::string kSiteCodes = "34, 56%d";
const std::string kPassword = "p %s1";
// This one comes from the ini text, as KPIndex, and not from a model row.
const std::string kKeypadIndex = "1%s2";

// One model row for every model table: each takes the fields it has.
const std::map<std::string, std::string> kModelRow = {
    {"Egress", "Y"},
    {"Exit Keypad", "Y"},
    {"Event Buffer Size", "400"},
    {"Card Format", kCardFormat},
    {"Keypad Only", "16"},
    {"Max Occupancy", "40"},
    {"Max Occupancy Output", "2"},
    {"Disable Entry Head", "Y"},
    {"Current Occupancy", "3"},
    {"Site Codes", kSiteCodes},
    {"Egress Message", "Y"},
    {"Input Modules", "1"},
    {"Output Modules", "2"},
    {"Has Battery", "Y"},
    {"Supervised", "1"},
    {"Keypad Enabled", "Y"},
    {"Panic On Time", "5"},
    {"Panic Timeout", "30"},
    {"Output Messages", "Y"},
    {"Keypad Time Schedule", "Office"},
    {"Passback Forgiveness", "12"},
    {"Open Door On Egress", "Y"},
    {"Custom Wiegand", "A,1 %s;B:2;C"},
    {"Timed Antipassback", "015"},
    {"Limited Use Enabled", "Y"},
    {"Sentinel Message", "Y"},
};

// Fills the fields the table's layout knows and passes over the others without a word. That lets
// one map serve every model, but a misspelt field name shows up only as a wrong download line
// later.
template <class Table, class Row> void setFields(const std::map<std::string, std::string> &fields, bool insert) {
    Row row;
    // Name and Network are set before either path. For a change they are all the row holds when it
    // is handed to Modify, and the new values come through apply.
    row.SetText("Name", ApmRig::kApm);
    row.SetText("Network", "North");
    // Takes the base record type so that the same code fills the new row directly or serves as the
    // callback of Modify. The returned true is for Modify; the insert path ignores it.
    const auto apply = [&](pxRecord &target) {
        // The position of a name in the layout is the field number pxSetText takes, so the search
        // is by name and the write by index.
        const auto &layout = Row::Layout.fields;
        for (const auto &[field, value] : fields)
            for (std::size_t i = 0; i < layout.size(); ++i)
                if (field == layout[i].name)
                    pxSetText(target, static_cast<int>(i), value);
        return true;
    };
    if (insert) {
        apply(row);
        // A failed ASSERT leaves only this function. The failure is recorded, and the caller,
        // often the rig's constructor, carries on.
        ASSERT_TRUE(Table().Insert(row));
    } else {
        ASSERT_TRUE(Table().Modify(row, apply));
    }
}

// Inserts or changes the model row of the type, with the fields its table has.
void modelRow(const std::string &type, const std::map<std::string, std::string> &fields, bool insert) {
    // The row types differ per model, so the choice has to be made by name here. Any name that
    // matches none of the first four ends up in the 4420k's table.
    if (type == "4410")
        setFields<pxAPM4410, pxAPM4410Record>(fields, insert);
    else if (type == "4420")
        setFields<pxAPM4420, pxAPM4420Record>(fields, insert);
    else if (type == "4420e")
        setFields<pxAPM4420e, pxAPM4420eRecord>(fields, insert);
    else if (type == "4420p")
        setFields<pxAPM4420p, pxAPM4420pRecord>(fields, insert);
    else
        setFields<pxAPM4420k, pxAPM4420kRecord>(fields, insert);
}

// An APM rig with just enough stored data to give every line form something to send. The
// constructor only writes the rows; the test calls start() afterwards, so the server comes up with
// the data already in place.
struct GoldenRig : ApmRig {
    GoldenRig(const std::string &model, bool dual)
        : ApmRig({.type = model,
                  .address = 7,
                  .dualDoor = dual,
                  .antiPassback = "Y",
                  .siteCode = "12",
                  .moreIni = "[Database Prefs]\nKPIndex=" + kKeypadIndex + "\n",
                  .password = kPassword}),
          type(model) {
        modelRow(type, kModelRow, true);
        if (kPK.count(type)) // their keypad digits come from an "apm4420e" row
            modelRow("4420e", {{"Keypad Only", "16"}}, true);
        // The five Y's become the days in "Z 07-A;08:00-17:00,1,2,3,4,5", and the last two ranges
        // become the H1 and H2 lines of the 4420e and later models. "Office" is what the siren and
        // the keypad name as their schedule; zone A of door 1 holds "Weekday", so their lines end
        // in A.
        addInterval("Weekday", "Office", "08:00", "17:00", "YYYYYNN", "09:00-12:00", "00:00-00:00");
        addZone("1", "A", "Weekday");
        // The two cards are opposites. 1234 has dates and no override, so it goes without a P and,
        // on the 4420k, with "L:01/01/99-12/31/99". 5678 has the override and no dates, so it goes
        // as "P5678" and without an L part.
        addDatedCard("1234", "N", "01/01/99", "12/31/99");
        addDatedCard("5678", "Y", "", "");
        pxHolidayRecord holiday;
        holiday.SetText("Name", "A Christmas");
        holiday.SetText("Start Time", "00:00");
        holiday.SetText("Start Date", "12/25");
        holiday.SetText("Stop Time", "23:59");
        holiday.SetText("Stop Date", "12/25");
        // On list 1 and not on list 2, so the one holiday takes entry 0 of list 1 ("H 07-10;...")
        // and the other 19 entries stay free to be cleared.
        holiday.SetText("List 1", "Y");
        holiday.SetText("List 2", "N");
        EXPECT_TRUE(pxHoliday().Insert(holiday));
        // Point 305 is output 5 of the panel: "O 07-T;005:A" on the 4420p and 4420k, slot 14 on
        // the 4420e.
        addApmPoint("Siren", "305", "Output");
        EXPECT_TRUE(ChangePointField("Siren", kApm, "North", "Time Schedule", "Office"));
    }
    void addZone(const std::string &door, const std::string &zone, const std::string &interval) {
        pxAPMZoneRecord row;
        row.SetText("Name", kApm);
        row.SetText("Network", "North");
        row.SetText("Door", door);
        row.SetText("Zone", zone);
        row.SetText("Interval", interval);
        row.SetText("Count", "1");
        row.SetText("Modified", "N");
        EXPECT_TRUE(pxAPMZone().Insert(row));
    }
    // Empty start and end texts make a card without dates.
    void addDatedCard(const std::string &number, const std::string &overrides, const std::string &start,
                      const std::string &end) {
        pxCardRecord row;
        row.SetText("Number", number);
        row.SetText("Override AntiPassback", overrides);
        row.SetText("Start Date", start);
        row.SetText("End Date", end);
        EXPECT_TRUE(pxCard().Insert(row));
    }
    // The casts are to references, so an action run on a model without that class throws
    // std::bad_cast. The models of a golden line must therefore fit the accessor its action uses;
    // later models pass as earlier ones, as when m4420e() is called on a 4420k.
    IOApm4420 &m4420() { return dynamic_cast<IOApm4420 &>(apm()); }
    IOApm4420e &m4420e() { return dynamic_cast<IOApm4420e &>(apm()); }
    IOApm4420p &m4420p() { return dynamic_cast<IOApm4420p &>(apm()); }
    IOApm4420k &m4420k() { return dynamic_cast<IOApm4420k &>(apm()); }
    // Idle means nothing waiting to be sent and nothing sent that still lacks its answer. Returns
    // false if that is not reached within the limit.
    bool settle() {
        return runUntil([&] { return net->WaitingPackets() == 0 && net->OutstandingPackets() == 0; }, 60);
    }

    // Kept because the actions get nothing but the rig, and modelRow needs the type to find the
    // right table.
    std::string type;
};

using Action = std::function<void(GoldenRig &)>;

// One row of the golden table. A row runs when its models include the one under test and its dual
// matches the rig; the form only labels failures, so several rows may share it.
struct GoldenLine {
    const char *form; // the line form the lines are of
    Models models;
    Action action;
    // Compared whole and in the order the panel took them. An empty list demands that the action
    // sends nothing.
    std::vector<std::string> lines;
    // A row runs on the one-door rig or on the two-door rig, never on both.
    bool dual = false;
    const char *only = nullptr; // only the lines starting with this are compared
};

// Sunday 6 March 2005, 14:05.
timedate::Seconds sundayAfternoon() { return timedate(14, 5, 2, 6, 2005).GetSeconds(); }

// For example, to "07", list 1 and entry 0 give "H 07-10;" and then the times. The list and the
// entry are one digit each, with nothing between them.
std::string holiday(const std::string &to, int list, int entry, const std::string &times) {
    return "H " + to + "-" + std::to_string(list) + std::to_string(entry) + ";" + times;
}

// The holiday with, when asked, the clears of every other entry, the last line built first.
std::vector<std::string> holidayLines(const std::string &to, bool clears) {
    std::vector<std::string> lines;
    const std::string cleared = "00:00,00/00-00:00,00/00";
    // Without clears the loop body never runs. With them it gives 29 down to 20, then 19 down to
    // 11, and stops short of 10, because that entry is the holiday itself and is added last: 20
    // lines in all.
    for (int list = 2; clears && list >= 1; --list)
        for (int entry = 9; entry >= (list == 1 ? 1 : 0); --entry)
            lines.push_back(holiday(to, list, entry, cleared));
    lines.push_back(holiday(to, 1, 0, "00:00,12/25-23:59,12/25"));
    return lines;
}

// The 4420e's slot lines: the siren's slot 14 with zone A, the clears of slots 1-13 built
// after it and queued before it.
std::vector<std::string> slotLines() {
    std::vector<std::string> lines;
    // Gives "Q 07-13;" down to "Q 07-01;", each with nothing after the semicolon, which is the
    // clearing form.
    for (int slot = 13; slot >= 1; --slot)
        lines.push_back(PanelLine("Q 07-%02d;", slot));
    lines.push_back("Q 07-14;A");
    return lines;
}

// Puts the stored flag back to "N" before initializing again. The rows that use this set `only` to
// "C 07-B", so other lines sent along with it are not compared.
void initialize(GoldenRig &r) {
    r.setApmField("Initialized", "N");
    r.apm().Initialize();
}

// The rows run in this order on one rig, so an action that changes stored data must put it back
// before it ends, or the rows after it would see the change.
std::vector<GoldenLine> goldenLines() {
    const auto options = [](GoldenRig &r) { r.apm().SendOptions(); };
    const auto time = [](GoldenRig &r) {
        // The month in sundayAfternoon() counts from 0, so its 2 goes out as 03, and Sunday goes
        // out as day 7: "D 07-03/06;7". The year is cut to two digits, "Y 07-05".
        r.apm().SendTime(sundayAfternoon());
        r.apm().SendDate(sundayAfternoon());
        r.apm().SendYear(sundayAfternoon());
    };
    // Sends three times: with the entry head disabled (the X in "L 07-2X,40,3"), with it enabled
    // (no X), and with anti-passback off. The 4420 still sends the third time; the 4420e and later
    // do not, so their row expects two lines.
    const auto occupancy = [](GoldenRig &r) {
        r.m4420().SendOccupancy();
        modelRow(r.type, {{"Disable Entry Head", "N"}}, false);
        r.m4420().SendOccupancy();
        r.setApmField("Anti Passback", "N");
        r.m4420().SendOccupancy();
        r.setApmField("Anti Passback", "Y");
        modelRow(r.type, {{"Disable Entry Head", "Y"}}, false);
    };
    // Point numbers become panel numbers: output 305 is 5 and door 20 is output 1. Input 103 goes
    // as 02 on the 4420e but as 003 on the 4420p and 4420k, so the two expected rows differ in
    // more than their layout.
    const auto queries = [](GoldenRig &r) {
        r.apm().QueryOutput(305);
        r.apm().QueryDoor(20);
        r.apm().QueryInput(103);
    };
    // The second send has the keypad off and "Supervised" at 2. The keypad line changes from N to
    // F, its "K 07-T" line drops out, and the S and U of the two "I 07-V" lines change places.
    const auto modules = [](GoldenRig &r) {
        r.m4420p().SendModules();
        modelRow(r.type, {{"Keypad Enabled", "N"}, {"Supervised", "2"}}, false);
        r.m4420p().SendModules();
        modelRow(r.type, {{"Keypad Enabled", "Y"}, {"Supervised", "1"}}, false);
    };
    // Forgets the event numbers first, so that no earlier row decides the answer. Without a reply
    // it reports event 5 as the first one seen, and the server asks for 1 to 4; with a reply it
    // hands over the panel's answer to the buffer query.
    const auto replay = [](const char *reply) {
        return [reply](GoldenRig &r) {
            r.m4420p().ResetEventNumbers();
            if (reply)
                r.m4420p().BufferQueryReply(reply, PACKET_NO_MARKER);
            else
                r.m4420p().TrackEventNumber(5);
        };
    };
    // Six lines from the first send and five from the second, which has no "K 07-T".
    const std::vector<std::string> modulesLines = {"M 07-I;2:2,3:1", "A 07-P;05,30", "K 07-E;N",   "K 07-T;A",
                                                   "I 07-V;1:S",     "I 07-V;2:U",   "M 07-I;2:2,3:1",
                                                   "A 07-P;05,30",   "K 07-E;F",     "I 07-V;1:U", "I 07-V;2:S"};
    // Doors 20 and 21 are the first and second door and go to addresses 07 and 08. The "C 07-B"
    // and "C 07-O" rows of a model carry the same options; the first only puts the site code 12 in
    // front of them.
    return {
        {"Y %02d", kAll, [](GoldenRig &r) { r.apm().Poll(); }, {"Y 07"}},
        {"Y %02d", kAll, [](GoldenRig &r) { r.apm().Poll(); }, {"Y 07", "Y 08"}, true},
        {"C %02d-B,%s%s", {"4410"}, initialize, {"C 07-B,12,1,3"}, false, "C 07-B"},
        {"C %02d-B,%s%s", {"4420"}, initialize, {"C 07-B,12,1,3,7:2,9"}, false, "C 07-B"},
        {"C %02d-B,%s%s", {"4420e"}, initialize, {"C 07-B,12,1,3,7:2,9,A,B"}, false, "C 07-B"},
        {"C %02d-B,%s%s", {"4420p"}, initialize, {"C 07-B,12,1,3:12,7:2,9,A,B,C:N,D"}, false, "C 07-B"},
        {"C %02d-B,%s%s", {"4420k"}, initialize, {"C 07-B,12,1:N,3:12,7:2,9,A,B,C:N,D,E,F,H"}, false, "C 07-B"},
        {"C %02d-O%s", {"4410"}, options, {"C 07-O,1,3"}},
        {"C %02d-O%s", {"4420"}, options, {"C 07-O,1,3,7:2,9"}},
        {"C %02d-O%s", {"4420e"}, options, {"C 07-O,1,3,7:2,9,A,B"}},
        {"C %02d-O%s", {"4420p"}, options, {"C 07-O,1,3:12,7:2,9,A,B,C:N,D"}},
        {"C %02d-O%s", {"4420k"}, options, {"C 07-O,1:N,3:12,7:2,9,A,B,C:N,D,E,F,H"}},
        {"S %02d-%03d", kAll, [](GoldenRig &r) { r.apm().SendStatusNumber(7); }, {"S 07-007"}},
        {"S %02d-%s,%s", k4420eOn, [](GoldenRig &r) { r.m4420e().SendSiteCodes(); }, {"S 07-12," + kSiteCodes}},
        {"T %02d-%02d:%02d, D %02d-%02d/%02d;%1d, Y %02d-%02d", kAll, time, {"T 07-14:05", "D 07-03/06;7", "Y 07-05"}},
        {"Z %02d-%1c;%s-%s,%s", {"4410", "4420"}, [](GoldenRig &r) { r.apm().SendZone(20, 'A', "Weekday", false); },
         {"Z 07-A;08:00-17:00,1,2,3,4,5"}},
        {"Z %02d-%1c;%s-%s,%s (door 20 only)", {"4410", "4420"},
         [](GoldenRig &r) { r.apm().SendZone(21, 'A', "Weekday", false); }, {}, true},
        {"Z %02d-%1c;%s-%s,H1 and ,H2", k4420eOn, [](GoldenRig &r) { r.apm().SendZone(20, 'A', "Weekday", false); },
         {"Z 07-A;08:00-17:00,1,2,3,4,5", "Z 07-A;09:00-12:00,H1", "Z 07-A;00:00-00:00,H2"}},
        {"Z %02d-%1c;%s-%s,H1 and ,H2 (door 21)", k4420eOn,
         [](GoldenRig &r) { r.apm().SendZone(21, 'A', "Weekday", true); },
         {"Z 08-A;08:00-17:00,1,2,3,4,5", "Z 08-A;09:00-12:00,H1"}, true},
        {"Z %02d-%1c;00:00-00:00,", {"4410", "4420"}, [](GoldenRig &r) { r.apm().ClearZone(20, 'B'); },
         {"Z 07-B;00:00-00:00,"}},
        {"Z %02d-%1c;00:00-00:00, (H1, H2)", k4420eOn, [](GoldenRig &r) { r.apm().ClearZone(20, 'B'); },
         {"Z 07-B;00:00-00:00,", "Z 07-B;00:00-00:00,H1", "Z 07-B;00:00-00:00,H2"}},
        {"U %02d-%s;%c", {"4410"}, [](GoldenRig &r) { r.apm().DownloadCard(20, "5678", 'A'); }, {"U 07-5678;A"}},
        {"U %02d-%s%s;%c", k4420On,
         [](GoldenRig &r) {
             // The override of card 5678 adds the P and card 1234 has none, so both outcomes are
             // covered. With two doors the P is left out even for 5678, as the next row expects.
             r.apm().DownloadCard(20, "5678", 'A');
             r.apm().DownloadCard(20, "1234", 'B');
         },
         {"U 07-P5678;A", "U 07-1234;B"}},
        {"U %02d-%s%s;%c (two doors: no P)", k4420On, [](GoldenRig &r) { r.apm().DownloadCard(21, "5678", 'A'); },
         {"U 08-5678;A"}, true},
        {"U %02d-%s%s:%s", k4420eOn, [](GoldenRig &r) { r.apm().SendCardIntervals(20, "5678", "AB"); },
         {"U 07-P5678:AB"}},
        {"U %02d-%s%s:%s (a dated card)", {"4420e", "4420p"},
         [](GoldenRig &r) { r.apm().SendCardIntervals(20, "1234", "AB"); }, {"U 07-1234:AB"}},
        {"U %02d-%s%s:%s;L:%s-%s", {"4420k"}, [](GoldenRig &r) { r.apm().SendCardIntervals(20, "1234", "AB"); },
         {"U 07-1234:AB;L:01/01/99-12/31/99"}},
        {"U %02d-%s;", kAll, [](GoldenRig &r) { r.apm().RemoveCard(20, "1234"); }, {"U 07-1234;"}},
        {"U %02d-%s; (door 21)", kAll, [](GoldenRig &r) { r.apm().RemoveCard(21, "1234"); }, {"U 08-1234;"}, true},
        {"O %02d-%01dP%01d", kToThe4420e, [](GoldenRig &r) { r.apm().PulseOutput(302, 3); }, {"O 07-2P3"}},
        {"O %02d-%01d%c", kToThe4420e,
         [](GoldenRig &r) {
             // Output 302 goes as the single digit 2, with N for on and F for off.
             r.apm().SetOutput(302, true);
             r.apm().SetOutput(302, false);
         },
         {"O 07-2N", "O 07-2F"}},
        {"O %02d-P;%01d:%03d", kPK, [](GoldenRig &r) { r.apm().PulseOutput(305, 30); }, {"O 07-P;5:030"}},
        {"O %02d-N;%03d, O %02d-F;%03d", kPK,
         [](GoldenRig &r) {
             r.apm().SetOutput(305, true);
             r.apm().SetOutput(305, false);
         },
         {"O 07-N;005", "O 07-F;005"}},
        {"N %02d-%c", k4420eOn,
         [](GoldenRig &r) {
             r.apm().SetReaderLock(20, true);
             r.apm().SetReaderLock(20, false);
         },
         {"N 07-N", "N 07-F"}},
        {"N %02d-%c (not sent)", {"4410", "4420"}, [](GoldenRig &r) { r.apm().SetReaderLock(20, true); }, {}},
        {"N %02d-%c (door 21)", k4420eOn, [](GoldenRig &r) { r.apm().SetReaderLock(21, true); }, {"N 08-N"}, true},
        {"O %02d-%01dQ, I %02d-%02dQ", {"4420e"}, queries, {"O 07-5Q", "O 07-1Q", "I 07-02Q"}},
        {"O %02d-Q;%03d:S, I %02d-Q;%03d:S", kPK, queries, {"O 07-Q;005:S", "O 07-Q;001:S", "I 07-Q;003:S"}},
        {"R %02d-%s", kAll, [](GoldenRig &r) { r.apm().SendRaw("A;B:C,%s"); }, {"R 07-A;B:C,%s"}},
        {"F %02d-%s", k4420On, [](GoldenRig &r) { r.m4420().SendCardFormat(); }, {"F 07-" + kCardFormat}},
        {"L %02d-%s%s,%s,%s", {"4420"}, occupancy, {"L 07-2X,40,3", "L 07-2,40,3", "L 07-2,40,3"}},
        {"L %02d-%sX,%s,%s, L %02d-%s,%s,%s", k4420eOn, occupancy, {"L 07-2X,40,3", "L 07-2,40,3"}},
        {"L (two doors: none)", k4420On, occupancy, {}, true},
        {"K %02d-%d", k4420On, [](GoldenRig &r) { r.m4420().SendKeypad(); }, {"K 07-16"}},
        {"Q %02d-%02d;%s, Q %02d-%02d;", {"4420e"}, [](GoldenRig &r) { r.m4420e().SendPointSchedules(); },
         slotLines()},
        {"I %02d-T;%03d:%s, O %02d-T;%03d:%s", kPK, [](GoldenRig &r) { r.m4420e().SendPointSchedules(); },
         {"O 07-T;005:A"}},
        {"H %02d-%01d%01d;%s,%s-%s,%s", k4420eOn, [](GoldenRig &r) { r.m4420e().SendHolidays(true, false); },
         holidayLines("07", false)},
        {"H 00-%01d%01d;%s,%s-%s,%s", k4420eOn, [](GoldenRig &r) { r.m4420e().SendHolidays(true, true); },
         holidayLines("00", false)},
        {"H %02d-%01d%01d;00:00,00/00-00:00,00/00", k4420eOn,
         [](GoldenRig &r) { r.m4420e().SendHolidays(false, false); }, holidayLines("07", true)},
        {"H 00-%01d%01d;00:00,00/00-00:00,00/00", k4420eOn,
         [](GoldenRig &r) { r.m4420e().SendHolidays(false, true); }, holidayLines("00", true)},
        {"I %02d-X;%03d, I %02d-C;%03d", kPK,
         [](GoldenRig &r) {
             // Input 105 goes as 005; X shunts it and C takes the shunt off.
             r.apm().ShuntInput(105);
             r.apm().UnshuntInput(105);
         },
         {"I 07-X;005", "I 07-C;005"}},
        {"M, A ...-P, K ...-E, K ...-T, I ...-V", {"4420p"}, modules, modulesLines},
        {"M, A ...-P;%s,%s, K ...-E, K ...-T, I ...-V", {"4420k"},
         [=](GoldenRig &r) {
             // Runs the shared steps, then sends once more with a three-digit timeout, which has
             // to arrive whole as "A 07-P;05,120". This action is called after goldenLines() has
             // returned, so it captures by copy.
             modules(r);
             modelRow(r.type, {{"Panic Timeout", "120"}}, false);
             r.m4420p().SendModules();
             modelRow(r.type, {{"Panic Timeout", "30"}}, false);
         },
         [&] {
             // Called on the spot while modulesLines still exists, so capturing by reference is
             // enough. The result is the 11 shared lines and 6 more for the third send.
             std::vector<std::string> lines = modulesLines;
             for (const char *line : {"M 07-I;2:2,3:1", "A 07-P;05,120", "K 07-E;N", "K 07-T;A", "I 07-V;1:S",
                                      "I 07-V;2:U"})
                 lines.push_back(line);
             return lines;
         }()},
        {"A %02d-A;%02d,%02d", kPK, [](GoldenRig &r) { r.m4420p().SendDoorTimes("5", "10", nullptr, nullptr); },
         {"A 07-A;05,10"}},
        {"A %02d-A;%02d,%02d (door 21)", kPK,
         [](GoldenRig &r) { r.m4420p().SendDoorTimes(nullptr, nullptr, "3", "8"); }, {"A 08-A;03,08"}, true},
        {"A %02d-S;%s, A %02d-L;1, A %02d-L;0", kPK,
         [](GoldenRig &r) {
             // The "%d" in the door text has to arrive untouched. The last argument is the door
             // counted from 0, so these lines go to 07.
             r.m4420p().SendDoorText("FRONT %d", 0);
             r.m4420p().SendDoorLocked("Y", 0);
             r.m4420p().SendDoorLocked("N", 0);
         },
         {"A 07-S;FRONT %d", "A 07-L;1", "A 07-L;0"}},
        {"K %02d-I;%s", kPK, [](GoldenRig &r) { r.m4420p().SendKeypadIndex(); }, {"K 07-I;" + kKeypadIndex}},
        {"G %02d-S:%s,%s, G %02d-S:", kPK,
         [](GoldenRig &r) {
             // With a password set, the line carries it twice, separated by a comma; with an empty
             // one nothing follows "S:".
             r.m4420p().SendNetworkPassword();
             ChangeNetworkField("North", "Password", "");
             r.m4420p().SendNetworkPassword();
             // Needed by the next row, whose login line must carry this password.
             ChangeNetworkField("North", "Password", kPassword);
         },
         {"G 07-S:" + kPassword + "," + kPassword, "G 07-S:"}},
        {"G %02d-L:%s", kAll, [](GoldenRig &r) { r.apm().NetworkLogin(); }, {"G 07-L:" + kPassword}},
        {"B %02d-#;N", kPK, [](GoldenRig &r) { r.m4420p().StartEvents(); }, {"B 07-#;N"}},
        {"B %02d-Q;#", kPK, [](GoldenRig &r) { r.m4420p().RequestEventBuffer(); }, {"B 07-Q;#"}},
        {"B %02d-R;#%05d-%05d", kPK, replay(nullptr), {"B 07-R;#00001-00004"}},
        {"B %02d-R;#%05d-", kPK, replay("B 07-Q;# 00001 00050 00120"), {"B 07-R;#00001-"}},
        {"B %02d-F", kPK, replay("B 07-Q;# 00000 00000 00000"), {"B 07-F"}},
        {"X %02d-W, X %02d-C", kPK,
         [](GoldenRig &r) {
             r.apm().WarmRestart();
             r.apm().ColdRestart();
         },
         {"X 07-W", "X 07-C"}},
        {"w %02d-%s", {"4420k"}, [](GoldenRig &r) { r.m4420k().SendCustomWiegand(); }, {"w 07-A,1 %s", "w 07-B:2"}},
        {"p %02d-%s", {"4420k"}, [](GoldenRig &r) { r.m4420k().SendPFlag(); }, {"p 07-015"}},
    };
}

// The lines of an action as the panel took them, less the clock broadcasts; with `only`, just
// those starting with it. A poll is taken once nothing else waits, so it goes at once.
std::vector<std::string> linesOf(GoldenRig &rig, const GoldenLine &line) {
    // Two ways to collect. A poll, known by an expected first line of just "Y " and two digits, is
    // cut out of the panel's full command list here; everything else goes through the rig's own
    // linesOf.
    std::vector<std::string> lines;
    if (line.lines.size() && line.lines[0].starts_with("Y ") && line.lines[0].size() == 4) {
        // The command list keeps growing over the life of the rig, so only what lies past this
        // count belongs to the action.
        const std::size_t before = rig.commands().size();
        line.action(rig);
        rig.settle();
        const std::vector<std::string> all = rig.commands();
        lines.assign(all.begin() + static_cast<std::ptrdiff_t>(before), all.end());
        // "Chk" entries can land in the same stretch of the list, and no row of the table expects
        // them.
        std::erase(lines, "Chk");
    } else {
        lines = withoutClock(rig.linesOf([&] { line.action(rig); }));
    }
    if (line.only)
        std::erase_if(lines, [&](const std::string &text) { return !text.starts_with(line.only); });
    return lines;
}

class DownloadLines : public ::testing::TestWithParam<std::string> {};

TEST_P(DownloadLines, EveryLineFormOfTheModelGoesAsTheTableGivesItAndThePanelTakesIt) {
    const std::string model = GetParam();
    // Each door count gets a fresh rig, so stored changes and queues do not pass from one to the
    // other.
    for (const bool dual : {false, true}) {
        GoldenRig rig(model, dual);
        rig.start();
        // The traffic of starting up must be over, or its lines would be counted to the first row.
        ASSERT_TRUE(rig.settle());
        for (const GoldenLine &line : goldenLines()) {
            if (line.dual != dual || !line.models.count(model))
                continue;
            // Exceptions pile up over the whole rig, so the count taken here separates those of
            // this row from earlier ones. Any new one fails the test, even when the lines match.
            const std::size_t exceptions = rig.publisher.exceptions.size();
            const std::vector<std::string> lines = linesOf(rig, line);
            EXPECT_EQ(lines, line.lines) << model << ", \"" << line.form << "\": " << joined(lines);
            // Also keeps rows apart: the next one starts only after this one's packets are
            // answered or the wait has run out.
            EXPECT_TRUE(rig.settle()) << model << ", \"" << line.form << "\"";
            for (std::size_t i = exceptions; i < rig.publisher.exceptions.size(); ++i)
                ADD_FAILURE() << model << ", \"" << line.form << "\": exception " << rig.publisher.exceptions[i].code
                              << " " << rig.publisher.exceptions[i].text;
        }
        // The rows that initialize the APM are all for the one-door rig, so only there is this
        // checked.
        if (!dual) {
            EXPECT_TRUE(rig.panel().initialized()) << model << ": the panel took its initialize";
        }
    }
}

// What each model does with an event line by its first character: read it (no 267), refuse it
// (267), or, for the 4420p and 4420k, leave an "O" line that is no output report alone.
struct EventLine {
    const char *name;
    std::string line;
    Models refusedBy;
    // A model in neither set must read the line without a 267; other exceptions are then allowed.
    Models ignoredBy{};
};

// The kind matters only to the two card reads, whose text depends on the model. "RESET" and
// "OVERRIDE ON" are written out by hand to try a first character apart from the simulator's usual
// lines.
std::vector<EventLine> eventLines(panelsim::PanelKind kind) {
    return {
        {"card read", events::CardRead(kind, false, ' ', "1234", "OK", "FRONT"), {}},
        {"exit read", events::CardRead(kind, true, ' ', "1234", "OK", "FRONT"), {}},
        {"input", events::Input(1, true), {}},
        {"door contact", events::DoorContact(true), {}},
        {"restart &", events::Restart(), {}},
        {"restart R", "RESET", {}},
        {"loop", events::Loop(true), {}},
        {"power", events::Power(true), {"4410"}},
        {"battery", events::Battery(true), {"4410"}},
        {"memory", events::MemoryError(5), {"4410"}},
        {"tamper", events::Tamper(true), {"4410"}},
        {"egress", events::Egress(), {"4410", "4420"}},
        {"output report", events::Output(5, "ON"), kToThe4420e},
        {"another \"O\" line", "OVERRIDE ON", kToThe4420e, kPK},
    };
}

TEST_P(DownloadLines, EachModelReadsOrRefusesTheEventLinesByTheirFirstCharacter) {
    const std::string model = GetParam();
    GoldenRig rig(model, false);
    // Points for the door, contact and tamper lines; the siren at 305 is already there for the
    // report on output 5.
    rig.addApmPoint("Front", "20", "Access");
    rig.addApmPoint("Contact", "101", "Input");
    rig.addApmPoint("Tamper", "9", "Input");
    rig.start();
    for (const EventLine &event : eventLines(panelKindOf(model))) {
        const std::size_t before = rig.publisher.exceptions.size();
        rig.panels->queueEvent(7, event.line);
        // Without proof that the line was taken, an empty list of exceptions would look like a
        // line that was read, so the test stops here.
        ASSERT_TRUE(rig.eventTaken(7, event.line)) << model << ", " << event.name;
        rig.settle();
        std::vector<int> codes;
        for (std::size_t i = before; i < rig.publisher.exceptions.size(); ++i)
            codes.push_back(rig.publisher.exceptions[i].code);
        const bool refused = std::count(codes.begin(), codes.end(), IOApm4410::kBadMessage) > 0;
        // Works both ways: a model in refusedBy must raise 267, and any other model must not.
        EXPECT_EQ(refused, event.refusedBy.count(model) > 0) << model << ", " << event.name << ": \"" << event.line
                                                              << "\"";
        // Stricter than the check above: no exception of any code may follow, not just no 267.
        if (event.ignoredBy.count(model)) {
            EXPECT_TRUE(codes.empty()) << model << ", " << event.name << ": nothing at all";
        }
    }
}

// The model name becomes the end of each test's name, so a single model can be picked with a
// filter. GoogleTest accepts only letters, digits and underscores there.
INSTANTIATE_TEST_SUITE_P(Models, DownloadLines, ::testing::Values("4410", "4420", "4420e", "4420p", "4420k"),
                         [](const auto &info) { return info.param; });

} // namespace
} // namespace orvessa::test
