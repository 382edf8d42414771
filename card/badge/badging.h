#pragma once
// The card program's link to the badge designer: the DDE conversation it drives the designer
// through (select a badge record, capture a picture, print a badge), the badge table it shares
// with the designer (one row per card, beside the badge layout file, a table file in every
// mode), the designer's mode and the start-up's state. One object for the whole program, made
// by the main window at set-up.
#include "common/dde/dde_conversation.h"
#include "common/pxtables/badge.h"
#include "common/pxtables/pxtables.h"
#include "custlib/badging_settings.h"

#include <memory>
#include <string>

namespace orvessa {

// The conversation with the designer: connect, execute, request and disconnect only.
class BadgeConv : public DDEConversation {
public:
    void OnAdviseData(DDETransaction &) override {}
    void OnTransactionComplete(DDETransaction &) override {}
};

// The fixed waits between designer commands. The default keeps the event loop running for the
// time (windows repaint, the designer's answers arrive) but holds the operator's input back
// until it ends; tests put a clock of their own.
class BadgeClock {
public:
    virtual ~BadgeClock() = default;
    virtual void Wait(int milliseconds);
};

class TBadging {
public:
    static constexpr const char *Service = "Cresmark";
    static constexpr const char *Topic = "Database";
    // The designer's modes, as its main window's title names them.
    enum Mode { ModeDemo = 0, ModeBrowse = 1, ModeServer = 2, ModeMaster = 3 };
    static constexpr int SelectWaitMs = 2000, CaptureAfterWaitMs = 1000;

    // The settings are read from the INI file now; no conversation yet.
    TBadging();
    ~TBadging();
    TBadging(const TBadging &) = delete;
    TBadging &operator=(const TBadging &) = delete;

    // The main window's conversation (not owned); null for none.
    void SetConversation(BadgeConv *conversation) { conversation_ = conversation; }
    bool HasConversation() const { return conversation_ != nullptr; }
    BadgeConv *Conversation() const { return conversation_; }
    // Null puts the default clock back.
    void SetClock(BadgeClock *clock);

    // Bracket every designer command: the outermost Open connects, its Close disconnects.
    bool Open();
    bool Close();
    int UseCount() const { return useCount_; }
    bool WaitForDesigner(int milliseconds);

    // False, with nothing sent, without a conversation or a designer that answers.
    bool SelectRecord(const char *number);
    bool Capture();
    bool Print();

    // False without badging installed ([Badge] "Exists"), or (FindBadge) without the row.
    bool FindBadge(const char *number, pxBadgeRecord &row);
    bool DeleteBadge(const char *number, bool deletePicture);
    // Writes the badge row of the new card row (see badging.cpp); the written flag, updated;
    // false without badging installed. The stored template text is not used.
    bool UpdateBadge(const pxCardRecord &stored, const char *storedTemplate, const pxCardRecord &row,
                     const char *templateText, bool newCard, bool written);

    // The host path of a row's picture file; empty when the row names none, the picture folder
    // is unknown, or PhotoFile is not a bare file name (said in the log, with the row).
    std::string PicturePath(const pxBadgeRecord &row) const;

    // The card number's leading digits as a number ("12ab" 12, "ab" 0): the row's Datakey.
    static double DataKey(const char *number);

    TBadgingSettings &Settings() { return settings_; }
    const TBadgingSettings &Settings() const { return settings_; }
    pxBadge &Table() { return *table_; }

    // The start-up's state (0-6), the designer's mode and the busy flag.
    int StartupState() const { return startupState_; }
    void SetStartupState(int state) { startupState_ = state; }
    int DesignerMode() const { return designerMode_; }
    void SetDesignerMode(int mode) { designerMode_ = mode; }
    bool Busy() const { return busy_; }
    void SetBusy(bool busy) { busy_ = busy; }

private:
    bool Execute(const char *text);
    void WriteBadgeRow(pxBadgeRecord &row, bool newCard, bool sameNumber, const pxCardRecord &stored, bool &written);
    bool MoveBadgeRow(pxBadgeRecord &row, const pxCardRecord &stored);

    BadgeConv *conversation_ = nullptr;
    std::unique_ptr<pxBadge> table_;
    int useCount_ = 0;
    int designerMode_ = ModeDemo;
    int startupState_ = 0;
    bool busy_ = false;
    TBadgingSettings settings_;
    BadgeClock defaultClock_;
    BadgeClock *clock_ = &defaultClock_;
};

// The program's badging link, set by the main window; null before its set-up and after it has
// closed (tests set their own).
TBadging *ProgramBadging();
void SetProgramBadging(TBadging *badging);

} // namespace orvessa
