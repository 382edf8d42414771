#pragma once
// The Operator report (code 9, "Operator Report"): the operators of table "operator" with
// their user id, name and rights, narrowed by a name pattern (edit 43) and a user id chosen
// from a list (list box 50). A report line is the user id, the name and either "All
// Privileges" or the nine right words (Administration, Points, Cards, Misc, Events,
// Configuration, Reports, Network, Master); it prints as a block: the id and name line, the
// rights, a blank line.
#include "common/pxtables/pxtables.h"
#include "platform/ui/transfer.h"
#include "reports/app/report_frame.h"
#include "reports/print_view.h"

#include <memory>
#include <string>

namespace orvessa::reports {

inline constexpr const char *kOperatorReportTitle = "Operator Report";

class COperatorFrame : public CRptChildFrame {
    Q_OBJECT
public:
    COperatorFrame() : CRptChildFrame(kOperatorReportTitle) {}
};

// The right words of a privilege mask: "All Privileges" alone when a Master bit is set, else
// the nine words in report order.
CStringArray OperatorRightWords(long mask);

class COperator : public CPrintView {
    Q_OBJECT
public:
    static constexpr int kFormId = 120;
    static constexpr int kNameEdit = 43;
    static constexpr int kIdList = 50;
    static constexpr int kNameLimit = 40;

    // The operator table of the folder given (null: the database folder).
    COperator(QWidget *parent, const char *folder);
    ~COperator() override;

    void OnInitialUpdate() override;
    bool BeginReport() override;
    int BuildStep(bool first) override;
    int PrintCriteria(ui::PageDevice *dc, int line) override;
    int PrintReportLine(ui::PageDevice *dc, int line, int level, const CStringArray *item) override;

    const std::string &NamePattern() const { return m_strName; }
    const std::string &ChosenId() const { return m_strId; }
    int LinesPerPage() const { return m_nLinesPerPage; }

    static ui::DialogResource Form();

private:
    void ReadCriteria();

    std::string m_strName;
    std::string m_strId = "<all>";
    ui::ListData m_ids;
    std::unique_ptr<pxOperator> m_pTable;
};

} // namespace orvessa::reports
