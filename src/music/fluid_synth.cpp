/*
 * Wraps FluidSynth behind SoftSynth, which loads a SoundFont, turns MIDI channel messages into
 * synth calls and renders 16-bit stereo samples at kSampleRate. BuiltInSynthesizer starts a live
 * audio driver on the same synth, trying a list of sound systems in turn. RenderWav instead drives
 * the music interface with a timer that renders samples rather than waiting, then packs them with
 * WavBytes. FluidSynth's log is routed into one shared string under a mutex, and each failure
 * reads and clears it to build the text kept in problem_.
 */
#include "music/fluid_synth.h"

#include "music/music_intf.h"

#include <fluidsynth.h>

#include <algorithm>
#include <cmath>
#include <mutex>

namespace vexlon::music {

namespace {

// FluidSynth reports on stderr; its last error is kept instead, to be told
// in the program's own words.
std::mutex logMutex;
// Only the latest message is kept; takeLog empties it, so a failure reports just what was logged
// since the previous take.
std::string lastLog;

void keepLog(int level, const char* message, void*) {
    // Panic, error and warning pass, being the lowest level numbers; info and debug are dropped.
    if (level > FLUID_WARN || !message) return;
    std::lock_guard<std::mutex> lock(logMutex);
    lastLog = message;
}

void quietLog() {
    static std::once_flag once;
    // Installed once per process and for every level, so even the dropped levels no longer reach
    // stderr.
    std::call_once(once, [] {
        for (int level : {FLUID_PANIC, FLUID_ERR, FLUID_WARN, FLUID_INFO, FLUID_DBG})
            fluid_set_log_function(level, keepLog, nullptr);
    });
}

std::string takeLog() {
    std::lock_guard<std::mutex> lock(logMutex);
    std::string s;
    s.swap(lastLog);
    return s;
}

fluid_settings_t* settingsOf(void* p) { return static_cast<fluid_settings_t*>(p); }
fluid_synth_t* synthOf(void* p) { return static_cast<fluid_synth_t*>(p); }

// Little-endian, as WAV needs: v = 0x1234 with bytes = 2 appends 0x34 then 0x12.
void appendWord(std::vector<uint8_t>& out, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>((v >> (8 * i)) & 0xFF));
}

void appendTag(std::vector<uint8_t>& out, const char* tag) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(tag[i]));
}

} // namespace

std::filesystem::path FindSoundFont() {
    for (const char* path : {"/usr/share/sounds/sf2/TimGM6mb.sf2", "/usr/share/sounds/sf2/default-GM.sf2",
                             "/usr/share/soundfonts/default.sf2"}) {
        // The first path that is a regular file wins; the error_code overload turns an unreadable
        // path into a miss instead of an exception.
        std::error_code ec;
        if (std::filesystem::is_regular_file(path, ec)) return path;
    }
    return {};
}

std::string MissingSoundFontMessage() {
    return "The built-in synthesizer has no General MIDI SoundFont: install the package timgm6mb-soundfont "
           "(/usr/share/sounds/sf2/TimGM6mb.sf2).";
}

SoftSynth::SoftSynth() { quietLog(); }

SoftSynth::~SoftSynth() {
    if (synth_) delete_fluid_synth(synthOf(synth_));
    if (settings_) delete_fluid_settings(settingsOf(settings_));
}

bool SoftSynth::Load(const std::filesystem::path& soundFont) {
    // Loading happens once: a loaded synth returns true and keeps its font even when another path
    // is given.
    if (synth_) return true;
    const std::filesystem::path font = soundFont.empty() ? FindSoundFont() : soundFont;
    std::error_code ec;
    if (font.empty() || !std::filesystem::is_regular_file(font, ec)) {
        // An empty argument with no system font gets the install hint; a named font that is not a
        // file is reported by its path.
        problem_ = soundFont.empty() ? MissingSoundFontMessage() : "No SoundFont " + soundFont.string() + ".";
        return false;
    }
    fluid_settings_t* settings = new_fluid_settings();
    if (!settings) {
        problem_ = "The built-in synthesizer cannot start.";
        return false;
    }
    // The synth's rate must match kSampleRate, which Render's callers and the WAV header assume.
    fluid_settings_setnum(settings, "synth.sample-rate", kSampleRate);
    fluid_settings_setnum(settings, "synth.gain", 0.8);
    fluid_synth_t* synth = new_fluid_synth(settings);
    // On failure both objects are freed and the members stay null, so the synth counts as unloaded
    // and Load can be tried again.
    if (!synth || fluid_synth_sfload(synth, font.c_str(), 1) == FLUID_FAILED) {
        const std::string why = takeLog();
        problem_ = "The built-in synthesizer cannot load the SoundFont " + font.string() + (why.empty() ? "." : ": " + why);
        if (synth) delete_fluid_synth(synth);
        delete_fluid_settings(settings);
        return false;
    }
    settings_ = settings;
    synth_ = synth;
    problem_.clear();
    return true;
}

