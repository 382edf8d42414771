#pragma once
// The report manager's small dialogs: the About box (100), the Logon dialog (124) and the
// progress window (134), with their bitmap OK and Cancel buttons.
#include "platform/ui/dialog.h"

#include <QPixmap>
#include <QPushButton>
#include <functional>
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

// The Archive dialog: "<none>" and the database archives (db*.zip) of the folder m_strDir, in
// name order; after OK m_strArchive holds the line chosen. A double click is OK; the help
// request (F1) shows the report windows' help.
class CArchiveDlg : public ui::Dialog {
    Q_OBJECT
public:
    explicit CArchiveDlg(QWidget *parent);
    static ui::DialogResource Resource();

    std::string m_strArchive;
    std::string m_strDir;

protected:
    void setupWindow() override;
    void cmOk() override;
    bool event(QEvent *event) override;
};

// Modeless: the caller sets the caption and the texts of controls 63 and 64, and destroys it.
class CProgressDlg : public ui::Dialog {
    Q_OBJECT
public:
    explicit CProgressDlg(QWidget *parent);
    // Shows it (show command 9), centred on the main window.
    bool Create();
    // Each text is painted at once: the work it shows runs on the window thread.
    void SetFileText(const std::string &text);
    void SetPercentText(const std::string &text);
    std::string FileText() const;
    std::string PercentText() const;
    static ui::DialogResource Resource();

    // Tests watch the texts: called after each change.
    static std::function<void(CProgressDlg &)> UpdateHook;

private:
    void Updated();
};

} // namespace orvessa::reports
