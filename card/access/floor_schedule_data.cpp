/*
 * Builds floor schedule items from an access schedule or a stored row, and moves use count and
 * state together as uses come and go. A stored row sets timesUsed_ and usesRead_ alike; AddUse and
 * ReleaseUse then move only timesUsed_, and that difference is what a save adds to the row.
 */
#include "card/access/floor_schedule_data.h"

#include "common/pxtables/pxtables.h"

#include <climits>
#include <cstdlib>
#include <cstring>

int StoredNumber(const char *text) {
    if (!text)
        return 0;
    const long value = std::strtol(text, nullptr, 10);
    return value > INT_MAX ? INT_MAX : value < INT_MIN ? INT_MIN : static_cast<int>(value);
}

FloorScheduleData::FloorScheduleData(const AccessScheduleData &schedule) : schedule_(schedule.GetScheduleName()) {
    access_.SetFirstText(schedule.Access().GetFirstText());
    access_.SetSecondText(schedule.Access().GetSecondText());
    access_.SetThirdText(schedule.Access().GetThirdText());
}

FloorScheduleData::FloorScheduleData(const pxFloorScheduleRecord &row) : schedule_(row.Text("Schedule")) {
    access_.SetFirstText(row.Text("APName"));
    access_.SetSecondText(row.Text("Hash Number"));
    access_.SetThirdText("Floor");
    id_ = StoredNumber(row.Text("ID"));
    timesUsed_ = usesRead_ = StoredNumber(row.Text("Times Used"));
    const char *state = row.Text("ModState");
    state_ = *state ? StoredNumber(state) : kFloorUnchanged;
    fromRow_ = true;
}

void FloorScheduleData::AddUse() {
    ++timesUsed_;
    state_ = kFloorChanged;
}

void FloorScheduleData::ReleaseUse() {
    if (timesUsed_ > 0)
        --timesUsed_;
    // A pair with one use drops to 0 and state 4; releasing it again changes nothing, and AddUse
    // brings it back to state 3.
    state_ = timesUsed_ <= 0 ? kFloorUnused : kFloorChanged;
}

// Slot, uses and panel play no part, so a new pair matches its stored row before it has a slot.
bool FloorScheduleData::operator==(const FloorScheduleData &other) const {
    return std::strcmp(GetHash(), other.GetHash()) == 0 && std::strcmp(GetScheduleName(), other.GetScheduleName()) == 0;
}
