#pragma once
// The APM of model 4420p: a panel with expansion modules that numbers its event reports, so
// that the server keeps the last number it took ("Last Message") and asks the panel again for
// any it missed, after a line fault as after a restart. On top of the 4420e it sends its
// modules, panic times, keypad settings, input supervision, the network password and the
// keypad index, a point schedule per input and output number, three-digit output and input
// commands, door timing, text and lock, and restarts; its options, card format, occupancy and
// site codes come from its "apm4420p" row. Model 4420k derives from it.
#include "ioserver/panels/apm4420e.h"

#include <string_view>

class pxAPM4420pRecord;

namespace orvessa {

class IOApm4420p : public IOApm4420e {
public:
    // The panel numbers its events 0-64999, then starts at 0 again. A number counts as newer
    // than another when it lies less than half the range ahead of it.
    static constexpr int kEventNumbers = 65000;
    static constexpr int kNewerRange = 32499;

    // Point states of the 4420p's own replies and event lines.
    static constexpr int kStatePointFailed = 12;
    static constexpr int kStatePulseRefused = 15;

    IOApm4420p(IONetwork &network, const std::string &name, bool flag);
    ~IOApm4420p() override;

    // The point schedules when a point's row asks for them, then the points' own reload.
    void RefreshPoints(bool reload) override;
    // Refused outputs, pulses and queries, and the query answers " N", " F", " ~", " !", " %".
    void OnResponse(int pointAddress, int code, int result) override;
    // Takes the event's number (asking for any it missed), then the 4420p grammar.
    void ProcessEvent(int panelAddress, const std::string &line, timedate::Seconds time) override;
    // The 4420e initialize, then the event numbers start over and the modules, site codes,
    // holidays, point schedules, password, keypad index and event numbering follow.
    void Initialize() override;
    void Modified() override;
    // Zone rows of the zone table: all of them when asked with no point and no schedule,
    // else those changed since they were sent.
    void SendScheduleZones(int pointAddress, const std::string &schedule, bool skipEmpty) override;
    void AppendOptions(std::string &options) override;
    void OpenStateDialog() override;
    // "O nn-P;<output>:<seconds>": up to 120 s, outputs 1-4 up to 9 s, 5 s when none is given.
    void PulseOutput(int pointAddress, int seconds) override;
    void SetOutput(int pointAddress, bool on) override;
    void ShuntInput(int pointAddress) override;
    void UnshuntInput(int pointAddress) override;
    void ReloadTimeSchedules() override;
    void ColdRestart() override;
    void WarmRestart() override;
    // "O nn-Q;<output>:S" (a door by its lock output, 1 or 3) and "I nn-Q;<input>:S".
    void QueryDoor(int doorPoint) override;
    void QueryInput(int pointAddress) override;
    void QueryOutput(int pointAddress) override;
    void SendCardFormat() override;
    void SendOccupancy() override;
    // "I nn-T;<input>:<letters>" and "O nn-T;<output>:<letters>", a line per point.
    void SendPointSchedules() override;
    void SendSiteCodes() override;

    // "B nn-Q;#": the panel answers with the oldest, a middle and the newest number it holds.
    void RequestEventBuffer() override;
    // Every zone row as it stands, then the doors' access intervals.
    virtual void SendZoneTable(bool skipEmpty);

    // Door timing of door 20 (first and second) or, without a first, door 21 (third and fourth).
    void SendDoorTimes(const char *first, const char *second, const char *third, const char *fourth);
    // door 0 for door 20, 1 for door 21.
    void SendDoorText(const char *text, int door);
    void SendDoorLocked(const std::string &flag, int door);
    // [Database Prefs] "KPIndex".
    void SendKeypadIndex();
    void SendNetworkPassword();
    void StartEvents();
    // Modules, panic times, the keypad, its schedule and the supervision of inputs 1 and 2.
    void SendModules();

    // The event numbers start over at 0, in the model row too.
    void ResetEventNumbers();
    // The reply of "B nn-Q;#" (a plain reply only): everything is in ("B nn-F"), or the panel
    // is asked for what came after the last event taken.
    void BufferQueryReply(std::string_view reply, int state);
    // An event number that is not the next one: asks for the missing ones, or closes the
    // replay it ends.
    void TrackEventNumber(int n);

