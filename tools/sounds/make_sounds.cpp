// Writes the game's sound clips and its music loop into a folder: 16-bit mono 44.1 kHz PCM WAV
// files, every one synthesised here from sines, sweeps, filtered noise and envelopes. The output is the same
// bytes on every run (the noise comes from a fixed-seed generator, nothing reads the clock), so the committed
// clips in content/sounds can always be rebuilt and compared.
//
//   make_sounds OUTPUT_DIR
//
// Exit status 0 on success, 2 on bad arguments, 1 when a file cannot be written.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 44100;
constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2 * kPi;

using Samples = std::vector<double>;

// xorshift32: the same noise everywhere, unlike rand().
class Noise {
 public:
    explicit Noise(uint32_t seed) : state_(seed ? seed : 1u) {}
    double Next() {  // uniform in [-1, 1)
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return static_cast<double>(state_) / 2147483648.0 - 1.0;
    }

 private:
    uint32_t state_;
};

int Frames(double seconds) { return static_cast<int>(std::lround(seconds * kRate)); }
double TimeOf(int i) { return static_cast<double>(i) / kRate; }

// Quick rise, exponential fall: the shape of anything struck.
double Strike(double t, double attack, double decay) {
    if (t < 0) return 0;
    const double rise = attack > 0 ? std::min(1.0, t / attack) : 1.0;
    return rise * std::exp(-t / decay);
}

// A sine whose frequency follows freq(t); the phase is accumulated so sweeps stay smooth.
void AddSweep(Samples& out, double start, double seconds, const std::function<double(double)>& freq,
              const std::function<double(double)>& amp, double harmonic2 = 0, double harmonic3 = 0) {
    double phase = 0;
    const int first = Frames(start);
    const int count = std::min(Frames(seconds), static_cast<int>(out.size()) - first);
    for (int i = 0; i < count; ++i) {
        const double t = TimeOf(i);
        const double p = phase;
        out[static_cast<size_t>(first + i)] +=
            amp(t) * (std::sin(p) + harmonic2 * std::sin(2 * p) + harmonic3 * std::sin(3 * p));
        phase = std::fmod(phase + kTwoPi * freq(t) / kRate, kTwoPi);
    }
}

// Noise through a state-variable band-pass whose centre follows centre(t).
void AddBandNoise(Samples& out, Noise& noise, double start, double seconds,
                  const std::function<double(double)>& centre, double q,
                  const std::function<double(double)>& amp) {
    double low = 0, band = 0;
    const int first = Frames(start);
    const int count = std::min(Frames(seconds), static_cast<int>(out.size()) - first);
    for (int i = 0; i < count; ++i) {
        const double t = TimeOf(i);
        const double f = 2 * std::sin(kPi * std::min(centre(t), kRate / 6.0) / kRate);
        const double high = noise.Next() - low - band / q;
        band += f * high;
        low += f * band;
        out[static_cast<size_t>(first + i)] += amp(t) * band;
    }
}

// Scales the peak to `level` of full scale and fades the last few milliseconds so the clip ends
// on silence, without a click.
void Finish(Samples& s, double level) {
    const int fade = std::min(static_cast<int>(s.size()), Frames(0.006));
    for (int i = 0; i < fade; ++i) s[s.size() - 1 - static_cast<size_t>(i)] *= static_cast<double>(i) / fade;
    double peak = 0;
    for (double v : s) peak = std::max(peak, std::fabs(v));
    if (peak > 0)
        for (double& v : s) v *= level / peak;
}

// A springy boing: the membrane thump under a tone that bends up and wobbles as it settles.
Samples Boing(double seconds, double base, double bend, double wobble, double thump, double level) {
    Samples s(static_cast<size_t>(Frames(seconds)));
    AddSweep(
        s, 0, seconds,
        [=](double t) {
            return base + bend * (1 - std::exp(-t / 0.04)) +
                   0.18 * base * std::sin(kTwoPi * wobble * t) * std::exp(-t / 0.15);
        },
        [=](double t) { return Strike(t, 0.004, seconds * 0.35); }, 0.35, 0.12);
    AddSweep(
        s, 0, 0.12, [](double t) { return 90 - 200 * t; },
        [=](double t) { return thump * Strike(t, 0.002, 0.03); });
    Finish(s, level);
    return s;
}

