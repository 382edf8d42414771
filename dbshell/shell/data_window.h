#pragma once
// DataWindow: the client window of the configuration programs' main frame. It makes the
// program-wide objects (operator table and row, command sender, download queue, datagram
// socket), learns who the operator is (the commander station's "Operator" topic, else its own
// logon), greys the menus by the operator's rights, keeps the caption, warns of low disk space,
// drives the download queue from timer 1002 and sends datagrams in TCP/IP mode. Its work lies
// in files by concern: set-up and closing here, the operator, the menus, the disk check and
// the datagrams.
#include "custlib/access_window.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class DDEAdviseNotify;
class ConfigDispatch;
class TDispatchQueue;
class pxOperator;
class pxOperatorRecord;

namespace orvessa {

namespace ipc {
class DatagramSocket;
}

class DataFrame;
class ErrorDialog;

class DataWindow : public TAccessWindow {
    Q_OBJECT
public:
    // Window messages it answers.
    static constexpr std::uint32_t MsgUpdateMenus = 0x0400 + 101;
    static constexpr std::uint32_t MsgOperatorChanged = 0x0400 + 201;
    // The operator's frame geometry when none is stored.
    static constexpr int DefaultX = 10, DefaultY = 10, DefaultW = 484, DefaultH = 93;
    // The configuration programs' build date in the About box.
    static constexpr const char *BuildDate = "12/7/2000";

    DataWindow();
    ~DataWindow() override;

    void SetupWindow();
    // Always true: the queue's last commands go, and the window's objects with them.
    bool CanClose();
    void EvTimer(int id);
    int QueueTimerInterval() const { return queueInterval_; }

    // Caption: the prefix and a blank (when there is a prefix), the title, then " - USER: "
    // and the user id while an operator is logged on.
    void UpdateTitle(const std::string &prefix);
    // 0 reads [Velcor Access] "Disk Warning". False when nothing was checked.
    bool CheckDiskSpace(long long requiredMB);
    void UpdateMenus();
    bool IsCommandEnabled(int id) const;
    // A greyed command does nothing, whichever way it came (menu, key, tool bar, a message).
    bool command(int id) override;
    // While true every privilege-bound command is greyed, whatever the operator may do.
    virtual bool CommandsHeld() const { return false; }

    // The operator.
    void EvOperatorChanged(const std::optional<std::string> &userId);
    // An operator was taken: at set-up (by the commander's answer, nobody included, or the
    // logon) or later from the commander station (a user id, not a logoff).
    virtual void OperatorTaken(bool atStart) { (void)atStart; }
    bool CmLogon();
    void RestoreOperatorGeometry();
    void LoadWindowPosition(int &x, int &y, int &w, int &h) const;
    void SaveWindowPosition(int x, int y, int w, int h);
    std::string UserId() const;
    std::int32_t PrivilegeMask() const;
    // The link to the commander station's "Operator" topic (the DDE application owns it).
    DDEAdviseNotify *OperatorLink() const { return operatorLink_; }
    // Connects the link when it is down and starts its hot link on "UserId"; true when up.
    bool ReconnectOperator();

    std::optional<ipc::WindowHandle> FindWindow(const std::string &windowClass, const std::string &title) override;
    void CmHelpContents() override;
    void CmAbout() override;
    void CmToCommander();
    void CmToAccessControl();

    // TCP/IP mode.
    void OpenDatagramSocket();
    // One command to the I/O server's host; true when it left. A failure is shown once per
    // outage: the queue tries the same command again every tick.
    bool SendDatagram(const char *text, const char *host);
    quint16 DatagramPort() const;

    DataFrame *Frame() const;

protected:
    void setupWindow() override { SetupWindow(); }
    bool canClose() override { return CanClose(); }
    void evTimer(int id) override { EvTimer(id); }
    bool event(QEvent *event) override;

private:
    void RespondToCommands();
    void RespondToEnablers();
    void CreateProgramObjects();
    void StartQueueTimer();
    void LinkOperatorAtStart();
    void TakeOperator(const std::string &userId);
    void LogOperatorOff();
    void CloseChildDialogs();
    void SaveCurrentPosition();

    int networkedFlag_ = 0;
    int queueInterval_ = 0;
    std::unique_ptr<ErrorDialog> messages_;
    std::unique_ptr<pxOperator> operators_;
    std::unique_ptr<pxOperatorRecord> operator_;
    std::unique_ptr<TDispatchQueue> queue_;
    DDEAdviseNotify *operatorLink_ = nullptr;
    std::unique_ptr<ipc::DatagramSocket> datagrams_;
    bool datagramOutage_ = false;
};

// The program-wide objects the shell makes; null before the main window's set-up and after
// it has closed (the command sender stays until the application goes).
DataWindow *ProgramMainWindow();
pxOperator *ProgramOperatorTable();
pxOperatorRecord *ProgramOperator();
// The operator row's privilege mask as the integer the rights are tested on.
std::int32_t OperatorPrivilegeMask(const pxOperatorRecord &row);

} // namespace orvessa
