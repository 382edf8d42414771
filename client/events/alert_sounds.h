#pragma once
// The alarm of the event list: one sound file per priority, from section "Commander" (keys
// "AlertStringUrgent", "AlertStringHigh", "AlertStringMedium", "AlertStringLow").
#include <array>
#include <string>

namespace orvessa::client {

class AlertSounds {
public:
    static constexpr std::size_t FileLength = 255;

    // Reads the four keys: a value replaces that priority's file, an empty one clears it.
    void Read();
    // Priority 1 (Urgent) to 4 (Low); empty for any other.
    const std::string &File(int priority) const;
    // Levels 1-4 play that priority's file without waiting, or beep when it has none (or it
    // cannot be played); the beep level beeps; other levels do nothing.
    void Sound(int level) const;

private:
    std::array<std::string, 4> files_;
};

} // namespace orvessa::client
