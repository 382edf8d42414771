#pragma once
// Alarm sounds: a WAV file played without waiting (a new sound stops the one still playing),
// or the system beep. A path in the Windows form maps into the site folder. A test hook sees
// every play and beep instead of the sound device.
#include <functional>
#include <string>

namespace orvessa::sound {

// Starts playing the file and returns at once; false (nothing played, a line logged) when the
// file does not exist.
bool playFile(const std::string &path);
void beep();

struct SoundRequest {
    enum class Kind { File, Beep };
    Kind kind = Kind::Beep;
    std::string path; // the host path of a file
};

// While a hook is installed it receives every play and beep and nothing sounds. Returns the
// hook it replaced; an empty hook removes it.
using SoundHook = std::function<void(const SoundRequest &)>;
SoundHook setSoundHook(SoundHook hook);

} // namespace orvessa::sound
