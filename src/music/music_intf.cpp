/*
 * Plays notes on one MIDI device through MidiOutputs, opening it at the first note and sending the
 * program change each time it opens. Each note is a note-on, a timer wait during which the window
 * keeps handling messages, a note-off, and a silent wait. Because handlers can run during a wait,
 * playing_ keeps a second melody from starting, and Stop's stopping_ makes every remaining wait
 * and note return at once.
 */
#include "music/music_intf.h"

namespace vexlon::music {

TGramolMusicIntf::~TGramolMusicIntf() { closePort(); }

// Clearing failureTold_ lets a failure on the newly chosen port be reported once.
void TGramolMusicIntf::SetPort(int device) {
    closePort();
    device_ = device < 0 ? kNoMusic : device;
    failureTold_ = false;
}

void TGramolMusicIntf::SetInstrument(int program) {
    program_ = program < 0 ? 0 : program > 127 ? 127 : program;
    // An open port reopens at once with the new program; a closed one
    // sends it when it opens for the next note.
    if (!open_) return;
    closePort();
    openPort();
}

bool TGramolMusicIntf::openPort() {
    if (open_) return true;
    if (device_ < 0) return false;
    // failureTold_ is set even when nothing was shown, so one choice of port reports at most once.
    if (!outputs_.Open(device_)) {
        if (!failureTold_ && OnMessage) {
            const std::string why = outputs_.Problem();
            if (!why.empty()) OnMessage(why);
        }
        failureTold_ = true;
        return false;
    }
    open_ = true;
    message_[0] = kProgramChange;
    message_[1] = static_cast<uint8_t>(program_);
    message_[2] = 0;
    outputs_.Send(message_[0], message_[1], message_[2]);
    return true;
}

void TGramolMusicIntf::closePort() {
    if (!open_) return;
    outputs_.Close();
    open_ = false;
}

void TGramolMusicIntf::wait(int milliseconds) {
    if (stopping_) return;
    timerFired_ = false;
    timer_.Start(milliseconds, [this] { timerFired_ = true; });
    while (!timerFired_ && !stopping_) timer_.ProcessMessages();
}

void TGramolMusicIntf::PlayNote(int note, int soundMs, int silentMs) {
    if (stopping_ || !openPort()) return;
    const bool sounding = note != kSilence;
    // Notes beyond MIDI's range are kept silent rather than wrapped.
    const int key = note + kMidiNoteBase;
    const bool playable = sounding && key >= 0 && key <= 127;
    if (playable) {
        message_[0] = kNoteOn;
        message_[1] = static_cast<uint8_t>(key);
        message_[2] = 127;
        outputs_.Send(message_[0], message_[1], message_[2]);
    }
    wait(soundMs);
    // SetPort may close the port during the wait; closing already silences held notes, so no
    // note-off goes out then.
    if (playable && open_) {
        message_[0] = kNoteOff;
        message_[1] = static_cast<uint8_t>(key);
        message_[2] = 0;
        outputs_.Send(message_[0], message_[1], message_[2]);
    }
    if (silentMs > 0) wait(silentMs);
}

void TGramolMusicIntf::PlayNotes(const std::vector<TimedNote>& notes) {
    // stopping_ is cleared at both ends, so a stop affects only the melody that is playing.
    if (playing_) return;
    playing_ = true;
    stopping_ = false;
    for (const TimedNote& n : notes) {
        if (stopping_) break;
        PlayNote(n.note, n.soundMs, n.silentMs);
    }
    playing_ = false;
    stopping_ = false;
}

std::string TGramolMusicIntf::PlayMelody(storage::BlockFile& file, int16_t block) {
    if (playing_) return "a melody is playing";
    if (!file.isOpen()) return "its file is not open";
    MelodyWords words = ReadMelodyWords(file, block);
    if (!words.problem.empty()) return words.problem;
    PlayNotes(ScoreToNotes(words.words).notes);
    return {};
}

} // namespace vexlon::music
