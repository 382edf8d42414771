#pragma once
// MaxOccupancyDialog: the occupancy limit of an APM with anti-passback - the most people
// inside, the count it starts from, whether the entry reader stops at the most, and the relay
// that signals it. It edits the caller's OccupancySettings, whose capacity limit (the APM's
// card capacity) the maximum may not pass.
#include "platform/ui/dialog.h"

#include <cstdint>

namespace orvessa {

struct OccupancySettings {
    std::int32_t maximum = 0;
    std::int32_t starting = 0;
    bool disableEntry = false;
    std::int32_t outputRelay = 0;
    std::int32_t capacityLimit = 0;
};

class MaxOccupancyDialog : public ui::Dialog {
    Q_OBJECT
public:
    enum Control { MaximumId = 138, StartingId = 136, DisableEntryId = 158, RelayId = 165 };
    static constexpr int kMessageOverCapacity = 588;

    MaxOccupancyDialog(QWidget *parent, OccupancySettings *settings);
    ~MaxOccupancyDialog() override;

    void LoadValues();
    // OK: a maximum above the capacity limit keeps the dialog open and the record as it was.
    bool CanClose();
    // Only OK asks CanClose; Cancel closes with the record untouched.
    void closeWindow(int code) override;

protected:
    void setupWindow() override;

private:
    OccupancySettings *settings_;
};

// The number a text starts with (an empty or non-numeric text is 0), as the editors read
// their stored and typed numbers.
std::int32_t LeadingNumber(const std::string &text);

} // namespace orvessa
