#pragma once
// The program's one music interface as the window runs it: the system's MIDI
// outputs and the built-in synthesizer, waiting on a Qt timer while the
// window keeps handling its events. The options dialog chooses its port and
// instrument; until the user has chosen, the built-in synthesizer plays.
#include "music/music_intf.h"
#include "music/sound_outputs.h"
#include "options/music_ports.h"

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

class WindowMusic : public options::TMusicPorts {
public:
    WindowMusic();
    TGramolMusicIntf& Intf() { return intf_; }

    // The options dialog's view: the outputs in device order.
    std::vector<std::string> PortNames() const override { return intf_.OutputNames(); }
    void SetPort(int port) override { intf_.SetPort(port); }
    void SetInstrument(int program) override { intf_.SetInstrument(program); }
    int CurrentPort() const override { return intf_.Port(); }
    int CurrentInstrument() const override { return intf_.Instrument(); }
    int DefaultPort() const override { return intf_.BuiltInPort(); }

private:
    SystemMidiOutputs outputs_;
    QtMusicTimer timer_;
    TGramolMusicIntf intf_;
};

} // namespace vexlon::music
