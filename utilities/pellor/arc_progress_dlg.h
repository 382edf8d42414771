#pragma once
// TArcProgressDlg: the restore program's progress window (dialog 200): the operation (250),
// the file being extracted (251) and the percent done (252), as the archiver writes them.
// Its close box asks first, as every mode dialog's does.
#include "dbshell/dialogs/mode_dialog.h"

class TArcProgressDlg : public orvessa::TModeDialog {
    Q_OBJECT
public:
    static constexpr int ResourceId = 200;
    enum ControlId { IdOperation = 250, IdFile = 251, IdPercent = 252 };

    TArcProgressDlg(QWidget *parent, const std::string &caption);
    static orvessa::ui::DialogResource Resource();

    std::string Text(int id) const;

protected:
    // Centred on the desktop.
    void setupWindow() override;
};
