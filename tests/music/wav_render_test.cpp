// The built-in synthesizer renders a note of the right pitch into a WAV file.
#include "music/fluid_synth.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace vexlon::music;

namespace {

// Header fields and the left channel's 16-bit samples only.
struct Wav {
    int channels = 0, rate = 0, bits = 0;
    std::vector<int16_t> left;
};

// Little-endian: the loop starts at the highest byte, so bytes 0x44 0xAC read as 44100.
uint32_t le(const std::vector<uint8_t>& b, size_t at, int n) {
    uint32_t v = 0;
    for (int i = n - 1; i >= 0; --i) v = v << 8 | b[at + i];
    return v;
}

// Expects the 44-byte header, with fmt at byte 12 and the data chunk at 36. Any mismatch returns
// what was filled so far and leaves left empty.
Wav readWav(const std::vector<uint8_t>& b) {
    Wav w;
    if (b.size() < 44 || std::string(b.begin(), b.begin() + 4) != "RIFF" || std::string(b.begin() + 8, b.begin() + 16) != "WAVEfmt ")
        return w;
    w.channels = static_cast<int>(le(b, 22, 2));
    w.rate = static_cast<int>(le(b, 24, 4));
    w.bits = static_cast<int>(le(b, 34, 2));
    const size_t data = le(b, 40, 4);
    // The data size must cover exactly the rest of the file.
    if (std::string(b.begin() + 36, b.begin() + 40) != "data" || 44 + data != b.size() || w.channels < 1) return w;
    // Steps one frame of 2 bytes per channel and keeps that frame's first sample, the left one.
    for (size_t at = 44; at + 1 < b.size(); at += 2 * w.channels) w.left.push_back(static_cast<int16_t>(le(b, at, 2)));
    return w;
}

// The frequency (1 Hz steps) with the most energy, by Goertzel's filter.
int dominantFrequency(const std::vector<int16_t>& s, size_t from, size_t count, int rate) {
    int best = 0;
    double bestPower = -1;
    for (int f = 50; f <= 2000; ++f) {
        // Goertzel: k = 2cos(2πf/rate), and after the run a² + b² − kab is the power at f.
        const double k = 2 * std::cos(2 * M_PI * f / rate);
        double a = 0, b = 0;
        for (size_t i = from; i < from + count; ++i) {
            const double c = s[i] + k * a - b;
            b = a;
            a = c;
        }
        const double power = a * a + b * b - k * a * b;
        if (power > bestPower) {
            bestPower = power;
            best = f;
        }
    }
    return best;
}

TEST(WavRender, ANoteSoundsAtItsPitch) {
    if (FindSoundFont().empty()) GTEST_SKIP() << MissingSoundFontMessage();
    struct Case {
        int offset; // semitones; + 48 is the MIDI note
        double hertz;
    };
    // MIDI note 69 is the 440 Hz A and 72 is the C above it; offset + 48 gives those notes.
    for (const Case c : {Case{21, 440.0}, Case{24, 523.25}}) {
        std::string problem;
        // One whole note at tempo 120: two seconds, then a second of release.
        const std::vector<uint8_t> bytes = RenderWav({{c.offset, 2000, 0}}, 0, problem);
        ASSERT_TRUE(problem.empty()) << problem;
        const Wav w = readWav(bytes);
        ASSERT_EQ(w.channels, 2);
        ASSERT_EQ(w.rate, 44100);
        ASSERT_EQ(w.bits, 16);
        EXPECT_EQ(w.left.size(), 3u * 44100);
        // Analyses 16384 samples starting 0.1 s in, well inside the two sounding seconds.
        const int found = dominantFrequency(w.left, 4410, 16384, w.rate);
        EXPECT_NEAR(found, c.hertz, 4) << "note " << c.offset + 48;
    }
}

TEST(WavRender, WithoutItsSoundFontNothingIsRendered) {
    std::string problem;
    // A SoundFont path that does not exist yields no bytes and a message naming it.
    EXPECT_TRUE(RenderWav({{21, 100, 0}}, 0, problem, "/nonexistent/none.sf2").empty());
    EXPECT_EQ(problem, "No SoundFont /nonexistent/none.sf2.");
}

} // namespace
