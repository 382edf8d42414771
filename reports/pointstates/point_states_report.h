#pragma once
// The Point States report (code 5, "Point States Report"): the doors, input points and output
// points with the state the point table holds for each now, in the point table's key order
// (name, network, APM). Criteria: a network (combo box 36), a point group (38), a point name
// (37) and the point types (check boxes 29 "Door", 34 "Input", 39 "Output", kept in the
// report's section as "AccessPoints", "InputPoints", "OutputPoints"). Choosing a network
// narrows the group and point name lists to it, choosing a group narrows the point names.
//
// A report line is network, APM, point name, type and state text; the state text of a door is
// the state word of its code, that of an input or output point the name its configuration
// gives to the open (code 2) or closed (code 1) state, else the state word. It prints as three
// lines in two columns and a blank line.
#include "common/pxtables/pxtables.h"
#include "reports/app/report_frame.h"
#include "reports/print_view.h"

#include <memory>
#include <string>
#include <vector>

namespace orvessa::reports {

inline constexpr const char *kPointStatesTitle = "Point States Report";

class CPointStatesFrame : public CRptChildFrame {
    Q_OBJECT
public:
    CPointStatesFrame() : CRptChildFrame(kPointStatesTitle) {}
};

class CPointstatesView : public CPrintView {
    Q_OBJECT
public:
    static constexpr int kFormId = 119;
    static constexpr int kDoorBox = 29;
    static constexpr int kInputBox = 34;
    static constexpr int kNetworkList = 36;
    static constexpr int kPointNameList = 37;
    static constexpr int kPointGroupList = 38;
    static constexpr int kOutputBox = 39;

    // The tables of the folder given (null: the database folder).
    CPointstatesView(QWidget *parent, const char *folder);
    // Keeps the point type switches in the report's section.
    ~CPointstatesView() override;

    void OnInitialUpdate() override;
    bool BeginReport() override;
    int BuildStep(bool first) override;
    int PrintCriteria(ui::PageDevice *dc, int line) override;
    int PrintReportLine(ui::PageDevice *dc, int line, int level, const CStringArray *item) override;

    void OnNetworkChanged();
    void OnPointGroupChanged();

    int LinesPerPage() const { return m_nLinesPerPage; }
    static ui::DialogResource Form();

private:
    void FillAllLists();
    void FillNetworkLists();
    void FillList(int id, std::vector<std::string> names);
    std::vector<std::string> ValuesWhere(pxClass &table, int field, const pxConditions &conditions);
    bool InChosenGroup(const pxPointRecord &point);
    bool TypeChosen(const std::string &type) const;
    bool StateText(const pxPointRecord &point, std::string &text);
    template <class Table, class Record> bool ConfiguredStateName(Table &table, const pxPointRecord &point,
                                                                  int code, std::string &text);

    std::unique_ptr<pxNetwork> m_pNetwork;
    std::unique_ptr<pxPointGroupType> m_pGroupType;
    std::unique_ptr<pxPointGroup> m_pGroup;
    std::unique_ptr<pxPoint> m_pPoint;
    std::unique_ptr<pxInputPoint> m_pInput;
    std::unique_ptr<pxOutputPoint> m_pOutput;
    bool m_bAccessPoints = true;
    bool m_bInputPoints = true;
    std::string m_strNetwork;
    bool m_bOutputPoints = true;
    std::string m_strPointName;
    std::string m_strPointGroup;
};

} // namespace orvessa::reports
