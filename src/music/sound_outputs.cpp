/*
 * Presents the system's RtMidi output ports as devices 0 to n-1 and the built-in synthesizer as
 * device n, where n is the current port count. Open closes whatever was open before, and Send goes
 * to whichever device is open. RtMidi errors are caught: on opening they become problem_ text, and
 * elsewhere they are dropped.
 */
#include "music/sound_outputs.h"

#include <rtmidi/RtMidi.h>

#include <iostream>

#ifdef VEXLON_HAVE_ALSA
#include <alsa/asoundlib.h>
#endif

namespace vexlon::music {

namespace {

#ifdef VEXLON_HAVE_ALSA
// ALSA writes its own notes on stderr when there is no sequencer or no
// card; the outputs report those cases themselves.
void quietAlsa(const char*, int, const char*, int, const char*, ...) {}
#endif

void ignoreMidiError(RtMidiError::Type, const std::string&, void*) {}

} // namespace

SystemMidiOutputs::SystemMidiOutputs() {
#ifdef VEXLON_HAVE_ALSA
    snd_lib_error_set_handler(quietAlsa);
#endif
    // RtMidi writes its failure on std::cerr before it throws.
    std::streambuf* cerr = std::cerr.rdbuf(nullptr);
    try {
        midi_ = std::make_unique<RtMidiOut>();
        midi_->setErrorCallback(ignoreMidiError, nullptr);
    } catch (const RtMidiError&) {
        midi_.reset(); // no sequencer: no system ports
    }
    std::cerr.rdbuf(cerr);
}

SystemMidiOutputs::~SystemMidiOutputs() { Close(); }

// Gives zero without an RtMidiOut or on an error, which also makes the built-in synthesizer device
// 0.
int SystemMidiOutputs::systemPorts() {
    if (!midi_) return 0;
    try {
        return static_cast<int>(midi_->getPortCount());
    } catch (const RtMidiError&) {
        return 0;
    }
}

std::vector<std::string> SystemMidiOutputs::Names() {
    std::vector<std::string> names;
    const int count = systemPorts();
    for (int i = 0; i < count; ++i) {
        std::string name;
        try {
            name = midi_->getPortName(static_cast<unsigned>(i));
        } catch (const RtMidiError&) {
        }
        names.push_back(name.empty() ? "MIDI port " + std::to_string(i + 1) : name);
    }
    names.push_back(kBuiltInName);
    return names;
}

int SystemMidiOutputs::BuiltIn() { return systemPorts(); }

bool SystemMidiOutputs::Open(int device) {
    Close();
    problem_.clear();
    const int count = systemPorts();
    // The count is taken anew, so a port appearing or vanishing since Names() shifts which number
    // means the built-in synthesizer.
    if (device == count) {
        builtInOpen_ = builtIn_.Open();
        if (!builtInOpen_) problem_ = builtIn_.Problem();
        return builtInOpen_;
    }
    // Out-of-range devices fail with problem_ empty, so the music interface shows no message.
    if (device < 0 || device > count) return false;
    try {
        midi_->openPort(static_cast<unsigned>(device), "VeXlon");
    } catch (const RtMidiError& e) {
        problem_ = "The MIDI port cannot be opened: " + e.getMessage();
        return false;
    }
    if (!midi_->isPortOpen()) {
        problem_ = "The MIDI port cannot be opened.";
        return false;
    }
    return true;
}

void SystemMidiOutputs::Send(uint8_t status, uint8_t data1, uint8_t data2) {
    if (builtInOpen_) {
        builtIn_.Send(status, data1, data2);
        return;
    }
    if (!midi_ || !midi_->isPortOpen()) return;
    const std::vector<unsigned char> message = {status, data1, data2};
    try {
        midi_->sendMessage(&message);
    } catch (const RtMidiError&) {
    }
}

void SystemMidiOutputs::Close() {
    if (builtInOpen_) {
        builtIn_.Close();
        builtInOpen_ = false;
    }
    if (midi_ && midi_->isPortOpen()) {
        // Every note still held stops on every channel, as a reset does.
        for (uint8_t channel = 0; channel < 16; ++channel) {
            // Status 0xB0 plus the channel, controller 123, value 0.
            const std::vector<unsigned char> allOff = {static_cast<unsigned char>(0xB0 | channel), 123, 0};
            try {
                midi_->sendMessage(&allOff);
            } catch (const RtMidiError&) {
            }
        }
        midi_->closePort();
    }
}

} // namespace vexlon::music
