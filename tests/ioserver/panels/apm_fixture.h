#pragma once
// One APM of model 4410, 4420 or 4420e at address 5 (or another) of network "North" (site code
// "123") against a simulated panel of its model, with the rows its downloads read: the model
// row, cards, the time interval "Day" (08:00-17:00, H1 and H2 00:00-00:00, Monday, Wednesday and
// Sunday) of schedule "Office", doors and points. The lines an action sends are read off the
// panel's end of the line.
#include "common/audit/audit_trail.h"
#include "ioserver/panels/apm4420e.h"
#include "ioserver/panels/panel_line.h"
#include "tests/ioserver/networks/network_fixture.h"
#include "tools/panelsim/sim/apm_panel.h"

#include <functional>

namespace orvessa::test {

// Lines only a quiet network sends on its own are left to the tests that want them.
inline constexpr const char *kQuietApm = "Apm Check=600\nLoop Check=600\nPacketTimeout=3\n";

struct ApmSetUp {
    Link link = Link::Pty;
    std::string type = "4420";
    int address = 5;
    bool dualDoor = false;
    std::string antiPassback = "N";
    std::string initialized = "Y";
    std::string modified = "N";
    std::string siteCode = "123";
    std::string ini{};       // more of [IOServer]
    std::string commander{}; // more of [Commander]
    std::string moreIni{};   // further sections
    std::string password{};  // the network's
    std::string protocol = "4420";
    bool realPoints = false; // the server's own points, not the stand-ins
    bool sql = false;        // on the SQL server of moreIni's [SQL] section
};

struct ModelRowValues {
    std::string egress = "N";
    std::string exitKeypad = "Y";
    std::string eventBuffer{};
    std::string duplicateTimeout{};
    std::string cardFormat{};
    std::string keypadOnly{};
    std::string maxOccupancy{};
    std::string occupancyOutput{};
    std::string entryHeadDisabled = "N";
    std::string currentOccupancy{};
    std::string siteCodes{};     // 4420e
    std::string egressMessage{}; // 4420e
};

inline panelsim::PanelKind panelKindOf(const std::string &type) {
    if (type == "4410")
        return panelsim::PanelKind::Apm4410;
    if (type == "4420p")
        return panelsim::PanelKind::Apm4420p;
    if (type == "4420k")
        return panelsim::PanelKind::Apm4420k;
    return type == "4420e" ? panelsim::PanelKind::Apm4420e : panelsim::PanelKind::Apm4420;
}

class ApmRig : public NetworkRig {
public:
    static constexpr const char *kApm = "Lobby";

    explicit ApmRig(const ApmSetUp &setUp = {})
        : NetworkRig({.link = setUp.link,
                      .ini = std::string(kQuietApm) + setUp.ini,
                      .moreIni = setUp.moreIni,
                      .commander = setUp.commander,
                      .realPoints = setUp.realPoints,
                      .sql = setUp.sql}),
          setUp_(setUp) {
        addNetwork({.protocol = setUp.protocol, .password = setUp.password, .siteCode = setUp.siteCode});
        addApm({.name = kApm,
                .address = setUp.address,
                .dualDoor = setUp.dualDoor,
                .type = setUp.type,
                .initialized = setUp.initialized,
                .modified = setUp.modified,
                .antiPassback = setUp.antiPassback});
        panels->addPanel(setUp.address, setUp.dualDoor, panelKindOf(setUp.type));
        addInterval("Day", "Office", "08:00", "17:00", "YNYNNNY");
    }

    // The network up and running with the rows added so far.
    void start() {
        makeNetwork();
        ASSERT_TRUE(startUp());
        ASSERT_NE(net->ApmAt(setUp_.address), nullptr);
    }
    IOApm &apm() const { return *net->ApmAt(setUp_.address); }
    IOApm4420 &apm4420() const { return dynamic_cast<IOApm4420 &>(apm()); }
    IOApm4420e &apm4420e() const { return dynamic_cast<IOApm4420e &>(apm()); }
    // The panel at the APM's address, or at the second door's.
    const panelsim::ApmPanel &panel(int address = 0) const {
        return *panels->apmAt(address ? address : setUp_.address);
    }

