#pragma once
// The APM state dialogs the network's APM menu entry "Properties" opens: the plain one (102,
// models 4410, 4420 and 4420e), the 4420p's (1) and the 4420k's (4), which add the panel's
// restarts and its initialisation, and the elevator's (3, elevator_state_dialog.h). Each shows
// the APM's row and its points as they are when it opens, and offers the reloads.
//
// They are modal for the operator but never stop the server: the dialog is shown
// application-modal and the call returns, so the ports, the queue and the modules keep their
// clock while it is open. The APM may therefore go away under an open dialog (it is destroyed,
// its network goes down): the dialog then closes, and no button reaches the APM after that.
#include "common/pxtables/pxtables.h"
#include "ioserver/app/io_server_services.h"
#include "platform/ui/dialog.h"

#include <functional>
#include <memory>
#include <string>

namespace orvessa {

class IOApm;

// What the state dialogs share: the APM they watch, the copy of its "apm" row, the statics,
// the enable box and the questions.
class ApmPropertiesDialog : public ui::Dialog {
    Q_OBJECT
public:
    enum Control {
        ID_INPUTS = 101,
        ID_DOORS = 102,
        ID_OUTPUTS = 103,
        ID_RELOAD_HOLIDAYS = 104,
        ID_RELOAD_SCHEDULES = 105,
        ID_RELOAD_CARDS = 106,
        ID_RELOAD_ALL = 107,
        ID_ENABLED = 108,
        ID_WARM_RESTART = 109,
        ID_COLD_RESTART = 110,
        ID_ADDRESS = 111,
        ID_TYPE = 112,
        ID_NAME = 113,
        ID_INITIALIZE = 114,
    };
    static constexpr int kNameLength = 30;

    ~ApmPropertiesDialog() override;

    // The APM's dialog, opened for the operator (see above); nullptr when it did not stay open.
    static ApmPropertiesDialog *Show(QWidget *parent, IOApm &apm, ApmDialog kind);
    // The APM is going away: its open dialogs close.
    static void CloseDialogsOf(const IOApm &apm);

    // The APM, or nullptr once it is gone.
    IOApm *Apm() const;
    // The panel's restarts, after "Are you sure?" (the 4420p's, the 4420k's and the elevator's).
    void CmWarmRestart(IOApm &apm);
    void CmColdRestart(IOApm &apm);
    bool HasRow() const { return hasRow_; }
    const pxAPMRecord &Row() const { return row_; }

protected:
    ApmPropertiesDialog(QWidget *parent, IOApm &apm, const ui::DialogResource &resource);

    void setupWindow() override;
    // The lists of the dialog's points.
    virtual void fillPoints(IOApm &apm) = 0;
    // The APM has no row: the box stays unchecked, the buttons usable.
    virtual void missingRow() {}
    // The box was changed by the operator.
    virtual void CmApmEnabled() = 0;
    // Responds to a button with a handler that runs only while the APM is there.
    void respondWithApm(int id, void (ApmPropertiesDialog::*handler)(IOApm &));
    template <typename D> void respondWithApm(int id, void (D::*handler)(IOApm &)) {
        respondWithApm(id, static_cast<void (ApmPropertiesDialog::*)(IOApm &)>(handler));
    }
    // Yes to a question with Yes and No.
    bool confirmed(const std::string &text, const std::string &caption = "WARNING");
    // The four reload buttons follow the APM's enabled state.
    void enableReloads(bool on);
    bool enabledChecked() const;
    // "Enabled" of the row from `from` to `to`; false when the row was not in state `from`.
    bool changeEnabled(IOApm &apm, const char *from, const char *to);
    std::string rowType() const { return row_.Text("Type"); }
    // The name of the APM's network ("" without one).
    static std::string NetworkOf(const IOApm &apm);
    // The debug markers of an initialisation.
    void debugMark(const char *text);
    // Every loaded card of each door marked to load again.
    static void reloadDoorCards(IOApm &apm);
    // "Closed Name" for state 1, "Open Name" for 2, "Pulse" for 7 (outputs only), else "Unknown".
    template <class Row> static std::string stateWord(int state, const Row &row, bool output) {
        if (state == 1)
            return row.Text("Closed Name");
        if (state == 2)
            return row.Text("Open Name");
        return output && state == 7 ? "Pulse" : "Unknown";
    }

private:
    // Runs a handler of the operator's; a close asked meanwhile (the APM went while a question
    // waited) comes after it, so the dialog never goes away under its own handler.
    void runHandler(const std::function<void(IOApm &)> &handler);

    std::weak_ptr<IOApm *> apm_;
    pxAPMRecord row_;
    bool hasRow_ = false;
    int handling_ = 0;
    bool closePending_ = false;
};

// Dialog 102: the APMs of models 4410, 4420 and 4420e. The enable box acts only when the row is
// in the opposite state.
class ApmStateDialog : public ApmPropertiesDialog {
    Q_OBJECT
public:
    static constexpr int kResourceId = 102;
    static const ui::DialogResource &Resource();

    ApmStateDialog(QWidget *parent, IOApm &apm);

    void CmReloadHolidays(IOApm &apm);
    virtual void CmReloadTimeSchedules(IOApm &apm);
    virtual void CmReloadCards(IOApm &apm);
    virtual void CmReloadAll(IOApm &apm);

protected:
    ApmStateDialog(QWidget *parent, IOApm &apm, const ui::DialogResource &resource);
    void fillPoints(IOApm &apm) override;
    void missingRow() override;
    void CmApmEnabled() override;
    // The time schedules of the dialog's model, without question.
    virtual void loadTimeSchedules(IOApm &apm);
};

// Dialog 1: the 4420p, with its restarts and its initialisation; the reloads of cards and of
// everything ask first.
class Apm4420pDialog : public ApmStateDialog {
    Q_OBJECT
public:
    static constexpr int kResourceId = 1;
    static const ui::DialogResource &Resource();

    Apm4420pDialog(QWidget *parent, IOApm &apm);

    void CmReloadCards(IOApm &apm) override;
    void CmReloadAll(IOApm &apm) override;
    void CmInitialize(IOApm &apm);

protected:
    Apm4420pDialog(QWidget *parent, IOApm &apm, const ui::DialogResource &resource, const char *model);
    void loadTimeSchedules(IOApm &apm) override;

private:
    const char *model_;
};

// Dialog 4: the 4420k, as the 4420p's.
class Apm4420kDialog : public Apm4420pDialog {
    Q_OBJECT
public:
    static constexpr int kResourceId = 4;
    static const ui::DialogResource &Resource();

    Apm4420kDialog(QWidget *parent, IOApm &apm);
};

} // namespace orvessa
