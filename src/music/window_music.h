#pragma once
// The program's one music interface as the window runs it: the system's MIDI
// outputs and the built-in synthesizer, waiting on a Qt timer while the
// window keeps handling its events. The built-in synthesizer is the port
// chosen at start.
#include "music/music_intf.h"
#include "music/sound_outputs.h"

#include <QTimer>

namespace vexlon::music {

// A single-shot QTimer; waiting handles the window's events as they come.
class QtMusicTimer : public MusicTimer {
public:
    QtMusicTimer();
    void Start(int milliseconds, std::function<void()> fired) override;
    void ProcessMessages() override;

private:
    QTimer timer_;
    std::function<void()> fired_;
};

class WindowMusic {
public:
    WindowMusic();
    TGramolMusicIntf& Intf() { return intf_; }

private:
    SystemMidiOutputs outputs_;
    QtMusicTimer timer_;
    TGramolMusicIntf intf_;
};

} // namespace vexlon::music
