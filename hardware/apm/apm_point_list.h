#pragma once
// ApmPointList: the base of the lists of one APM's points (doors, input points, output
// points): a network and one of its APMs are chosen above the list, the APM list follows the
// network, the list follows the APM, and OK keeps the network and APM for the next run
// ([Database Prefs] "Last Network Viewed", "Last APM Viewed").
#include "dbshell/dialogs/exam_dialog.h"

#include <string>

class pxAPM;
class pxNetwork;

namespace orvessa {

namespace ui {
class ComboBox;
}

class ApmPointList : public ExamDialog {
    Q_OBJECT
public:
    static constexpr int NetworkListId = 505, ApmListId = 506;
    static constexpr int ReaderTextId = 189, ReaderLabelId = 190;

    ApmPointList(QWidget *parent, int resourceId, pxClass *table, pxClass *secondTable, pxNetwork &networks,
                 pxAPM &apms);
    ~ApmPointList() override;

    // The kind's help context follows the list while it is open.
    void SetupWindow() override;
    int CreateControls() override;
    // The name of the selected line (its third column), or empty.
    void GetSelectedName() override;
    void CmOk() override;
    void RestoreLastViewed() override;
    void SaveLastViewed() override;

    // The APM list refilled from the network's APMs, the first selected, then ApmChanged.
    virtual void NetworkChanged();
    // The list refilled; the buttons follow; New stays off without an APM.
    virtual void ApmChanged();

    std::string Network() const;
    std::string Apm() const;

protected:
    // The hourglass while a delete runs.
    struct WaitCursor {
        WaitCursor();
        ~WaitCursor();
    };

    // Empties the list and fills the network list; false when there is no network, and then
    // the buttons are set for an empty list, New is off and the network list has the focus.
    bool FillNetworks();
    // The list's columns: network, APM, name and the kind's own last column.
    void SetupPointColumns(const char *lastColumn);
    // The title, the reader controls shown or hidden, "&View..." without the right, then the
    // networks and the place last viewed.
    int SetupPointList(bool showReader);

    unsigned helpContext_ = 0;
    pxNetwork &networks_;
    pxAPM &apms_;
    ui::ComboBox *networkList_ = nullptr;
    ui::ComboBox *apmList_ = nullptr;
};

} // namespace orvessa
