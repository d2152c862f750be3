#pragma once
// vexlon-cli render for spectra: TASK.str:NAME drawn as the window's
// Spectrum page draws it.
#include <string>

namespace vexlon::cli {

// False when NAME names no spectrum of the task file (a picture, a structure,
// or nothing at all): the caller goes on with the pictures. Otherwise writes
// the PNG (or says on stderr why not) and gives the exit code.
bool RenderSpectrum(const std::string& task, const std::string& name, const std::string& output, int size, bool json,
                    int& exitCode);

} // namespace vexlon::cli
