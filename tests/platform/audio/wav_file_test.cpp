// Reading WAV data: the layouts a clip may come in and the damage a file may have.
#include "platform/audio/wav_file.h"

#include <gtest/gtest.h>

#include <string>

namespace ss {
namespace {

// Writes the low byte first, so U16(0x0102) becomes the bytes 02 01. The braces build the string
// from a list of two chars, which keeps zero bytes that a C string would end on.
std::string U16(uint32_t v) { return {static_cast<char>(v & 0xff), static_cast<char>(v >> 8 & 0xff)}; }
std::string U32(uint32_t v) { return U16(v & 0xffff) + U16(v >> 16); }

// Builds a complete format chunk with a 16-byte body. The frame size and byte rate are derived:
// two channels of 16 bits at 22050 give 2 * 16 / 8 = 4 bytes a frame and 88200 bytes a second.
// Nothing is checked, so the refusal cases can ask for zero channels or 24 bits.
std::string Fmt(uint32_t format, uint32_t channels, uint32_t rate, uint32_t bits) {
    const uint32_t align = channels * bits / 8;
    return "fmt " + U32(16) + U16(format) + U16(channels) + U32(rate) + U32(rate * align) + U16(align) +
           U16(bits);
}
// The size field holds the body's length without the padding: "abc" is written with size 3 but
// takes four bytes. A reader must step over that extra byte to find the next chunk.
std::string Chunk(const std::string& id, const std::string& body) {
    return id + U32(static_cast<uint32_t>(body.size())) + body +
           (body.size() % 2 ? std::string(1, '\0') : "");
}
// The 4 counts the "WAVE" tag; the RIFF tag and the size field itself are left out.
std::string Riff(const std::string& chunks) {
    return "RIFF" + U32(static_cast<uint32_t>(4 + chunks.size())) + "WAVE" + chunks;
}

TEST(AudioWavFile, ReadsPcmLayoutsAndSkipsChunksItDoesNotNeed) {
    const std::string pcm16 = U16(0x0102) + U16(0xfffe) + U16(0x7fff) + U16(0x8000);
    // 8-bit bytes are unsigned, so each is expected as (byte - 128) * 256: 0x80 gives 0, 0xff
    // gives 32512 and 0x00 gives -32768. That string needs its explicit length because it ends in
    // a zero byte. In the half-frame case three data bytes hold one 2-byte frame, so only the 5
    // remains.
    const struct {
        const char* name;
        std::string bytes;
        int channels, rate, bits;
        std::vector<int16_t> samples;
    } cases[] = {
        {"16-bit mono",
         Riff(Fmt(1, 1, 44100, 16) + Chunk("data", pcm16)),
         1,
         44100,
         16,
         {0x0102, -2, 32767, -32768}},
        {"16-bit stereo",
         Riff(Fmt(1, 2, 22050, 16) + Chunk("data", pcm16)),
         2,
         22050,
         16,
         {0x0102, -2, 32767, -32768}},
        {"8-bit, centred on 128",
         Riff(Fmt(1, 1, 8000, 8) + Chunk("data", std::string("\x80\xff\x00", 3))),
         1,
         8000,
         8,
         {0, 127 * 256, -128 * 256}},
        {"odd-sized chunk before the data",
         Riff(Fmt(1, 1, 44100, 16) + Chunk("LIST", "abc") + Chunk("data", pcm16)),
         1,
         44100,
         16,
         {0x0102, -2, 32767, -32768}},
        {"a trailing half frame is dropped",
         Riff(Fmt(1, 1, 44100, 16) + Chunk("data", U16(5) + "\x01")),
         1,
         44100,
         16,
         {5}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        auto wav = WavFile::Parse(c.bytes, error);
        ASSERT_TRUE(wav) << error;
        EXPECT_EQ(c.channels, wav->channels);
        EXPECT_EQ(c.rate, wav->sampleRate);
        EXPECT_EQ(c.bits, wav->bitsPerSample);
        EXPECT_EQ(c.samples, wav->samples);
        // The samples of all channels sit in one list, so the count is divided by the channels
        // first: the stereo case has 4 samples, 2 frames, and lasts 2 / 22050 seconds.
        EXPECT_DOUBLE_EQ(static_cast<double>(c.samples.size()) / c.channels / c.rate, wav->Seconds());
    }
}

TEST(AudioWavFile, RefusesWhatIsNotWholePcm) {
    // Both chunks are well formed, so a case that uses one fails for the other part it is given.
    const std::string fmt = Fmt(1, 1, 44100, 16);
    const std::string data = Chunk("data", U16(1) + U16(2));
    const struct {
        const char* name;
        std::string bytes;
        // Text the error must contain, which shows that Parse stopped for the intended cause and
        // not an earlier one.
        const char* reason;
    } cases[] = {
        {"empty", "", "RIFF"},
        {"another RIFF kind", "RIFF" + U32(4) + "AVI ", "RIFF"},
        {"float samples", Riff(Fmt(3, 1, 44100, 32) + data), "PCM"},
        {"24-bit", Riff(Fmt(1, 1, 44100, 24) + data), "24 bits"},
        {"no channels", Riff(Fmt(1, 0, 44100, 16) + data), "0 channels"},
        {"no format chunk", Riff(data), "format"},
        {"no data chunk", Riff(fmt), "data"},
        {"data cut short", Riff(fmt + "data" + U32(4000) + U16(1)), "past the end"},
        {"format chunk cut short", Riff("fmt " + U32(8) + U32(0) + U32(0) + data), "format"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        EXPECT_FALSE(WavFile::Parse(c.bytes, error));
        EXPECT_NE(std::string::npos, error.find(c.reason)) << error;
    }
}

}  // namespace
}  // namespace ss