    // The number a read's lines moved, written to "Last Message" once the read's lines are all
    // taken (IONetwork::EndOfRead): one write a read instead of one an event.
    bool numberWaiting() const { return numberWaiting_; }
    void WriteWaitingNumber();

    int lastEvent() const { return lastEvent_; }
    bool replayPending() const { return replayPending_; }
    int replayFrom() const { return replayFrom_; }
    int replayTo() const { return replayTo_; }
    int bufferOldest() const { return bufferOldest_; }
    int bufferMiddle() const { return bufferMiddle_; }
    int bufferNewest() const { return bufferNewest_; }

    // n lies ahead of last by 1 to kNewerRange numbers, over the wrap too.
    static bool Newer(int n, int last);
    static int NextNumber(int n) { return (n + 1) % kEventNumbers; }
    static int PreviousNumber(int n) { return (n + kEventNumbers - 1) % kEventNumbers; }

protected:
    // The APM's model row: its "apm4420p" row. The 4420k reads the same fields from a row of
    // its own, so every download of the model row serves both.
    virtual bool FindModelRow(pxAPM4420pRecord &row);
    // Last event from the model row's "Last Message" (0 without the row); the row found or not
    // is what SaveLastMessage goes by.
    void ReadStoredEventNumber();
    bool modelRowFound() const { return modelRowFound_; }
    // "Last Message" of the model row, at once, or, while the network takes a read's lines,
    // once they are all taken and handed on: the stored number never counts an event the
    // server has not passed on, and a lost write costs a replay, never an event.
    void SaveLastMessage(int number);
    // The write itself; the 4420k keeps the number in a row of its own. A row found missing
    // when the APM was made or its numbers last started over is left alone until the next
    // start (initialize, modified).
    virtual void WriteLastMessage(int number);
    // Without the model row: ",9,B,C:F", after ",3" when the APM has anti-passback.
    void AppendNoRowOptions(std::string &options);
    // The options of the model row from ",1" (followed by `egress`) to ",D".
    void AppendRowOptions(const pxAPM4420pRecord &row, const char *egress, std::string &options);
    // "A nn-P;<on time>,<timeout>", each as a two-digit number.
    virtual void QueuePanicTimes(const std::string &onTime, const std::string &timeout);
    // The state an "OUTPUT" report sets: 1 for "ON", 2 for "OFF".
    virtual int OutputReportState(bool on) const { return on ? 1 : 2; }
    // The point of the number an input report ("#nnn", "#n") gives: input number + 100.
    virtual int InputReportPoint(int number) const { return InputAddress(number); }
    // "B nn-R;#<from>-<to>", or "B nn-R;#<from>-" when the range goes over the wrap.
    void RequestReplay(int from, int to);
    // "B nn-F", while the panels are not holding their events.
    void EndReplay();
    // The 4420p grammar, for a line already taken and cut before its number.
    void ReadEvent4420p(int panelAddress, const std::string &line, timedate::Seconds time);
    // A line once its number is taken and cut off; the elevator reads its card lines itself.
    virtual void ReadNumberedEvent(int panelAddress, const std::string &line, timedate::Seconds time) {
        ReadEvent4420p(panelAddress, line, time);
    }

private:
    void setLastEvent(int number);
    void takeEventNumber(int n);
    void askBeyondReplay(int n);
    void closeReplayAt(int n);
    void readInput(const std::string &line, timedate::Seconds time);
    void readDoorContact(int panelAddress, const std::string &line, timedate::Seconds time);
    void readOutput(const std::string &line, timedate::Seconds time);
    void sendSupervision(int supervised);
    std::string keypadLetters(const std::string &schedule) const;
    void sendChangedZones(bool all, bool skipEmpty);

    int lastEvent_ = 0;
    bool replayPending_ = false;
    int replayFrom_ = 0;
    int replayTo_ = 0;
    int bufferOldest_ = 0;
    int bufferMiddle_ = 0;
    int bufferNewest_ = 0;
    // The buffer's numbers stand until the last event taken reaches its newest: a report kept
    // longer would, over the wrap, read as ahead of every later number.
    bool bufferCurrent_ = false;
    bool modelRowFound_ = false;
    bool numberWaiting_ = false;
    int waitingNumber_ = 0;
};

} // namespace orvessa
