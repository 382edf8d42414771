#pragma once
// The System Configuration report (code 0, "System Configuration Report"): the site's
// networks, its APMs with the settings only their model's table holds, and its points, in
// three sections ("Network Data", "APM Data", "Point Data"), narrowed by a network (combo box
// 36), an APM (33) and a point (37). "<none>" leaves a section out without narrowing the
// others; choosing a network narrows the APM and point lists, choosing an APM the point list.
//
// A report line's first element is its kind ('n', 'a', 'p'); the others are the values its
// block prints. Every value keeps its place in the line, an absent one being an empty text:
// an APM line has 11 elements, 12 with a 4420's event buffer size, and always 13 for the
// models with site codes (4420e, 4420p, 4420k), so the site codes are never printed as the
// buffer size; a point line always has 9.
#include "common/pxtables/pxtables.h"
#include "reports/app/report_frame.h"
#include "reports/print_view.h"

#include <memory>
#include <string>
#include <vector>

namespace orvessa::reports {

inline constexpr const char *kConfigTitle = "System Configuration Report";

class CConfigFrame : public CRptChildFrame {
    Q_OBJECT
public:
    CConfigFrame() : CRptChildFrame(kConfigTitle) {}
};

// The APM's settings from the table of its model.
struct ApmModelValues {
    bool found = false;
    std::string egress, exitKeypad, bufferSize, cardFormat, siteCodes;
};

class CConfigView : public CPrintView {
    Q_OBJECT
public:
    static constexpr int kFormId = 121;
    static constexpr int kApmList = 33;
    static constexpr int kNetworkList = 36;
    static constexpr int kPointList = 37;

    // The tables of the folder given (null: the database folder).
    CConfigView(QWidget *parent, const char *folder);
    ~CConfigView() override;

    void OnInitialUpdate() override;
    bool OnPreparePrinting(CPrintInfo *info) override;
    int PrintPageHeader(ui::PageDevice *dc, int page, int flag) override;
    int PrintCriteria(ui::PageDevice *dc, int line) override;
    int PrintReportLine(ui::PageDevice *dc, int line, int level, const CStringArray *item) override;
    bool BeginReport() override;
    int BuildStep(bool first) override;

    void OnNetworkChanged();
    void OnApmChanged();

    // The report lines of one row each.
    CStringArray NetworkLine(const pxNetworkRecord &network) const;
    CStringArray ApmLine(const pxAPMRecord &apm);
    CStringArray PointLine(const pxPointRecord &point);

    int LinesPerPage() const { return m_nLinesPerPage; }
    static ui::DialogResource Form();

private:
    void FillLists(bool networkNone, bool apmNone);
    void FillForNetwork(bool apmNone);
    void FillList(int id, const std::vector<std::string> &names, bool selectNone);
    void BuildNetworks();
    void BuildApms();
    void BuildPoints();
    ApmModelValues ReadModel(const std::string &type, const std::string &name, const std::string &network);
    void PrintSectionHeading(ui::PageDevice *dc, int line, char kind);
    void PrintNetworkBlock(ui::PageDevice *dc, int line, const CStringArray &l);
    void PrintApmBlock(ui::PageDevice *dc, int line, const CStringArray &l);
    void PrintPointBlock(ui::PageDevice *dc, int line, const CStringArray &l);

    char m_cLastSection = 'n';
    int m_nPhase = 0;
    std::unique_ptr<pxNetwork> m_pNetwork;
    std::unique_ptr<pxAPM> m_pApm;
    std::unique_ptr<pxAPM4420k> m_pApm4420k;
    std::unique_ptr<pxAPM4420p> m_pApm4420p;
    std::unique_ptr<pxAPM4420e> m_pApm4420e;
    std::unique_ptr<pxAPM4420> m_pApm4420;
    std::unique_ptr<pxAPM4410> m_pApm4410;
    std::unique_ptr<pxPoint> m_pPoint;
    std::unique_ptr<pxAccessPoint> m_pAccessPoint;
    std::string m_strApm;
    std::string m_strNetwork;
    std::string m_strPoint;
};

} // namespace orvessa::reports
