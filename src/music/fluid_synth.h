#pragma once
// The built-in software synthesizer: FluidSynth with a General MIDI
// SoundFont, played through the sound card or rendered into a WAV file.
#include "music/melody.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace vexlon::music {

// The General MIDI SoundFont of the system (Debian's timgm6mb-soundfont);
// empty when none is installed.
std::filesystem::path FindSoundFont();
// Why the built-in synthesizer cannot sound without a SoundFont.
std::string MissingSoundFontMessage();

// A synthesizer with its SoundFont loaded; MIDI messages in, samples out.
class SoftSynth {
public:
    static constexpr int kSampleRate = 44100;
    SoftSynth();
    ~SoftSynth();
    SoftSynth(const SoftSynth&) = delete;
    SoftSynth& operator=(const SoftSynth&) = delete;

    // Loads the SoundFont (FindSoundFont() when empty); false with Problem().
    bool Load(const std::filesystem::path& soundFont = {});
    bool Loaded() const { return synth_ != nullptr; }
    const std::string& Problem() const { return problem_; }
    void Send(uint8_t status, uint8_t data1, uint8_t data2);
    void AllNotesOff();
    // Appends `frames` stereo frames of 16-bit samples.
    void Render(long frames, std::vector<int16_t>& out);

private:
    friend class BuiltInSynthesizer;
    void* settings_ = nullptr; // fluid_settings_t
    void* synth_ = nullptr;    // fluid_synth_t
    std::string problem_;
};

// The built-in synthesizer as a MIDI output: the synthesizer loads at the
// first open and stays loaded; opening starts the sound card's driver and
// closing stops it. Without a SoundFont or a sound card it stays closed and
// says why.
class BuiltInSynthesizer {
public:
    BuiltInSynthesizer();
    ~BuiltInSynthesizer();
    bool Open();
    void Close();
    bool IsOpen() const { return driver_ != nullptr; }
    void Send(uint8_t status, uint8_t data1, uint8_t data2);
    const std::string& Problem() const { return problem_; }

private:
    SoftSynth synth_;
    void* driver_ = nullptr; // fluid_audio_driver_t
    std::string problem_;
};

// A melody played by the built-in synthesizer into a 16-bit stereo WAV
// file's bytes, with a second of release at the end. Empty with `problem`
// set when the synthesizer cannot load.
std::vector<uint8_t> RenderWav(const std::vector<TimedNote>& notes, int program, std::string& problem,
                               const std::filesystem::path& soundFont = {});

// The bytes of a 16-bit PCM WAV file.
std::vector<uint8_t> WavBytes(const std::vector<int16_t>& samples, int channels, int sampleRate);

} // namespace vexlon::music
