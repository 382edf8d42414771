/*
 * Builds all samples in memory before writing, because the headers in front of them carry their
 * byte count.
 */
#pragma once
// A small PCM WAV file (mono, 16 bits, 8000 samples a second) of a tone, for the sound tests.
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

namespace orvessa::test {

inline void writeWaveFile(const std::filesystem::path &path, int milliseconds = 200) {
    std::filesystem::create_directories(path.parent_path());
    // 200 ms gives 8000 * 200 / 1000 = 1600 samples, or 3200 data bytes. The product is taken in
    // 32 bits, so it wraps above 536870 ms.
    const std::uint32_t rate = 8000, samples = rate * static_cast<std::uint32_t>(milliseconds) / 1000;
    std::string data;
    for (std::uint32_t i = 0; i < samples; ++i) {
        const auto v = static_cast<std::int16_t>(8000 * std::sin(i * 2 * M_PI * 440 / rate));
        data.push_back(static_cast<char>(v & 0xFF));
        data.push_back(static_cast<char>((v >> 8) & 0xFF));
    }
    auto le = [](std::uint32_t v, int bytes) {
        std::string s;
        for (int i = 0; i < bytes; ++i)
            s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
        return s;
    };
    std::ofstream out(path, std::ios::binary);
    // The 36 counts the header bytes after the size field: 4 for "WAVE", 24 for the fmt chunk, 8
    // for the data chunk's head.
    out << "RIFF" << le(36 + static_cast<std::uint32_t>(data.size()), 4) << "WAVE"
        << "fmt " << le(16, 4) << le(1, 2) << le(1, 2) << le(rate, 4) << le(rate * 2, 4) << le(2, 2) << le(16, 2)
        << "data" << le(static_cast<std::uint32_t>(data.size()), 4) << data;
}

} // namespace orvessa::test
