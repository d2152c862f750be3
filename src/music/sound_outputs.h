#pragma once
// The MIDI outputs of this computer: the system's MIDI output ports (RtMidi)
// followed by the built-in synthesizer. A system without a MIDI sequencer
// simply has no ports.
#include "music/fluid_synth.h"
#include "music/music_intf.h"

#include <memory>

class RtMidiOut;

namespace vexlon::music {

class SystemMidiOutputs : public MidiOutputs {
public:
    static constexpr const char* kBuiltInName = "Built-in synthesizer";
    SystemMidiOutputs();
    ~SystemMidiOutputs() override;
    std::vector<std::string> Names() override;
    int BuiltIn() override;
    bool Open(int device) override;
    std::string Problem() const override { return problem_; }
    void Send(uint8_t status, uint8_t data1, uint8_t data2) override;
    void Close() override;

private:
    int systemPorts();
    std::unique_ptr<RtMidiOut> midi_;
    BuiltInSynthesizer builtIn_;
    bool builtInOpen_ = false;
    std::string problem_;
};

} // namespace vexlon::music
