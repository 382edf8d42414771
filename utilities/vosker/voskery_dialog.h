#pragma once
// The table utility's one window: a table chosen from a folder, its header properties, verify
// and rebuild of that table, and rebuild of every table of the database or history folder, with
// four gauges for the rebuild's phases and the result in the message line.
#include "platform/ui/dialog.h"
#include "utilities/vosker/table_engine.h"

#include <array>
#include <memory>
#include <string>

class TGauge;

namespace orvessa::utilities {
class RebuildRun;
}

class TVoskery32 : public orvessa::ui::Dialog {
    Q_OBJECT
public:
    static constexpr int ResourceId = 12345;
    enum ControlId {
        IdTable = 5000,
        IdByDirectory = 1001,
        IdVerifySingle = 102,
        IdRebuildSingle = 103,
        IdRebuildAllDatabase = 106,
        IdRebuildAllHistory = 107,
        IdBlockSize = 200,
        IdCodePage = 201,
        IdFields = 202,
        IdIndexes = 203,
        IdAuxPasswords = 204,
        IdReferences = 205,
        IdRestructureVersion = 206,
        IdTableLevel = 207,
        IdValidities = 208,
        IdRecordSize = 209,
        IdMessage = 243,
    };
    enum GaugeIndex { HeaderGauge = 0, IndexesGauge, DataGauge, RebuildGauge };

    explicit TVoskery32(QWidget *parent = nullptr);
    ~TVoskery32() override;

    // The one instance, through which the engine's progress reaches the gauges.
    static TVoskery32 *Instance() { return instance_; }
    TGauge &Gauge(GaugeIndex which) const { return *gauges_[which]; }

    // A progress report of the rebuild: phase 0 header, 1 indexes, 2 data, 8 rebuild; others
    // change nothing.
    void Progress(int phase, int percent);

    void CmRebuildSingle();
    void CmVerifySingle();
    void CmRebuildAllDatabase();
    void CmRebuildAllHistory();
    void CmByDirectory();
    void EnTableChanged();
    void ShowTableInfo();

protected:
    void setupWindow() override;

private:
    std::string TableName(int max) const;
    void SetStatic(int id, const std::string &text);
    void ClearStatics();
    void ResetGauges();
    void RebuildWithin(orvessa::utilities::RebuildRun &run);
    void RebuildAll(const std::string &key, const std::string &defaultFolder, const char *done);
    void placeValueStatics();
    void placeGauges();

    static TVoskery32 *instance_;
    std::array<TGauge *, 4> gauges_{};
    std::unique_ptr<TTableEngine> engine_;
};

// Registers dialog 12345 with the program's resources.
void RegisterVoskeryResources();
