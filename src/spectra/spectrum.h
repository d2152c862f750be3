#pragma once
// Spectra of a problem: line records (PMR, C13 and mass spectra, held as
// texts) and point records (IR and UV curves, held as objects), read into the
// engine's one in-memory spectrum with the checks and messages of the engine.
#include "storage/block_file.h"
#include "storage/engine_state.h"
#include "storage/text_record.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace vexlon::spectra {

using storage::BlockFile;
using storage::EngineState;

enum SpectrumKind : int {
    kMass = 0,
    kUv = 1,
    kC13 = 2,
    kPmr = 3,
    kIr = 4,
    kNotSpectrum = 5,
};

constexpr int kMaxLines = 35;
constexpr int kMaxLabelGroups = 9;
constexpr int kMaxPoints = 128;
// A bound or full scale that the record does not give.
constexpr double kNotGiven = -1000;
// Ends the x, y run of a point record; no coordinate may take this value.
constexpr int16_t kPointsEnd = 999;

struct SpectrumLine {
    double position = 0; // p.p.m. for PMR and C13, the mass number for mass spectra
    double intensity = 0;
};

struct Spectrum {
    int kind = kNotSpectrum;
    std::array<SpectrumLine, kMaxLines> lines{};
    int16_t lineCount = 0;
    double lower = kNotGiven;
    double upper = kNotGiven;
    double fullScale = kNotGiven;
    int labelGroups = 0;
    // Per label group: the letter was followed by more than one item.
    std::array<bool, kMaxLabelGroups> groupHasMore{};
    std::array<int16_t, kMaxPoints> x{};
    std::array<int16_t, kMaxPoints> y{};
    int16_t pointCount = 0;
};

// Kind of a point record from word 0 of its first block: UV, IR or not a spectrum.
int ReadKind(BlockFile& slot, int16_t record);

// The failing readers and checks below put their message (CP866) on the
// engine's message line and give false; the spectrum then counts as bad.
// `maxBlocks` is the record's length: a record whose end mark does not come
// within it is damaged and refused (a negative value trusts the end mark).

// Reads a point record into the x and y arrays; the kind is taken from its marker.
bool ReadPoints(EngineState& state, BlockFile& slot, int16_t record, Spectrum& spectrum, long maxBlocks = -1);

// Blocks that a point record of `points` points takes.
int16_t PointRecordBlocks(int points);

// Why the points of `spectrum` cannot be written as a point record (CP866), or empty.
std::string PointRecordProblem(const Spectrum& spectrum);

// Writes the x and y arrays as a point record at `record`, PointRecordBlocks
// blocks long; false (nothing written) when PointRecordProblem names a reason.
bool WritePoints(BlockFile& slot, int16_t record, const Spectrum& spectrum);

// Parses a line record at `record`.
bool ReadTextSpectrum(EngineState& state, BlockFile& slot, int16_t record, Spectrum& spectrum, long maxBlocks = -1);

// The drawing bounds and full scale from the lines read.
bool DeriveRange(EngineState& state, Spectrum& spectrum);

// A range line of a line record: the position bounds and the full scale.
struct ScaleRange {
    double lower = 0;
    double upper = 0;
    double fullScale = 0;
};

// The lines of a text record that reads back as the given spectrum: the type
// letter, then one line per spectrum line and the range line if any. Nothing
// when the kind has no line record, there are more than 35 lines or a number
// is negative or not finite (a line record holds no sign).
std::optional<storage::TextLines> LineRecordText(int kind, const std::vector<SpectrumLine>& lines,
                                                 const std::optional<ScaleRange>& range = std::nullopt);

// Reads a spectrum of a task file by name: a line record from the texts, a
// point record from the objects, and derives the range of a line spectrum.
// False with the message given when there is none or it is bad; an
// EngineIoError when the task file cannot be read.
bool ReadNamedLineSpectrum(EngineState& state, const std::filesystem::path& task, const std::string& name,
                           Spectrum& spectrum);
bool ReadNamedPointSpectrum(EngineState& state, const std::filesystem::path& task, const std::string& name,
                            Spectrum& spectrum);

} // namespace vexlon::spectra
