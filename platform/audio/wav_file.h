#pragma once
// A PCM WAV clip read into memory: its format and its samples widened to 16 bits. Reads the
// files the game ships (16-bit mono 44.1 kHz) and any other plain PCM WAV of 8 or 16 bits;
// compressed or float data is refused. Pure data, any thread.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ss {

class WavFile {
 public:
    int channels = 0;
    int sampleRate = 0;            // frames per second
    int bitsPerSample = 0;         // as stored in the file: 8 or 16
    std::vector<int16_t> samples;  // interleaved by channel; 8-bit data is scaled up

    // Frames, and seconds at the clip's own rate.
    size_t Frames() const { return channels > 0 ? samples.size() / static_cast<size_t>(channels) : 0; }
    double Seconds() const { return sampleRate > 0 ? static_cast<double>(Frames()) / sampleRate : 0.0; }

    // Nullopt, with the reason in `error`, for anything that is not a whole PCM WAV.
    static std::optional<WavFile> Parse(std::string_view bytes, std::string& error);
    static std::optional<WavFile> Load(const std::string& path, std::string& error);
};

}  // namespace ss
