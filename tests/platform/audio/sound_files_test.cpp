// The clips the game ships: present, in the one format the game writes, audible, short, and
// exactly what the generator makes; and the music loop, which joins its own start without a click.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "platform/audio/wav_file.h"

namespace ss {
namespace {

namespace fs = std::filesystem;

const fs::path kSounds = SS_SOURCE_DIR "/content/sounds";

struct ClipCase {
    const char* name;
    double minSeconds;
    double maxSeconds;
};

// Lengths a player expects: a click is over at once, nothing runs longer than a fanfare.
constexpr ClipCase kClips[] = {
    {"bounce", 0.2, 0.65}, {"bounce_soft", 0.1, 0.5}, {"whoosh", 0.2, 0.65},
    {"coin", 0.15, 0.65},  {"tick", 0.01, 0.1},       {"win", 0.4, 0.68},
    {"lose", 0.3, 0.68},   {"pose", 0.08, 0.35},      {"star", 0.2, 0.5},
};
constexpr const char* kMusic = "music";

std::string Bytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
}

uint32_t U32(const std::string& b, size_t at) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<uint8_t>(b[at + static_cast<size_t>(i)]);
    return v;
}

int RunMakeSounds(const fs::path& dir) {
    const std::string cmd = std::string(SS_MAKE_SOUNDS) + " '" + dir.string() + "' > /dev/null 2>&1";
    const int raw = std::system(cmd.c_str());
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

TEST(AudioClipFiles, EveryClipIsAnAudibleShortSixteenBitMonoWav) {
    for (const ClipCase& c : kClips) {
        SCOPED_TRACE(c.name);
        const fs::path file = kSounds / (std::string(c.name) + ".wav");
        ASSERT_TRUE(fs::exists(file));
        const std::string bytes = Bytes(file);
        EXPECT_LT(bytes.size(), 60u * 1024u);
        ASSERT_GE(bytes.size(), 44u);
        // The plain 44-byte header the game's clips all have, sizes consistent with the file.
        EXPECT_EQ("RIFF", bytes.substr(0, 4));
        EXPECT_EQ(bytes.size() - 8, U32(bytes, 4));
        EXPECT_EQ("WAVEfmt ", bytes.substr(8, 8));
        EXPECT_EQ("data", bytes.substr(36, 4));
        EXPECT_EQ(bytes.size() - 44, U32(bytes, 40));

        std::string error;
        auto wav = WavFile::Parse(bytes, error);
        ASSERT_TRUE(wav) << error;
        EXPECT_EQ(1, wav->channels);
        EXPECT_EQ(44100, wav->sampleRate);
        EXPECT_EQ(16, wav->bitsPerSample);
        EXPECT_GE(wav->Seconds(), c.minSeconds);
        EXPECT_LE(wav->Seconds(), c.maxSeconds);

        double sum = 0;
        int peak = 0;
        for (int16_t s : wav->samples) {
            sum += static_cast<double>(s) * s;
            peak = std::max(peak, std::abs(static_cast<int>(s)));
        }
        const double rms = std::sqrt(sum / static_cast<double>(wav->samples.size())) / 32768.0;
        EXPECT_GT(rms, 0.01) << "too quiet to hear";
        EXPECT_LT(peak, 32767) << "clipped";
        // Ends on silence, or every play would finish with a click.
        EXPECT_LT(std::abs(static_cast<int>(wav->samples.back())), 200);
    }
}

TEST(AudioClipFiles, TheGeneratorRebuildsTheCommittedClipsTheSameEveryRun) {
    const fs::path root = fs::temp_directory_path() / ("ss_make_sounds_" + std::to_string(::getpid()));
    fs::remove_all(root);
    ASSERT_EQ(0, RunMakeSounds(root / "a"));
    ASSERT_EQ(0, RunMakeSounds(root / "b"));
    size_t made = 0;
    for (const auto& entry : fs::directory_iterator(root / "a")) {
        ++made;
        SCOPED_TRACE(entry.path().filename().string());
        const std::string a = Bytes(entry.path());
        EXPECT_EQ(a, Bytes(root / "b" / entry.path().filename())) << "not deterministic";
        // Headers and lengths must match what is committed (sample bits may differ with the
        // maths library of another machine, so only those are compared).
        const std::string committed = Bytes(kSounds / entry.path().filename());
        EXPECT_EQ(committed.size(), a.size());
        EXPECT_EQ(committed.substr(0, 44), a.substr(0, 44));
    }
    EXPECT_EQ(std::size(kClips) + 1, made) << "every clip and the music";
    fs::remove_all(root);
}

// The music plays in a loop under every screen: long enough not to grate, small enough to ship,
// audible, unclipped, and seamless: the last sample leads into the first as any two neighbours
// do, so the lap boundary makes no click.
TEST(AudioClipFiles, TheMusicIsASeamlessLoop) {
    const std::string bytes = Bytes(kSounds / (std::string(kMusic) + ".wav"));
    EXPECT_LT(bytes.size(), 1536u * 1024u);
    std::string error;
    auto wav = WavFile::Parse(bytes, error);
    ASSERT_TRUE(wav) << error;
    EXPECT_EQ(1, wav->channels);
    EXPECT_EQ(44100, wav->sampleRate);
    EXPECT_GE(wav->Seconds(), 8.0);
    EXPECT_LE(wav->Seconds(), 20.0);
    double sum = 0;
    int peak = 0;
    std::vector<int> steps;
    for (size_t i = 0; i < wav->samples.size(); ++i) {
        const int v = wav->samples[i];
        sum += static_cast<double>(v) * v;
        peak = std::max(peak, std::abs(v));
        if (i > 0) steps.push_back(std::abs(v - wav->samples[i - 1]));
    }
    EXPECT_GT(std::sqrt(sum / static_cast<double>(wav->samples.size())) / 32768.0, 0.02);
    EXPECT_LT(peak, 32767) << "clipped";
    std::sort(steps.begin(), steps.end());
    const int usualStep = steps[steps.size() * 99 / 100];
    const int seam = std::abs(static_cast<int>(wav->samples.front()) - wav->samples.back());
    EXPECT_LE(seam, usualStep) << "the loop's seam jumps further than 99 in 100 steps inside it";
}

TEST(AudioClipFiles, TheGeneratorRefusesBadArguments) {
    const std::string base = std::string(SS_MAKE_SOUNDS);
    for (const char* args : {"", "--help"}) {
        SCOPED_TRACE(args);
        const int raw = std::system((base + " " + args + " > /dev/null 2>&1").c_str());
        EXPECT_EQ(2, WIFEXITED(raw) ? WEXITSTATUS(raw) : -1);
    }
}

}  // namespace
}  // namespace ss