void SoftSynth::Send(uint8_t status, uint8_t data1, uint8_t data2) {
    if (!synth_) return;
    fluid_synth_t* s = synthOf(synth_);
    // The low nibble is the channel and the high nibble the message: 0x93 is a note-on on channel
    // 3.
    const int channel = status & 0x0F;
    switch (status & 0xF0) {
    case 0x90:
        // A note-on with velocity 0 is a note-off in MIDI.
        if (data2 > 0) fluid_synth_noteon(s, channel, data1, data2);
        else fluid_synth_noteoff(s, channel, data1);
        break;
    case 0x80: fluid_synth_noteoff(s, channel, data1); break;
    case 0xC0: fluid_synth_program_change(s, channel, data1); break;
    case 0xB0: fluid_synth_cc(s, channel, data1, data2); break;
    // Other messages, such as pitch bend, are ignored.
    default: break;
    }
}

void SoftSynth::AllNotesOff() {
    // Channel -1 stops notes on every channel.
    if (synth_) fluid_synth_all_notes_off(synthOf(synth_), -1);
}

void SoftSynth::Render(long frames, std::vector<int16_t>& out) {
    if (!synth_ || frames <= 0) return;
    const size_t at = out.size();
    out.resize(at + static_cast<size_t>(frames) * 2);
    // Left and right share the buffer, at offsets 0 and 1 with a stride of 2, so 100 frames append
    // 200 samples.
    fluid_synth_write_s16(synthOf(synth_), static_cast<int>(frames), out.data() + at, 0, 2, out.data() + at, 1, 2);
}

BuiltInSynthesizer::BuiltInSynthesizer() = default;

BuiltInSynthesizer::~BuiltInSynthesizer() { Close(); }

bool BuiltInSynthesizer::Open() {
    // A second Open while the driver runs does nothing.
    if (driver_) return true;
    if (!synth_.Load()) {
        problem_ = synth_.Problem();
        return false;
    }
    // The sound servers first, then the card itself; JACK is left out, as
    // it may try to start a server of its own.
    fluid_settings_t* settings = settingsOf(synth_.settings_);
    std::string why;
    for (const char* name : {"pulseaudio", "pipewire", "alsa"}) {
        // A driver name this FluidSynth build does not accept is skipped.
        if (fluid_settings_setstr(settings, "audio.driver", name) == FLUID_FAILED) continue;
        // The log is cleared before each try so a failure reads only its own messages; the last
        // non-empty one goes into the problem text.
        takeLog();
        fluid_audio_driver_t* driver = new_fluid_audio_driver(settings, synthOf(synth_.synth_));
        if (driver) {
            driver_ = driver;
            problem_.clear();
            return true;
        }
        const std::string log = takeLog();
        if (!log.empty()) why = log;
    }
    problem_ = "No sound card for the built-in synthesizer" + (why.empty() ? std::string(".") : " (" + why + ")");
    return false;
}

void BuiltInSynthesizer::Close() {
    // Notes are silenced before the driver stops so none keeps sounding at the next open; with
    // nothing open this only clears driver_.
    synth_.AllNotesOff();
    if (driver_) delete_fluid_audio_driver(static_cast<fluid_audio_driver_t*>(driver_));
    driver_ = nullptr;
}

void BuiltInSynthesizer::Send(uint8_t status, uint8_t data1, uint8_t data2) {
    // Messages sent while closed are dropped, not played silently into the synth.
    if (driver_) synth_.Send(status, data1, data2);
}

