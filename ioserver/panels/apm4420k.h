#pragma once
// The APM of model 4420k, the most complete panel: the 4420p's behaviour over its own
// "apm4420k" row (the event numbers live in that row's "Last Message"), plus the door opened on
// egress, timed anti-passback, limited-use cards with their date range, a custom Wiegand card
// format, sentinel messages and an initialize order of its own. Unlike the 4420p, a modified
// APM keeps its event numbers, and an "OUTPUT" report's "ON" and "OFF" set states 2 and 1.
// The elevator APM derives from it.
#include "common/pxtables/pxtables.h"
#include "ioserver/panels/apm4420p.h"

namespace orvessa {

class IOApm4420k : public IOApm4420p {
public:
    IOApm4420k(IONetwork &network, const std::string &name, bool flag);
    ~IOApm4420k() override;

    // The point schedules when a point's row asks for them, then the points' own reload.
    void RefreshPoints(bool reload) override;
    // The event numbers start over and the card format goes ahead of the initialize line;
    // then occupancy, keypad and the model lines (modules to the custom Wiegand format).
    void Initialize() override;
    // The points' reload, then the model lines; the event numbers are kept.
    void Modified() override;
    void AppendOptions(std::string &options) override;
    void OpenStateDialog() override;
    // "U nn-[P]<card>:<letters>", ending ";L:<start>-<end>" for a card with both dates while
    // the model row last read has limited use on.
    void SendCardIntervalsOf(int doorPoint, const std::string &card, const pxCardRecord &row,
                             const std::string &letters) override;
    void SendCardFormat() override;

    // "w nn-<part>" for each of the first two ";"-parts of "Custom Wiegand".
    virtual void SendCustomWiegand();
    // "p nn-<Timed Antipassback>", as stored, while the model row last read has it above 0.
    void SendPFlag();

protected:
    // The "apm4420p" fields of the "apm4420k" row.
    bool FindModelRow(pxAPM4420pRecord &row) override;
    void WriteLastMessage(int number) override;
    // Each time as stored, a one-character one with a leading "0": "5", "120" -> "05,120".
    void QueuePanicTimes(const std::string &onTime, const std::string &timeout) override;
    int OutputReportState(bool on) const override { return on ? 2 : 1; }
    // Looks the "apm4420k" row up again; the row (or that it is missing) is the one last read.
    bool readModelRow();
    const pxAPM4420kRecord &lastReadRow() const { return lastRead_; }

private:
    // Modules, site codes, holidays, point schedules, password, keypad index, event numbering,
    // timed anti-passback and the custom Wiegand format, the tail of both sequences.
    void sendModelLines();

    pxAPM4420kRecord lastRead_;
    bool lastReadFound_ = false;
};

} // namespace orvessa