    void addModelRow(const ModelRowValues &values) {
        if (setUp_.type == "4410") {
            pxAPM4410Record row;
            fillModelRow(row, values);
            ASSERT_TRUE(pxAPM4410().Insert(row));
            return;
        }
        if (setUp_.type == "4420e") {
            pxAPM4420eRecord row;
            fill4420Row(row, values);
            row.SetText("Site Codes", values.siteCodes);
            row.SetText("Egress Message", values.egressMessage);
            ASSERT_TRUE(pxAPM4420e().Insert(row));
            return;
        }
        pxAPM4420Record row;
        fill4420Row(row, values);
        ASSERT_TRUE(pxAPM4420().Insert(row));
    }
    void addCard(const std::string &number, const std::string &overridesPassback = "N") {
        pxCardRecord row;
        row.SetText("Number", number);
        row.SetText("Override AntiPassback", overridesPassback);
        ASSERT_TRUE(pxCard().Insert(row)) << number;
    }
    // days: seven "Y"/"N" from Monday to Sunday; the holiday parts "hh:mm-hh:mm".
    void addInterval(const std::string &name, const std::string &schedule, const std::string &start,
                     const std::string &stop, const std::string &days, const std::string &h1 = "00:00-00:00",
                     const std::string &h2 = "00:00-00:00") {
        static constexpr pxTimeIntervalRecord::FieldName kDays[] = {"Monday", "Tuesday",  "Wednesday", "Thursday",
                                                                    "Friday", "Saturday", "Sunday"};
        pxTimeIntervalRecord row;
        row.SetText("Name", name);
        row.SetText("Time Schedule Name", schedule);
        row.SetText("Start Time", start);
        row.SetText("Stop Time", stop);
        row.SetText("H1 Start Time", h1.substr(0, 5));
        row.SetText("H1 Stop Time", h1.substr(6));
        row.SetText("H2 Start Time", h2.substr(0, 5));
        row.SetText("H2 Stop Time", h2.substr(6));
        for (int day = 0; day < 7; ++day)
            row.SetText(kDays[day], days.substr(static_cast<std::size_t>(day), 1));
        ASSERT_TRUE(pxTimeInterval().Insert(row)) << name;
    }
    // A point of the APM with its detail row, its downloads done; a door may deny access.
    void addApmPoint(const std::string &name, const std::string &address, const std::string &type,
                     const std::string &deniedAccess = "N") {
        addPoint(name, kApm, address, type);
        ASSERT_TRUE(ChangePointField(name, kApm, "North", "Initialized", "Y"));
        ASSERT_TRUE(ChangePointField(name, kApm, "North", "Modified", "N"));
        if (deniedAccess == "N")
            return;
        pxAccessPointRecord row;
        row.SetText("Name", name);
        row.SetText("Network", "North");
        row.SetText("APM", kApm);
        ASSERT_TRUE(pxAccessPoint().Modify(row, [&](pxRecord &current) {
            pxSetText(current, pxAccessPointRecord::Index("Denied Access"), deniedAccess);
            return true;
        }));
    }
    std::string pointField(const std::string &name, pxPointRecord::FieldName field) const {
        pxPointRecord row;
        row.SetText("Name", name);
        row.SetText("Network", "North");
        row.SetText("APM", kApm);
        return pxPoint().Find(row) ? pxText(row, field.index) : "<missing>";
    }
    void setApmField(pxAPMRecord::FieldName field, const std::string &value) {
        ASSERT_TRUE(ChangeApmField(kApm, "North", field, value) || apmField(kApm, field) == value);
    }

    // The lines an action queues for the panels, as the panels took them, in order: what came
    // between two raw-text markers the APM sends around it, less polls and link checks.
    std::vector<std::string> linesOf(const std::function<void()> &action) {
        const std::string raw = PanelLine("R %02d-", setUp_.address);
        const std::string begin = "MARK" + std::to_string(++marks_);
        const std::string end = "MARK" + std::to_string(++marks_);
        apm().SendRaw(begin);
        action();
        apm().SendRaw(end);
        if (!runUntil([&] { return sent(raw + end); }))
            return {"<the end marker never came>"};
        const std::vector<std::string> all = commands();
        std::vector<std::string> lines;
        bool inside = false;
        for (const std::string &line : all) {
            if (line == raw + end)
                break;
            if (inside && !(line.size() == 4 && line[0] == 'Y') && line != "Chk")
                lines.push_back(line);
            inside = inside || line == raw + begin;
        }
        return lines;
    }
    // Runs until the network has handed the panel's event line on (with whatever follows it).
    bool eventTaken(int address, const std::string &line) {
        char from[32];
        std::snprintf(from, sizeof from, "event from %d: \"", address);
        return runUntil([&] { return trace.find(from + line) != std::string::npos; }, 100);
    }

private:
    template <class Row> static void fillModelRow(Row &row, const ModelRowValues &values) {
        row.SetText("Name", kApm);
        row.SetText("Network", "North");
        row.SetText("Egress", values.egress);
        row.SetText("Exit Keypad", values.exitKeypad);
    }
    template <class Row> static void fill4420Row(Row &row, const ModelRowValues &values) {
        fillModelRow(row, values);
        row.SetText("Event Buffer Size", values.eventBuffer);
        row.SetText("Duplicate Timeout", values.duplicateTimeout);
        row.SetText("Card Format", values.cardFormat);
        row.SetText("Keypad Only", values.keypadOnly);
        row.SetText("Max Occupancy", values.maxOccupancy);
        row.SetText("Max Occupancy Output", values.occupancyOutput);
        row.SetText("Disable Entry Head", values.entryHeadDisabled);
        row.SetText("Current Occupancy", values.currentOccupancy);
    }

    ApmSetUp setUp_;
    int marks_ = 0;
};

// The panel's clock lines ("T 00-", "D 00-", "Y 00-") left out.
inline std::vector<std::string> withoutClock(const std::vector<std::string> &lines) {
    std::vector<std::string> kept;
    for (const std::string &line : lines)
        if (!line.starts_with("T 00-") && !line.starts_with("D 00-") && !line.starts_with("Y 00-"))
            kept.push_back(line);
    return kept;
}

// The rows of today's audit table as "code apm network".
inline std::vector<std::string> auditToday() {
    pxEvAudit table(timedate().GetSeconds());
    pxAuditRecord row;
    std::vector<std::string> rows;
    for (bool found = table.SelectWhere(row); found; found = table.SelectNext(row))
        rows.push_back(std::string(row.Text("auditState")) + " " + row.Text("auditAncData") + " " +
                       row.Text("auditNet"));
    table.SelectEnd();
    return rows;
}

inline std::string joined(const std::vector<std::string> &lines) {
    std::string text;
    for (const std::string &line : lines)
        text += (text.empty() ? "\"" : ", \"") + line + "\"";
    return "[" + text + "]";
}

} // namespace orvessa::test
