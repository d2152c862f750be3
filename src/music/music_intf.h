#pragma once
// The music interface: one for the whole program. It plays notes and
// melodies on the chosen MIDI output with the chosen General MIDI
// instrument, waiting out each note with a timer while the window keeps
// working.
//
// For the options dialog: OutputNames() lists the outputs (device number =
// index; the "No music" entry is the dialog's own, device -1), BuiltInPort()
// is the built-in synthesizer's device number, SetPort()/Port() and
// SetInstrument()/Instrument() choose and tell the port and the program.
#include "music/melody.h"
#include "storage/block_file.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace vexlon::music {

// The MIDI outputs of the system and the built-in synthesizer, numbered
// from 0 in the order of Names().
class MidiOutputs {
public:
    virtual ~MidiOutputs() = default;
    virtual std::vector<std::string> Names() = 0;
    // The built-in synthesizer's device number, -1 when there is none.
    virtual int BuiltIn() = 0;
    // Opens one device; false (and Problem() says why) leaves it closed.
    virtual bool Open(int device) = 0;
    virtual std::string Problem() const { return {}; }
    virtual void Send(uint8_t status, uint8_t data1, uint8_t data2) = 0;
    // Closing silences every note still held.
    virtual void Close() = 0;
};

// The timer the interface waits with: Start() arms a single shot that calls
// `fired`; ProcessMessages() handles the window's pending messages, waiting
// for one when there is none.
class MusicTimer {
public:
    virtual ~MusicTimer() = default;
    virtual void Start(int milliseconds, std::function<void()> fired) = 0;
    virtual void ProcessMessages() = 0;
};

class TGramolMusicIntf {
public:
    static constexpr int kNoMusic = -1;
    static constexpr uint8_t kNoteOn = 144;
    static constexpr uint8_t kNoteOff = 128;
    static constexpr uint8_t kProgramChange = 192;

    TGramolMusicIntf(MidiOutputs& outputs, MusicTimer& timer) : outputs_(outputs), timer_(timer) {}
    ~TGramolMusicIntf();
    TGramolMusicIntf(const TGramolMusicIntf&) = delete;
    TGramolMusicIntf& operator=(const TGramolMusicIntf&) = delete;

    std::vector<std::string> OutputNames() const { return outputs_.Names(); }
    int BuiltInPort() const { return outputs_.BuiltIn(); }

    // Closes the port and records the device (kNoMusic for none); the port
    // opens again at the next note.
    void SetPort(int device);
    int Port() const { return device_; }
    bool PortOpen() const { return open_; }
    // Records the program (0 to 127) and reopens an open port, which sends
    // the program change before the next note.
    void SetInstrument(int program);
    int Instrument() const { return program_; }

    // One note (a semitone offset; kSilence for a rest): sounds, then stays
    // silent. Returns at once when the port cannot be opened.
    void PlayNote(int note, int soundMs, int silentMs);
    // Plays the melody record at `block` to its end. A second melody does
    // not start while one plays. Gives the reason when the record cannot be
    // played, empty otherwise.
    std::string PlayMelody(storage::BlockFile& file, int16_t block);
    void PlayNotes(const std::vector<TimedNote>& notes);
    bool Playing() const { return playing_; }
    // Ends the melody that plays: its remaining notes return at once.
    void Stop() { stopping_ = playing_; }

    // A port that failed to open says why, once per choice of port.
    std::function<void(const std::string&)> OnMessage;

private:
    bool openPort();
    void closePort();
    void wait(int milliseconds);

    MidiOutputs& outputs_;
    MusicTimer& timer_;
    int device_ = kNoMusic;
    int program_ = 0;
    bool open_ = false;
    bool failureTold_ = false;
    bool timerFired_ = false;
    bool playing_ = false;
    bool stopping_ = false;
    uint8_t message_[3] = {};
};

} // namespace vexlon::music