Samples Bounce() { return Boing(0.5, 150, 190, 13, 0.9, 0.9); }
Samples BounceSoft() { return Boing(0.3, 190, 110, 16, 0.4, 0.45); }

// Air rushing past a spinning body: band-passed noise that sweeps up then back down.
Samples Whoosh() {
    const double seconds = 0.45;
    Samples s(static_cast<size_t>(Frames(seconds)));
    Noise noise(0x5eed1u);
    AddBandNoise(
        s, noise, 0, seconds, [=](double t) { return 350 + 1900 * std::sin(kPi * t / seconds); }, 2.5,
        [=](double t) {
            const double w = std::sin(kPi * t / seconds);
            return w * w;
        });
    Finish(s, 0.8);
    return s;
}

// Two bright bell notes a fourth apart, the second left ringing.
Samples Coin() {
    const double seconds = 0.5;
    Samples s(static_cast<size_t>(Frames(seconds)));
    AddSweep(
        s, 0, 0.09, [](double) { return 987.77; }, [](double t) { return Strike(t, 0.002, 0.05); }, 0.3,
        0.15);
    AddSweep(
        s, 0.075, seconds - 0.075, [](double) { return 1318.51; },
        [](double t) { return Strike(t, 0.002, 0.14); }, 0.3, 0.15);
    Finish(s, 0.8);
    return s;
}

// A short dry click: a pinch of bright noise over a fast-dying high tone.
Samples Tick() {
    const double seconds = 0.04;
    Samples s(static_cast<size_t>(Frames(seconds)));
    Noise noise(0x71c4u);
    AddBandNoise(
        s, noise, 0, seconds, [](double) { return 5000.0; }, 1.5,
        [](double t) { return Strike(t, 0.0005, 0.004); });
    AddSweep(
        s, 0, seconds, [](double) { return 2200.0; },
        [](double t) { return 0.6 * Strike(t, 0.0005, 0.006); });
    Finish(s, 0.6);
    return s;
}

// A rising major arpeggio with the top note held, a little vibrato on the last.
Samples Win() {
    const double seconds = 0.64;
    Samples s(static_cast<size_t>(Frames(seconds)));
    const double notes[] = {523.25, 659.25, 783.99, 1046.50};
    const double step = 0.09;
    for (int n = 0; n < 4; ++n) {
        const double start = n * step;
        const bool last = n == 3;
        const double length = last ? seconds - start : step + 0.03;
        const double decay = last ? 0.22 : 0.06;
        const double f = notes[n];
        AddSweep(
            s, start, length, [=](double t) { return last ? f * (1 + 0.006 * std::sin(kTwoPi * 6 * t)) : f; },
            [=](double t) { return Strike(t, 0.006, decay); }, 0.5, 0.25);
    }
    Finish(s, 0.85);
    return s;
}

// A tone sliding down two octaves with a slow wobble: the attempt is over.
Samples Lose() {
    const double seconds = 0.62;
    Samples s(static_cast<size_t>(Frames(seconds)));
    AddSweep(
        s, 0, seconds,
        [=](double t) { return 440 * std::pow(0.25, t / seconds) * (1 + 0.03 * std::sin(kTwoPi * 7 * t)); },
        [=](double t) { return std::min(1.0, t / 0.01) * (1 - 0.7 * t / seconds); }, 0.45, 0.2);
    Finish(s, 0.8);
    return s;
}

// A camera shutter: the blade click, then the lower clack of the mirror returning.
Samples Pose() {
    const double seconds = 0.2;
    Samples s(static_cast<size_t>(Frames(seconds)));
    Noise noise(0x9a3eu);
    AddBandNoise(
        s, noise, 0, 0.05, [](double) { return 3200.0; }, 4,
        [](double t) { return Strike(t, 0.0005, 0.008); });
    AddBandNoise(
        s, noise, 0.085, 0.08, [](double) { return 1700.0; }, 3,
        [](double t) { return 0.8 * Strike(t, 0.0008, 0.014); });
    AddSweep(
        s, 0.085, 0.05, [](double) { return 420.0; }, [](double t) { return 0.3 * Strike(t, 0.001, 0.01); });
    Finish(s, 0.75);
    return s;
}

