/*
 * Chooses which reader decodes a task-file spectrum, either by name through the task file's object
 * and text catalogues or directly at a given block. A name among the objects goes to the point
 * reader when its record holds a spectrum kind or when it is absent from the texts. Otherwise a
 * name among the texts goes to the line reader. Every failure after the choice also shows the
 * bad-data message.
 */
#include "spectra/named_spectrum.h"

#include "storage/codepage.h"
#include "storage/names.h"
#include "storage/task_file.h"

#include <algorithm>

namespace vexlon::spectra {

namespace {
// Returns false so that callers can end with ok || bad(state).
bool bad(EngineState& state) {
    state.ShowStatus("Bad Spectrum Data", 0, false, 0);
    return false;
}
} // namespace

bool ReadTaskSpectrum(EngineState& state, const std::filesystem::path& task, const std::string& name,
                      Spectrum& spectrum) {
    const storage::NameCode nc = storage::NameFromString(name);
    bool inObjects = false, pointRecord = false, inTexts = false;
    // A name that does not convert leaves all three flags false, which ends in the
    // no-such-spectrum message.
    if (nc.ok) {
        BlockFile f;
        f.open(task, BlockFile::Mode::ReadOnly);
        const storage::TaskBases bases = storage::SectionBases(f.readBlockAt(0));
        const storage::CatalogHit s = storage::FindRecord(f, bases.s, nc.code);
        inObjects = s.found;
        // The catalogue position is relative to the objects section; the sum must fall inside the
        // file before its kind is read.
        const long first = static_cast<long>(bases.s) + s.position;
        pointRecord = s.found && first > 0 && first < f.sizeInBlocks() &&
                      ReadKind(f, static_cast<int16_t>(first)) != kNotSpectrum;
        inTexts = storage::FindRecord(f, bases.t, nc.code).found;
    }
    bool ok = false;
    if (pointRecord || (inObjects && !inTexts)) ok = ReadNamedPointSpectrum(state, task, name, spectrum);
    else if (inTexts) ok = ReadNamedLineSpectrum(state, task, name, spectrum);
    else {
        state.ShowStatus("No such Spectrum in the Task File", 0, false, 0);
        return false;
    }
    return ok || bad(state);
}

bool ReadSpectrumAt(EngineState& state, BlockFile& file, int16_t block, bool pointRecord, Spectrum& spectrum) {
    // The run's records lie within the file; the readers stop at its end.
    const long length = std::max(0L, file.sizeInBlocks() - block);
    bool ok = false;
    if (length == 0) ok = false;
    else if (pointRecord) ok = ReadKind(file, block) != kNotSpectrum && ReadPoints(state, file, block, spectrum, length);
    else ok = ReadTextSpectrum(state, file, block, spectrum, length) && DeriveRange(state, spectrum);
    return ok || bad(state);
}

} // namespace vexlon::spectra
