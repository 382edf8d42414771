/*
 * Reads a sound file name for each of four priorities from the client's profile, then plays the
 * one matching an alarm level or beeps instead.
 */
#include "client/events/alert_sounds.h"

#include "client/events/client_events.h"
#include "common/names.h"
#include "platform/ini/ini.h"
#include "platform/sound/sound.h"

namespace orvessa::client {

namespace {

// Ordered by priority minus 1: File(2) returns what Keys[1] read.
constexpr const char *Keys[4] = {"AlertStringUrgent", "AlertStringHigh", "AlertStringMedium", "AlertStringLow"};

} // namespace

void AlertSounds::Read() {
    for (std::size_t i = 0; i < files_.size(); ++i)
        files_[i] = ini::profileString(ProgramTable[PT_TitleClient], Keys[i], "", FileLength + 1);
}

const std::string &AlertSounds::File(int priority) const {
    // Static, since the caller gets a reference that must outlive the call.
    static const std::string none;
    return priority >= 1 && priority <= 4 ? files_[static_cast<std::size_t>(priority - 1)] : none;
}

void AlertSounds::Sound(int level) const {
    if (level >= 1 && level <= 4) {
        const std::string &file = File(level);
        if (file.empty() || !sound::playFile(file))
            sound::beep();
    } else if (level == AlarmBeepLevel) {
        sound::beep();
    }
}

} // namespace orvessa::client
