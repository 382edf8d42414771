#pragma once
// An alarm input and a relay output of an APM. Each keeps its "inputpt" or "outputpt" row beside
// the point row, mirrors the panel's reports in "Current State", posts the configured events,
// runs the configured modules and carries out the commands of its kind; the output also sends
// its input interlocks.
#include "ioserver/points/point.h"

#include <string>

namespace orvessa {

class IOInputPoint : public IOPoint {
public:
    IOInputPoint(IOApm &apm, const std::string &name, int address, bool flag);

    void OnScheduleChange(bool active) override;
    void Initialize(bool download) override;
    void Modified(bool download) override;
    void RequestState() override;
    void SetMode(bool active) override;
    void HandleCommand(const std::string &target, const NMessage &message) override;
    void SetState(int address, int code, timedate::Seconds time) override;

private:
    bool readInputRow();
    // Writes the state when it differs, and publishes it.
    void changeState(int state);

    pxInputPointRecord input_;
    bool getStates_ = true;
};

class IOOutputPoint : public IOPoint {
public:
    // The interlock line "O nn-I;oo:" and its input numbers fit in this many characters.
    static constexpr std::size_t kInterlockLineLength = 31;

    IOOutputPoint(IOApm &apm, const std::string &name, int address, bool flag);

    void OnScheduleChange(bool active) override;
    void Initialize(bool download) override;
    void Modified(bool download) override;
    void RequestState() override;
    void SetMode(bool active) override;
    void HandleCommand(const std::string &target, const NMessage &message) override;
    void SetState(int address, int code, timedate::Seconds time) override;

    // "O nn-I;oo:i,j,..." for the interlocks of type "0"; empty without any.
    std::string InterlockLine();
    void SendInterlocks();

private:
    bool readOutputRow();
    void changeState(int state);
    void runModule(pxOutputPointRecord::FieldName module, int code, const std::string &extra, bool command) const;

    pxOutputPointRecord output_;
    int getStates_ = 1;
    bool interlocksCutLogged_ = false;
};

// The model code inputs and outputs keep: 3 4420e, 4 4420p, 5 4420k, 1 any other (or no row).
int InputOutputModelCode(const std::string &apm, const std::string &network);

} // namespace orvessa
