#pragma once
// CommandDialog: the base of the door, input point and output point command dialogs. The
// operator picks a network, an APM and a point, watches the point's state (read from the
// tables every second, and at once when the I/O server's "ChangeOfState" names the point; the
// commander's build reads it only then) and sends commands for the point's object path
// through the station's IODispatch. A dialog holds the "CommandDialog" lock while it exists,
// so no second command dialog opens anywhere.
#include "client/commands/action_debounce.h"
#include "client/commands/state_change_link.h"
#include "common/pxtables/pxtables.h"
#include "custlib/command_guard.h"
#include "custlib/pxbox.h"
#include "platform/ui/dialog.h"

#include <QPointer>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class IODispatch;
class QLabel;
class QPushButton;

namespace orvessa::client {

// What a command needs of the station: its one command sender and the operator logged on now.
struct CommandLink {
    IODispatch *dispatch = nullptr;
    std::function<std::string()> userId;
    std::function<std::int32_t()> privilegeMask;
};

// A label and the command code its action sends.
struct ActionPair {
    std::string label;
    std::uint16_t code = 0;
};

// Command codes the dialogs send besides their pairs.
inline constexpr std::uint16_t CodeArm = 8, CodeDisarm = 9, CodeLock = 16, CodeUnlock = 17;

// Sends one operator command for target: the operator's user id as its text, priority 1,
// latency 0, time 0 (now) or the moment it is due. Nothing is sent for a target that is not a
// whole network@APM@point path, nor without a sender.
void SendOperatorCommand(const CommandLink &link, std::uint16_t code, const std::string &target,
                         std::int64_t time = 0);

class CommandDialog : public ui::Dialog {
    Q_OBJECT
public:
    // Capability bits: which actions the dialog offers.
    enum : std::uint16_t { CanPrimary = 1, CanToggle = 2, CanReaderLock = 4, CanShunt = 8 };
    static constexpr int StateTimerId = 2001, StateIntervalMs = 1000;
    static constexpr std::uint32_t PrivActions = 0x0008;
    // Where the last network and APM are remembered.
    static constexpr const char *PrefsSection = "Commander Prefs";
    static constexpr const char *NetworkKey = "EvCommand Network";
    static constexpr const char *ApmKey = "EvCommand APM";

    CommandDialog(QWidget *parent, int resourceId, std::uint16_t capabilities, CommandLink link);

    // In slot order.
    virtual bool UpdateState();
    virtual void EnableButtons();
    virtual void Refresh();
    virtual void CreateControls();
    virtual void FillNetworks();
    virtual void FillApms();
    virtual void FillPoints();
    virtual void OnNetworkChange(int code);
    virtual void OnApmChange(int code);
    virtual void OnPointChange(int code);
    virtual void CmPrimaryAction();
    virtual void CmToggleAction();
    virtual void CmReaderLock();
    virtual void CmShunt();
    virtual void CmSchedule();

    // network@APM@point of the names as they stand.
    std::string TargetPath() const;
    std::uint16_t Capabilities() const { return capabilities_; }
    std::uint16_t StateCode() const { return stateCode_; }

    // Notification codes of the list controls.
    static constexpr int SelectionChangedCode = 1, DoubleClickCode = 2;

protected:
    void setupWindow() override;
    void cleanupWindow() override;
    bool canClose() override;
    bool event(QEvent *event) override;
    void timerEvent(QTimerEvent *event) override;

    // A "ChangeOfState" advise: the state is read again when it names this dialog's point.
    void OnStateChange(const std::string &path);
    bool MayAct() const;
    // Shows a status line (84 or 85) or sets a button's caption.
    void SetText(int id, const std::string &text);
    void EnableControl(int id, bool on);
    // The network row by name; false when there is none.
    bool ReadNetwork(pxNetworkRecord &row);
    // Reads the point row into the state code and the shunt flag (0 and false without one);
    // with the reader-lock capability also the door's "Locked"; then the captions of 60 and 63.
    void ReadPointState();
    bool ApmExists();
    // The remembered name of [Commander Prefs] key; selects the first item beginning with it,
    // or item 0.
    static void SelectRemembered(ui::ComboBox &box, const char *key);
    void Send(std::uint16_t code) { SendOperatorCommand(link_, code, TargetPath()); }
    // Runs an action through the debounce: false (after a beep) when refused.
    bool TakeAction();
    std::string SelectedText(const ui::ComboBox *box) const;

    CommandLink link_;
    std::uint16_t capabilities_;
    std::uint16_t stateCode_ = 0;
    bool shunted_ = false;
    bool toggleSendsFirst_ = false;
    bool readerLocked_ = false;
    ActionPair first_{"&Open", 2}, second_{"&Close", 1}, third_{"&Pulse", 7};
    std::string network_, apm_, point_;

    // Tables (the dialog's own) and controls.
    pxNetwork networks_;
    pxAPM apms_;
    pxPoint points_;
    pxAccessPoint doors_;
    TpxBox<ui::ComboBox> *networkList_ = nullptr;
    TpxBox<ui::ComboBox> *apmList_ = nullptr; // none in the door dialog
    TpxBox<ui::ListBox> *pointList_ = nullptr; // none in the door dialog

    ui::TimerTable timers_{this}; // before the debounce, which kills its timer when it goes
    std::unique_ptr<ActionDebounce> debounce_;

private:
    void Respond();
    void SaveNames();

    CommandDialogHold hold_;
    StateChangeLink stateLink_;
};

} // namespace orvessa::client
