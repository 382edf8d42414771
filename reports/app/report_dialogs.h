#pragma once
// The report manager's small dialogs: the About box (100), the Logon dialog (124) and the
// progress window (134), with their bitmap OK and Cancel buttons.
#include "platform/ui/dialog.h"

#include <QPixmap>
#include <QPushButton>
#include <string>

namespace orvessa::reports {

class CReportApp;

// A push button drawn as its picture: up, down (pressed) or focused. A picture that is not
// there leaves the button with its text.
class CBitmapButton : public QPushButton {
    Q_OBJECT
public:
    explicit CBitmapButton(const QString &text);
    // The pictures by their resource names; false when one is missing.
    bool LoadBitmaps(const std::string &up, const std::string &down, const std::string &focus);
    // Takes the place of the dialog's button with that id, sized to its picture.
    void SubclassDlgItem(int id, ui::Dialog *dialog);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPixmap up_, down_, focus_;
};

// Moves a window, keeping its size, so that its centre lies at the main window's centre.
void CentreOnMainWindow(QWidget *window);

class CAboutDlg : public ui::Dialog {
    Q_OBJECT
public:
    explicit CAboutDlg(QWidget *parent);
    static ui::DialogResource Resource();

protected:
    void showEvent(QShowEvent *event) override;
};

// Logs an operator on through the application's Logon; a failure shows its reason, empties
// both edits and keeps the dialog open.
class CLogonDlg : public ui::Dialog {
    Q_OBJECT
public:
    static constexpr int kEditLimit = 49;

    CLogonDlg(QWidget *parent, CReportApp &app);
    // A user id shown in its edit when the dialog opens.
    void SetUserId(const std::string &userId) { m_strUserId = userId; }
    static ui::DialogResource Resource();

protected:
    void setupWindow() override;
    void cmOk() override;

private:
    CReportApp &m_app;
    std::string m_strUserId;
};

// Modeless: the caller sets the caption and the texts of controls 63 and 64, and destroys it.
class CProgressDlg : public ui::Dialog {
    Q_OBJECT
public:
    explicit CProgressDlg(QWidget *parent);
    // Shows it (show command 9), centred on the main window.
    bool Create();
    void SetFileText(const std::string &text);
    void SetPercentText(const std::string &text);
    static ui::DialogResource Resource();
};

} // namespace orvessa::reports
