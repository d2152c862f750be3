#pragma once
// What the options dialog needs from the music output: the names of the
// outputs it can choose, and the port and instrument that play.
#include <string>
#include <vector>

namespace vexlon::options {

class TMusicPorts {
public:
    virtual ~TMusicPorts() = default;
    // The outputs in the order of their port numbers (0, 1, ...); the
    // dialog lists them after "No music".
    virtual std::vector<std::string> PortNames() const = 0;
    // -1: no music.
    virtual void SetPort(int port) = 0;
    // A General MIDI program number, 0 to 127.
    virtual void SetInstrument(int program) = 0;
    virtual int CurrentPort() const = 0;
    virtual int CurrentInstrument() const = 0;
    // The port that plays until the user has chosen one (-1: no music).
    virtual int DefaultPort() const { return -1; }
};

// No output at all: the dialog offers only "No music".
class TNoMusic : public TMusicPorts {
public:
    std::vector<std::string> PortNames() const override { return {}; }
    void SetPort(int port) override { port_ = port < 0 ? -1 : port; }
    void SetInstrument(int program) override { instrument_ = program; }
    int CurrentPort() const override { return port_; }
    int CurrentInstrument() const override { return instrument_; }

private:
    int port_ = -1;
    int instrument_ = 0;
};

} // namespace vexlon::options
