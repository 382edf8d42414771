#pragma once
// The APM of model 4420: on top of the 4410 it downloads the card format, the occupancy limit
// and the keypad-only digits from its "apm4420" row, marks the cards that override
// anti-passback, fills zones "J", "K" and "I" from the points' schedules, and reads a richer
// event grammar (power, battery, memory and tamper reports, more refusal reasons). The later
// models derive from it; for an object of the 4410 model it behaves as a 4410.
#include "ioserver/panels/apm4410.h"

namespace orvessa {

class IOApm4420 : public IOApm4410 {
public:
    IOApm4420(IONetwork &network, const std::string &name, bool flag);
    ~IOApm4420() override;

    void ProcessEvent(int panelAddress, const std::string &line, timedate::Seconds time) override;
    // The card format, occupancy and keypad lines, then the initialize line.
    void Initialize() override;
    // "U nn-[P]<card>;<letter>", "P" when the card overrides anti-passback on a one-door APM.
    void DownloadCardOf(int doorPoint, const std::string &card, const pxCardRecord &row, char letter) override;
    // Door 20's schedule fills zones "J" and "K", output 302's zone "I".
    void SendScheduleZones(int pointAddress, const std::string &schedule, bool skipEmpty) override;
    void AppendOptions(std::string &options) override;

    // "F nn-<Card Format>".
    virtual void SendCardFormat();
    // "L nn-<output>[X],<max>,<current>" for a one-door APM.
    virtual void SendOccupancy();
    // "K nn-<digits>" for 3 to 16 digits.
    virtual void SendKeypad();

protected:
    // The 4420 grammar, for a line already taken; other lines go to the 4410 grammar.
    void ReadEvent4420(int panelAddress, const std::string &line, timedate::Seconds time);
    // The lines of a model row, which the later models read from rows of their own.
    void QueueCardFormat(const std::string &format);
    void QueueKeypad(const std::string &keypadOnly);
    void QueueOccupancy(const std::string &output, bool entryHeadDisabled, const std::string &limit,
                        const std::string &current);
    // ",7:<buffer / 200>" and ",8:<timeout / 5>", each left out at 0.
    static std::string BufferOptions(const std::string &eventBuffer, const std::string &duplicateTimeout);

private:
    // One of two panel reports ("POWER LOSS" / "POWER RESTORED"), or a bad message.
    void readReport(const std::string &line, timedate::Seconds time, const char *first, int firstCode,
                    const char *second, int secondCode);
    void readMemory(const std::string &line, timedate::Seconds time);
    void readTamper(const std::string &line, timedate::Seconds time);
};

} // namespace orvessa
