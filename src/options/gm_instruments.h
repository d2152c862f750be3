#pragma once
// The 128 instruments of General MIDI, by program number.
#include <array>
#include <string>

namespace vexlon::options {

inline constexpr int kInstrumentCount = 128;

const std::array<const char*, kInstrumentCount>& GeneralMidiInstruments();
// "0=Acoustic Grand Piano": the number, "=" and the name, as the list shows it.
std::string InstrumentCaption(int program);

} // namespace vexlon::options
