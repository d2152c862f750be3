#pragma once
// The system library "SYSTEM.BIB" (sections K, E, F and three lookup tables)
// and the author's working library "RABOTA.BIB".
#include "storage/engine_state.h"

#include <string>

namespace vexlon::storage {

inline constexpr const char* kSystemLibraryName = "SYSTEM.BIB";
inline constexpr const char* kWorkLibraryName = "RABOTA.BIB";
inline constexpr const char* kBufferLibraryName = "BUFFER.BIB";

// Opens both libraries from the engine's home folder (names matched without
// regard to case) and fills the lookup tables; false when the system library
// is missing. `systemLibrary`, when given, replaces the home folder's one.
bool OpenLibraries(EngineState& state, const std::filesystem::path& systemLibrary = {});
void CloseLibraries(EngineState& state);

// Makes an empty working library: section S for the author's drawings,
// section T of two blocks with one catalog block, S starting at block 1.
// False when the file cannot be written.
bool CreateWorkLibrary(const std::filesystem::path& path);

// Parses a table text: pairs of a word of up to four characters and a digit.
LookupTable ParseTable(const std::string& cp866Text);
// Reads the named table text from section E into `table`; a missing text
// leaves the table as it is.
void FillTable(EngineState& state, const std::string& name, LookupTable& table);

} // namespace vexlon::storage
