#pragma once
// The door-card update and the card deletion as the operator sees them: a progress dialog
// ("Updating Database...", resource 710) that the caller makes with what changed and runs
// modally. Its set-up posts the close request to itself, and the request does the work
// (DoorCardWork), so the work starts once the dialog is on screen; when it is done the
// dialog closes itself (IDCANCEL).
//
// The dialog has no close box: neither the close command, Escape, a second close request nor
// the operator's log-off at the commander station starts the work again or ends it half way.
#include "common/pxtables/pxtables.h"
#include "dbshell/door_cards/door_card_plan.h"
#include "dbshell/door_cards/door_card_work.h"
#include "dbshell/dialogs/progress_dialog.h"

#include <string>

namespace orvessa {

inline constexpr int kCardProgressDialog = 710;
inline constexpr const char *kCardProgressTitle = "Updating Database...";

// A progress dialog that shows a door-card run: the run's progress goes to its controls.
class TCardProgress : public TProgressDialog, public DoorCardProgress {
    Q_OBJECT
public:
    explicit TCardProgress(QWidget *parent);

    void SetCountText(const std::string &label, int i, int n) override;
    void SetProgress(long position, long maximum) override;
    void SetMeterText(const std::string &text) override;
    void HideMeter() override;
    bool PumpMessages() override;
};

class CardUpdate : public TCardProgress {
    Q_OBJECT
public:
    // Kind 5: the cards on the doors (hash numbers) of an access group.
    CardUpdate(const CardTextList &cards, const CardTextList &doors, QWidget *parent, int opcode, bool add);
    // Kind 5 for a whole access-group save: its door-card changes worked out beforehand.
    CardUpdate(const DoorCardPlan &plan, QWidget *parent, int opcode);
    // Kind 4: the cards that joined (add) or left the card group.
    CardUpdate(const char *cardGroup, const CardTextList &cards, QWidget *parent, int opcode, bool add);
    // Kind 7: one card saved.
    CardUpdate(const pxCardRecord &card, QWidget *parent, int opcode);
    // Kind 0: an APM reinitialised or a network saved.
    CardUpdate(const pxAPMRecord &apm, QWidget *parent, int mode);
    // Kind 8: a door saved.
    CardUpdate(const pxPointRecord &door, QWidget *parent, int mode);

    int Kind() const { return kind_; }
    bool IsRunning() const { return state_ == State::running; }
    bool HasRun() const { return state_ == State::done; }
    // The run is done, and a door table refused some of its rows (or did not keep them).
    bool WritesRefused() const { return refused_; }

    // The close request: the work, once.
    virtual void Run();

protected:
    CardUpdate(QWidget *parent, int kind);

    void setupWindow() override;
    void cleanupWindow() override;
    bool canClose() override;
    void EvSysCommand(int command) override;
    bool event(QEvent *event) override;
    virtual void DoWork(DoorCardWork &work);

private:
    void Work();

    enum class State { waiting, running, done };

    int kind_;
    State state_ = State::waiting;
    pxAPMRecord apm_;
    pxCardRecord card_;
    pxPointRecord point_;
    std::string cardGroup_;
    const CardTextList *cards_ = nullptr; // the caller's
    const CardTextList *doors_ = nullptr; // the caller's
    const DoorCardPlan *plan_ = nullptr;   // the caller's
    int mode_ = 0;
    int opcode_ = 0;
    bool add_ = false;
    bool refused_ = false;
};

// Kind 9: the card leaves every door, access group and card group. The caller deletes the
// card's own row afterwards.
class CardDelete : public CardUpdate {
    Q_OBJECT
public:
    CardDelete(const char *card, QWidget *parent);

protected:
    void DoWork(DoorCardWork &work) override;

private:
    std::string card_;
};

// After a run: when a door table refused some of its rows, tells the operator as a refused
// write of the door-card table "apcard" (the panels keep what the rows say), and answers false.
bool ToldWhenDoorCardsRefused(const CardUpdate &update, QWidget *parent);

} // namespace orvessa
