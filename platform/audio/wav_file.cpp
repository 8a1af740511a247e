/*
 * Decodes the bytes of a PCM WAV file into 16-bit samples. Parse checks the RIFF header and walks
 * the chunks; the format chunk must precede the data, because it gives the sample width and
 * channel count needed to split it. The first data chunk ends the walk. Load reads a whole file
 * into memory and hands it to Parse.
 */
#include "platform/audio/wav_file.h"

#include <fstream>
#include <sstream>

namespace ss {

namespace {

// Joins two bytes with the low one first, whatever the machine's byte order: 0x44 0xAC gives
// 0xAC44, which is 44100. The cast to uint8_t keeps a byte above 127 from being sign-extended. The
// caller must make sure that at + 1 is in range.
uint32_t U16(std::string_view b, size_t at) {
    return static_cast<uint32_t>(static_cast<uint8_t>(b[at])) |
           static_cast<uint32_t>(static_cast<uint8_t>(b[at + 1])) << 8;
}
uint32_t U32(std::string_view b, size_t at) { return U16(b, at) | U16(b, at + 2) << 16; }

constexpr uint32_t kFormatPcm = 1;

}  // namespace

std::optional<WavFile> WavFile::Parse(std::string_view bytes, std::string& error) {
    if (bytes.size() < 12 || bytes.substr(0, 4) != "RIFF" || bytes.substr(8, 4) != "WAVE") {
        error = "not a RIFF WAVE file";
        return std::nullopt;
    }
    WavFile wav;
    bool haveFormat = false;
    size_t at = 12;
    // Chunks may come in any order and unknown ones (LIST, fact, ...) are skipped; each is
    // padded to an even length.
    while (at + 8 <= bytes.size()) {
        const std::string_view id = bytes.substr(at, 4);
        const size_t size = U32(bytes, at + 4);
        const size_t body = at + 8;
        // Compares with the bytes left after the chunk header; the subtraction cannot wrap,
        // because the loop condition keeps body within the file.
        if (size > bytes.size() - body) {
            error = "chunk '" + std::string(id) + "' runs past the end of the file";
            return std::nullopt;
        }
        if (id == "fmt ") {
            if (size < 16) {
                error = "format chunk too short";
                return std::nullopt;
            }
            const uint32_t format = U16(bytes, body);
            wav.channels = static_cast<int>(U16(bytes, body + 2));
            wav.sampleRate = static_cast<int>(U32(bytes, body + 4));
            wav.bitsPerSample = static_cast<int>(U16(bytes, body + 14));
            if (format != kFormatPcm) {
                error = "not PCM (format " + std::to_string(format) + ")";
                return std::nullopt;
            }
            if (wav.channels < 1 || wav.sampleRate < 1 ||
                (wav.bitsPerSample != 8 && wav.bitsPerSample != 16)) {
                error = "unsupported PCM layout (" + std::to_string(wav.channels) + " channels, " +
                        std::to_string(wav.sampleRate) + " Hz, " + std::to_string(wav.bitsPerSample) +
                        " bits)";
                return std::nullopt;
            }
            haveFormat = true;
        } else if (id == "data") {
            if (!haveFormat) {
                error = "data chunk before the format chunk";
                return std::nullopt;
            }
            const size_t width = static_cast<size_t>(wav.bitsPerSample / 8);
            const size_t frameBytes = width * static_cast<size_t>(wav.channels);
            // Dividing first drops an incomplete last frame: 10 bytes of 16-bit stereo have 4-byte
            // frames, so 2 frames and 4 samples are kept.
            const size_t count = size / frameBytes * static_cast<size_t>(wav.channels);
            wav.samples.resize(count);
            for (size_t i = 0; i < count; ++i) {
                // 16-bit data is already signed. 8-bit data is unsigned with silence at 128, so 0
                // becomes -32768, 128 becomes 0 and 255 becomes 32512.
                if (width == 2)
                    wav.samples[i] = static_cast<int16_t>(static_cast<uint16_t>(U16(bytes, body + 2 * i)));
                else
                    wav.samples[i] = static_cast<int16_t>(
                        (static_cast<int>(static_cast<uint8_t>(bytes[body + i])) - 128) * 256);
            }
            return wav;
        }
        // The padding byte is not counted in size: a body of 5 bytes moves on by 6.
        at = body + size + (size & 1);
    }
    error = haveFormat ? "no data chunk" : "no format chunk";
    return std::nullopt;
}

std::optional<WavFile> WavFile::Load(const std::string& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot open " + path;
        return std::nullopt;
    }
    std::ostringstream all;
    all << in.rdbuf();
    const std::string bytes = all.str();
    return Parse(bytes, error);
}

}  // namespace ss