namespace {

class RenderOutputs : public MidiOutputs {
public:
    explicit RenderOutputs(SoftSynth& synth) : synth_(synth) {}
    std::vector<std::string> Names() override { return {"WAV file"}; }
    int BuiltIn() override { return 0; }
    // Only device 0, the WAV file, opens, and only once the synth is loaded.
    bool Open(int device) override { return device == 0 && synth_.Loaded(); }
    void Send(uint8_t status, uint8_t data1, uint8_t data2) override { synth_.Send(status, data1, data2); }
    void Close() override { synth_.AllNotesOff(); }

private:
    SoftSynth& synth_;
};

// Waiting renders the samples of the time waited; frames are counted from
// the melody's start so that rounding never drifts.
class RenderTimer : public MusicTimer {
public:
    RenderTimer(SoftSynth& synth, std::vector<int16_t>& samples) : synth_(synth), samples_(samples) {}
    void Start(int milliseconds, std::function<void()> fired) override {
        // Each wait is added to a running total and rendered up to it, and fired is called at
        // once, so a melody renders without real-time waiting.
        elapsedMs_ += milliseconds;
        RenderUpTo(elapsedMs_);
        fired();
    }
    void ProcessMessages() override {}
    void RenderUpTo(double ms) {
        // Frames come from the total time: after ten 1 ms waits the target is lround(441) = 441,
        // where rounding each 44.1 frames to 44 would give 440.
        const long target = std::lround(ms * SoftSynth::kSampleRate / 1000.0);
        synth_.Render(target - frames_, samples_);
        // A target below frames_ renders nothing, as Render ignores counts of zero or less.
        frames_ = std::max(frames_, target);
    }
    double Elapsed() const { return elapsedMs_; }

private:
    SoftSynth& synth_;
    std::vector<int16_t>& samples_;
    double elapsedMs_ = 0;
    long frames_ = 0;
};

} // namespace

std::vector<uint8_t> RenderWav(const std::vector<TimedNote>& notes, int program, std::string& problem,
                               const std::filesystem::path& soundFont) {
    SoftSynth synth;
    if (!synth.Load(soundFont)) {
        problem = synth.Problem();
        return {};
    }
    std::vector<int16_t> samples;
    RenderTimer timer(synth, samples);
    RenderOutputs outputs(synth);
    {
        // The inner block ends the music interface before the closing second is rendered.
        TGramolMusicIntf music(outputs, timer);
        music.SetPort(0);
        music.SetInstrument(program);
        music.PlayNotes(notes);
    }
    timer.RenderUpTo(timer.Elapsed() + 1000); // the last note dies away
    return WavBytes(samples, 2, SoftSynth::kSampleRate);
}

std::vector<uint8_t> WavBytes(const std::vector<int16_t>& samples, int channels, int sampleRate) {
    // Two bytes per 16-bit sample: one second of stereo at 44100 Hz is 88200 samples and 176400
    // bytes.
    const uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
    std::vector<uint8_t> out;
    out.reserve(44 + dataBytes);
    appendTag(out, "RIFF");
    // The RIFF size counts everything after this field: the 36 header bytes still to come plus the
    // data.
    appendWord(out, 36 + dataBytes, 4);
    appendTag(out, "WAVE");
    appendTag(out, "fmt ");
    appendWord(out, 16, 4);
    appendWord(out, 1, 2); // PCM
    appendWord(out, static_cast<uint32_t>(channels), 2);
    appendWord(out, static_cast<uint32_t>(sampleRate), 4);
    // Byte rate and block align: stereo at 44100 Hz gives 176400 and 4.
    appendWord(out, static_cast<uint32_t>(sampleRate * channels * 2), 4);
    appendWord(out, static_cast<uint32_t>(channels * 2), 2);
    appendWord(out, 16, 2);
    appendTag(out, "data");
    appendWord(out, dataBytes, 4);
    // Each sample is written as its two's-complement bits, low byte first.
    for (int16_t s : samples) appendWord(out, static_cast<uint16_t>(s), 2);
    return out;
}

} // namespace vexlon::music
