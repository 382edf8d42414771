#pragma once
// The designer's main window: titled with its mode ("Velcor Access Badge[Master Mode]") and
// registered under that title, as the card program looks for it; it shows the open layout, the
// selected record and that record's badge. It minimises and closes on request from other
// programs; closing it ends the designer.
#include <QWidget>

class QLabel;
class QListWidget;

namespace orvessa {
class ProgramWindow;
}

namespace badgedesigner {

class Designer;
class Trace;

class DesignerWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr const char *kWindowClass = "Cresmark";

    // Minimising and restoring are traced.
    DesignerWindow(Designer &designer, Trace &trace);
    bool isRegistered() const;

protected:
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void refresh();

    Designer &designer_;
    Trace &trace_;
    bool minimised_ = false;
    QLabel *layoutPath_;
    QListWidget *templates_;
    QLabel *record_;
    QLabel *preview_;
    QLabel *status_;
    orvessa::ProgramWindow *registration_;
};

} // namespace badgedesigner
