// The System Configuration report's build: networks, then APMs, then points, one phase per
// step, and the report line of each row.
#include "reports/config/config_report.h"
#include "reports/criteria_match.h"

#include <cstdlib>

namespace orvessa::reports {

namespace {

constexpr const char *kNone = "<none>";

// A model table's row for the APM (same Name and Network): the values the report prints.
template <class Record>
ApmModelValues FindModelRow(pxClass &table, const std::string &name, const std::string &network) {
    Record row;
    ApmModelValues values;
    values.found = table.FindWhere(row, {{Record::Index("Name"), name}, {Record::Index("Network"), network}});
    if (!values.found)
        return values;
    values.egress = row.Text("Egress");
    values.exitKeypad = row.Text("Exit Keypad");
    if constexpr (Record::Layout.fields.size() > 4) {
        values.bufferSize = row.Text("Event Buffer Size");
        values.cardFormat = row.Text("Card Format");
    }
    if constexpr (Record::Layout.fields.size() > 12)
        values.siteCodes = row.Text("Site Codes");
    return values;
}

bool HasSiteCodes(const std::string &type) { return type == "4420k" || type == "4420p" || type == "4420e"; }

// The point's number on its APM, from its address by its type.
int PointNumber(const std::string &type, const char *address) {
    const int value = std::atoi(address);
    if (type == "Input")
        return value == 9 ? 9 : value - 100;
    if (type == "Output")
        return value - 300;
    if (type == "Access")
        return value - 19;
    return value;
}

} // namespace

bool CConfigView::BeginReport() {
    m_pStore = std::make_unique<CReportStore>("cfg");
    UpdateData(true);
    return true;
}

// One phase a step: networks, APMs, points.
int CConfigView::BuildStep(bool first) {
    if (first)
        m_nPhase = 0;
    switch (m_nPhase) {
    case 0:
        BuildNetworks();
        m_nPhase = 1;
        return 1;
    case 1:
        BuildApms();
        m_nPhase = 2;
        return 1;
    default:
        BuildPoints();
        m_pStore->Finish();
        return 2;
    }
}

void CConfigView::BuildNetworks() {
    if (m_strNetwork == kNone)
        return;
    pxNetworkRecord row;
    for (bool found = m_pNetwork->SelectWhere(row); found; found = m_pNetwork->SelectNext(row))
        if (MatchText(m_strNetwork, row.Text("Name")))
            m_pStore->Add(NetworkLine(row));
    m_pNetwork->SelectEnd();
}

// "<none>" as network leaves the networks out but does not narrow the APMs.
void CConfigView::BuildApms() {
    if (m_strApm == kNone)
        return;
    const bool byNetwork = m_strNetwork != kNone;
    pxAPMRecord row;
    for (bool found = m_pApm->SelectWhere(row); found; found = m_pApm->SelectNext(row))
        if ((!byNetwork || MatchText(m_strNetwork, row.Text("Network"))) && MatchText(m_strApm, row.Text("Name")))
            m_pStore->Add(ApmLine(row));
    m_pApm->SelectEnd();
}

void CConfigView::BuildPoints() {
    if (m_strPoint == kNone)
        return;
    const bool byNetwork = m_strNetwork != kNone, byApm = m_strApm != kNone;
    pxPointRecord row;
    for (bool found = m_pPoint->SelectWhere(row); found; found = m_pPoint->SelectNext(row))
        if ((!byNetwork || MatchText(m_strNetwork, row.Text("Network"))) &&
            (!byApm || MatchText(m_strApm, row.Text("APM"))) && MatchText(m_strPoint, row.Text("Name")))
            m_pStore->Add(PointLine(row));
    m_pPoint->SelectEnd();
}

CStringArray CConfigView::NetworkLine(const pxNetworkRecord &n) const {
    return {"n",
            n.Text("Name"),
            n.Text("Type"),
            n.Text("Protocol"),
            n.Text("Time Area"),
            n.Text("Site Code"),
            n.Text("Connect Schedule"),
            n.Text("Baud Rate"),
            n.Text("Comm Port"),
            n.Text("Phone Number"),
            n.Text("Description")};
}

// The model word picks the model table, compared exactly in this order; any other word is a
// 4410.
ApmModelValues CConfigView::ReadModel(const std::string &type, const std::string &name, const std::string &network) {
    if (type == "4420k")
        return FindModelRow<pxAPM4420kRecord>(*m_pApm4420k, name, network);
    if (type == "4420p")
        return FindModelRow<pxAPM4420pRecord>(*m_pApm4420p, name, network);
    if (type == "4420e")
        return FindModelRow<pxAPM4420eRecord>(*m_pApm4420e, name, network);
    if (type == "4420")
        return FindModelRow<pxAPM4420Record>(*m_pApm4420, name, network);
    return FindModelRow<pxAPM4410Record>(*m_pApm4410, name, network);
}

// Without a model row the model's values are empty texts, the card format word too.
CStringArray CConfigView::ApmLine(const pxAPMRecord &apm) {
    const std::string type = apm.Text("Type");
    const ApmModelValues model = ReadModel(type, apm.Text("Name"), apm.Text("Network"));
    const bool stripeCapable = type == "4420" || HasSiteCodes(type);
    std::string cardFormat;
    if (model.found)
        cardFormat = stripeCapable && !model.cardFormat.empty() ? "Magnetic Stripe" : "Wiegand";
    CStringArray line{"a",
                      apm.Text("Network"),
                      type,
                      apm.Text("Name"),
                      apm.Text("Dual Door"),
                      apm.Text("Address"),
                      model.egress,
                      apm.Text("Card Capacity"),
                      model.exitKeypad,
                      cardFormat,
                      apm.Text("Anti Passback")};
    if (HasSiteCodes(type)) {
        line.push_back(model.bufferSize);
        line.push_back(model.siteCodes);
    } else if (type == "4420" && !model.bufferSize.empty()) {
        line.push_back(model.bufferSize);
    }
    return line;
}

// A door shows its contact schedule where other points show whether they are shunted; a door
// without its door row shows nothing there.
CStringArray CConfigView::PointLine(const pxPointRecord &point) {
    const std::string type = point.Text("Type");
    std::string last = point.Text("Shunted");
    if (type == "Access") {
        pxAccessPointRecord door;
        door.SetText("Name", point.Text("Name"));
        door.SetText("Network", point.Text("Network"));
        door.SetText("APM", point.Text("APM"));
        last = m_pAccessPoint->Find(door) ? door.Text("Contact Schedule") : "";
    }
    return {"p",
            point.Text("Network"),
            point.Text("APM"),
            point.Text("Name"),
            std::to_string(PointNumber(type, point.Text("Address"))),
            type,
            point.Text("Interlock Point"),
            point.Text("Time Schedule"),
            last};
}

} // namespace orvessa::reports
