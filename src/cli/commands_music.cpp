// vexlon-cli melody: the timed notes of a stored melody, and the melody
// rendered by the built-in synthesizer into a WAV file.
#include "cli/cli_util.h"
#include "cli/command.h"
#include "cli/json.h"
#include "music/fluid_synth.h"
#include "music/melody.h"
#include "storage/catalog_listing.h"
#include "storage/names.h"
#include "storage/safe_file.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>

namespace vexlon::cli {

using namespace vexlon::music;

namespace {

// Builds a pitch name and octave from a MIDI number, with octave = midi / 12 - 1; for example, 60
// gives index 60 % 12 = 0 and octave 4, so "C4".
std::string noteName(int midi) {
    static const char* names[] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
    return std::string(names[midi % 12]) + std::to_string(midi / 12 - 1);
}

// Reads --instrument (default "0") as a whole base-10 number. Text that is empty, has trailing
// characters, or falls outside 0..127 is a usage error. For example, "12x" stops strtol at 'x', so
// end does not point at the terminator and the value is rejected.
int instrumentOf(const Args& a) {
    const std::string text = a.value("--instrument", "0");
    char* end = nullptr;
    const long program = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || program < 0 || program > 127)
        throw UsageError("--instrument takes a General MIDI program number, 0 to 127");
    return static_cast<int>(program);
}

// Looks the melody up by record code in the section S catalog, reads and times its words, and
// optionally renders a WAV. It then prints either JSON or a table. A missing or wrong record
// returns kExitNegative; a failed render returns kExitBadInput before anything is printed.
int runMelody(const Args& a) {
    const std::string& task = a.at(0, "TASK.str");
    const std::string& name = a.at(1, "NAME");
    const int program = instrumentOf(a);
    ReadOnlyTask t(task);
    const int16_t code = RecordCode(name);
    storage::CatalogListing catalog = storage::ReadCatalog(t.file, t.bases.s, false);
    const storage::CatalogEntry* found = nullptr;
    // The loop does not stop at a match, so when several non-gap entries share the code, the last
    // one is used.
    for (const auto& e : catalog.entries)
        if (!e.gap && e.code == code) found = &e;
    if (!found) {
        std::cerr << "vexlon-cli melody: no record " << name << " in section S\n";
        return kExitNegative;
    }
    if (found->length == 0 || found->kind != storage::kLetterMelody) {
        std::cerr << "vexlon-cli melody: record " << found->name << " is not a melody\n";
        return kExitNegative;
    }
    // The words are read from the record's first block up to firstBlock + length, the end of the
    // record.
    MelodyWords words = ReadMelodyWords(t.file, found->firstBlock, found->firstBlock + found->length);
    if (!words.problem.empty()) {
        std::cerr << "vexlon-cli melody: melody " << found->name << ": " << words.problem << "\n";
        return kExitNegative;
    }
    const TimedMelody melody = ScoreToNotes(words.words);

    // The WAV is written before either listing, so it exists whichever output form follows; only
    // the text form reports it.
    const std::string wav = a.value("--wav");
    if (!wav.empty()) {
        std::string problem;
        std::vector<uint8_t> bytes = RenderWav(melody.notes, program, problem);
        // RenderWav signals failure with an empty byte vector and puts the reason in problem.
        if (bytes.empty()) {
            std::cerr << "vexlon-cli melody: " << problem << "\n";
            return kExitBadInput;
        }
        storage::WriteWholeFile(wav, bytes);
    }

    // Each note starts where the previous note's sound and silence ended. For example, (sound 200,
    // silent 50) then (300, 0) start at 0 and 250, and the total is 550 ms.
    long start = 0;
    if (a.has("--json")) {
        JsonWriter j;
        j.beginObject().field("tempo", melody.tempo).key("notes").beginArray();
        for (const TimedNote& n : melody.notes) {
            j.beginObject()
                .field("note", n.note == kSilence ? -1 : n.note + kMidiNoteBase)
                .field("start_ms", static_cast<long long>(start))
                .field("sound_ms", n.soundMs)
                .field("silent_ms", n.silentMs)
                .endObject();
            start += n.soundMs + n.silentMs;
        }
        j.endArray();
        j.endObject();
        std::cout << j.str() << "\n";
        return kExitOk;
    }
    // The key signature comes from the first melody word, decoded as a tempo word.
    const TempoWord tempo = DecodeTempo(words.words.front());
    std::cout << "melody " << found->name << ": tempo " << melody.tempo << " quarter notes a minute, key ";
    // A zero count, or a kind that is neither flats nor sharps, prints no accidentals. Otherwise
    // the count is pluralised, for example 3 and kSharps give "3 sharps".
    if (tempo.count == 0 || (tempo.kind != kFlats && tempo.kind != kSharps)) std::cout << "without accidentals";
    else std::cout << tempo.count << (tempo.kind == kSharps ? " sharp" : " flat") << (tempo.count > 1 ? "s" : "");
    std::cout << ", " << melody.notes.size() << " notes and silences\n";
    std::printf("%9s  %-10s %8s %9s\n", "start_ms", "note", "sound_ms", "silent_ms");
    for (const TimedNote& n : melody.notes) {
        const std::string note = n.note == kSilence ? "-" : noteName(n.note + kMidiNoteBase) + " (" +
                                                                  std::to_string(n.note + kMidiNoteBase) + ")";
        std::printf("%9ld  %-10s %8d %9d\n", start, note.c_str(), n.soundMs, n.silentMs);
        start += n.soundMs + n.silentMs;
    }
    std::printf("total %ld ms\n", start);
    if (!wav.empty()) std::printf("written %s\n", wav.c_str());
    // The table went through stdio's buffer, so it is flushed before returning to the caller.
    std::fflush(stdout);
    return kExitOk;
}

} // namespace

// The melody command takes --json as a bare flag, and --wav and --instrument as options with
// values, matching how runMelody uses a.has and a.value.
std::vector<Command> MusicCommands() {
    return {
        {"melody", "melody TASK.str NAME [--json] [--wav FILE.wav] [--instrument N]",
         "the timed notes of melody NAME (note -1 is silence); --wav renders it with the built-in synthesizer",
         {"--json"}, {"--wav", "--instrument"}, runMelody},
    };
}

} // namespace vexlon::cli