// A star picked up: three quick bell notes climbing a major triad, over a breath of sparkle.
Samples Star() {
    const double seconds = 0.45;
    Samples s(static_cast<size_t>(Frames(seconds)));
    const double notes[] = {1318.51, 1661.22, 1975.53};
    for (int n = 0; n < 3; ++n) {
        const double start = n * 0.055;
        const double f = notes[n];
        AddSweep(
            s, start, seconds - start, [=](double) { return f; },
            [=](double t) { return Strike(t, 0.002, n == 2 ? 0.12 : 0.05); }, 0.25, 0.1);
    }
    Noise noise(0x57a2u);
    AddBandNoise(
        s, noise, 0, 0.3, [](double t) { return 6000 + 3000 * t; }, 6,
        [](double t) { return 0.25 * Strike(t, 0.01, 0.08); });
    Finish(s, 0.7);
    return s;
}

// ---- the music loop ----
// Eight bars at 150 beats a minute in C major (C, G, A minor, F, two bars each): a kick on every
// beat, a snare on two and four, off-beat hats, a bouncing bass, plucked chord arpeggios and a
// short lead tune. Everything is rendered over twice the loop's length and the spill past the end
// is folded back onto the start, so notes ringing over the seam carry on into the next lap and
// the loop joins without a click.

constexpr double kBeat = 60.0 / 150.0;
constexpr int kBars = 8;
constexpr double kLoopSeconds = kBars * 4 * kBeat;

double Midi(int note) { return 440.0 * std::pow(2.0, (note - 69) / 12.0); }

void Kick(Samples& s, double at) {
    AddSweep(
        s, at, 0.25, [](double t) { return 50 + 110 * std::exp(-t / 0.03); },
        [](double t) { return 0.9 * Strike(t, 0.001, 0.09); });
}

void Snare(Samples& s, Noise& noise, double at) {
    AddBandNoise(
        s, noise, at, 0.18, [](double) { return 2200.0; }, 0.9,
        [](double t) { return 0.55 * Strike(t, 0.001, 0.05); });
    AddSweep(
        s, at, 0.1, [](double) { return 190.0; }, [](double t) { return 0.25 * Strike(t, 0.001, 0.03); });
}

void Hat(Samples& s, Noise& noise, double at) {
    AddBandNoise(
        s, noise, at, 0.05, [](double) { return 8000.0; }, 2,
        [](double t) { return 0.18 * Strike(t, 0.0005, 0.012); });
}

// A note with a soft attack and a pluck's decay; harmonics give it its colour.
void Note(Samples& s, double at, double seconds, double freq, double level, double decay, double h2,
          double h3) {
    AddSweep(
        s, at, seconds, [=](double) { return freq; },
        [=](double t) { return level * Strike(t, 0.004, decay) * std::min(1.0, (seconds - t) / 0.01); }, h2,
        h3);
}

Samples Music() {
    Samples s(static_cast<size_t>(Frames(2 * kLoopSeconds)));
    Noise noise(0x6d75u);
    // Root, third and fifth of each two-bar chord (MIDI notes).
    const int chords[4][3] = {{60, 64, 67}, {55, 59, 62}, {57, 60, 64}, {53, 57, 60}};
    // The tune: one note per half beat across two bars, 0 a rest; played over bars 1-2 and 5-6,
    // answered a step higher over bars 3-4 and 7-8.
    const int tune[16] = {72, 0, 76, 79, 0, 76, 74, 72, 74, 0, 71, 0, 67, 69, 71, 0};
    for (int bar = 0; bar < kBars; ++bar) {
        const int* chord = chords[(bar / 2) % 4];
        for (int beat = 0; beat < 4; ++beat) {
            const double at = (bar * 4 + beat) * kBeat;
            Kick(s, at);
            if (beat % 2 == 1) Snare(s, noise, at);
            Hat(s, noise, at + kBeat / 2);
            // Bass: root on the beat, the octave above on the off-beat.
            Note(s, at, kBeat * 0.45, Midi(chord[0] - 24), 0.5, 0.12, 0.5, 0.3);
            Note(s, at + kBeat / 2, kBeat * 0.4, Midi(chord[0] - 12), 0.35, 0.08, 0.5, 0.3);
            // Arpeggio: the chord's notes in sixteenths, up and back.
            const int order[4] = {0, 1, 2, 1};
            for (int k = 0; k < 4; ++k)
                Note(s, at + k * kBeat / 4, kBeat / 4, Midi(chord[order[k]] + 12), 0.16, 0.05, 0.2, 0.05);
        }
        const bool answer = (bar / 2) % 2 == 1;
        for (int k = 0; k < 8; ++k) {
            const int note = tune[(bar % 2) * 8 + k];
            if (note == 0) continue;
            Note(s, (bar * 4) * kBeat + k * kBeat / 2, kBeat * 0.45, Midi(note + (answer ? 2 : 0)), 0.3, 0.16,
                 0.0, 0.33);
        }
    }
    const size_t loop = static_cast<size_t>(Frames(kLoopSeconds));
    Samples out(s.begin(), s.begin() + static_cast<std::ptrdiff_t>(loop));
    for (size_t i = loop; i < s.size(); ++i) out[i - loop] += s[i];
    double peak = 0;
    for (double v : out) peak = std::max(peak, std::fabs(v));
    if (peak > 0)
        for (double& v : out) v *= 0.7 / peak;
    return out;
}

void PutU16(std::string& out, uint32_t v) {
    out.push_back(static_cast<char>(v & 0xff));
    out.push_back(static_cast<char>((v >> 8) & 0xff));
}
void PutU32(std::string& out, uint32_t v) {
    PutU16(out, v & 0xffff);
    PutU16(out, v >> 16);
}

// The canonical 44-byte header, then the samples, little-endian whatever the machine.
std::string EncodeWav(const Samples& s) {
    const uint32_t dataBytes = static_cast<uint32_t>(s.size() * 2);
    std::string out;
    out.reserve(44 + dataBytes);
    out += "RIFF";
    PutU32(out, 36 + dataBytes);
    out += "WAVEfmt ";
    PutU32(out, 16);
    PutU16(out, 1);  // PCM
    PutU16(out, 1);  // mono
    PutU32(out, kRate);
    PutU32(out, kRate * 2);
    PutU16(out, 2);
    PutU16(out, 16);
    out += "data";
    PutU32(out, dataBytes);
    for (double v : s) {
        const long q = std::lround(std::clamp(v, -1.0, 1.0) * 32767.0);
        PutU16(out, static_cast<uint32_t>(static_cast<uint16_t>(static_cast<int16_t>(q))));
    }
    return out;
}

struct Clip {
    const char* name;
    Samples (*make)();
};

const Clip kClips[] = {
    {"bounce", Bounce}, {"bounce_soft", BounceSoft},
    {"whoosh", Whoosh}, {"coin", Coin},
    {"tick", Tick},     {"win", Win},
    {"lose", Lose},     {"pose", Pose},
    {"star", Star},     {"music", Music},
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2 || std::string(argv[1]).empty() || argv[1][0] == '-') {
        std::fprintf(stderr, "usage: make_sounds OUTPUT_DIR\n");
        return 2;
    }
    const std::filesystem::path dir = argv[1];
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    for (const Clip& clip : kClips) {
        const std::string bytes = EncodeWav(clip.make());
        const std::filesystem::path file = dir / (std::string(clip.name) + ".wav");
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        out.close();
        if (!out) {
            std::fprintf(stderr, "make_sounds: cannot write %s\n", file.string().c_str());
            return 1;
        }
        std::printf("%s %zu bytes\n", file.string().c_str(), bytes.size());
    }
    return 0;
}
