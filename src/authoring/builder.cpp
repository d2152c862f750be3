/*
 * Turns a parsed problem source into either a task file or a system library. BuildProblem saves
 * every record into a scratch file beside the output through the object-save calls, with the
 * engine's messages redirected into a collector so that failures carry the engine's reason. It
 * builds the structure masks into an add-in accessor, and only when the call added no error does
 * it write or remove the add-in file and copy the scratch over the output. BuildLibrary converts
 * all records first so the three sections can be sized, creates a block file of that size and
 * writes texts and films. It then opens that file as the library so each structure's key can be
 * computed, and adds structures, pictures and fragments. Both report by appending SourceError
 * entries and return false when the call added any.
 */
#include "authoring/builder.h"

#include "app/addin.h"
#include "authoring/marked_text.h"
#include "grid/grid_model.h"
#include "storage/codepage.h"
#include "storage/errors.h"
#include "storage/libraries.h"
#include "storage/names.h"
#include "storage/safe_file.h"
#include "authoring/object_save.h"
#include "storage/task_file.h"
#include "storage/text_record.h"
#include "structure/recognition.h"
#include "structure/structure_key.h"

#include <cerrno>
#include <optional>
#include <unistd.h>

namespace vexlon::authoring {

using storage::EngineState;

namespace {

// Gathers the grid model's messages while a drawing is converted. Empty status texts are dropped.
class MessageCollector : public grid::GridListener {
public:
    explicit MessageCollector(std::vector<std::string>& out) : out_(out) {}
    void GridMessage(const std::string& text) override { out_.push_back(text); }
    void GridStatus(const std::string& text) override {
        if (!text.empty()) out_.push_back(text);
    }

private:
    std::vector<std::string>& out_;
};

// Engine messages of a save, in UTF-8, for the builder's errors.
class SinkToErrors : public storage::MessageSink {
public:
    // Filled by showStatus and showStatusAt. Callers clear it before a save, so joined() reports
    // only that save's messages.
    std::vector<std::string> texts;
    void showStatus(const std::string& text, int, bool, int) override { keep(text); }
    // Example: "bad bond" reported at 5,7 is kept as "bad bond (at 5,7)".
    void showStatusAt(const std::string& text, int x, int y) override {
        keep(text + " (at " + std::to_string(x) + "," + std::to_string(y) + ")");
    }
    std::string joined() const {
        std::string s;
        // Texts are joined with "; " and no leading separator: {a, b} gives "a; b".
        for (const auto& t : texts) s += (s.empty() ? "" : "; ") + t;
        return s;
    }

private:
    void keep(const std::string& cp1251) {
        std::string t = storage::Cp1251ToUtf8(cp1251);
        // The text is converted from CP1251 first, so the comparison is made on UTF-8. The success
        // message and one other fixed message are not kept, so neither ever counts as a failure
        // reason.
        if (t != "Object written succesfully" && t != "Нет рабочей библиотеки") texts.push_back(t);
    }
};

bool checkName(const std::string& name, int line, std::vector<SourceError>& errors) {
    // A name longer than 4 bytes fails before it is parsed. Otherwise NameFromString decides.
    if (name.size() > 4 || !storage::NameFromString(name).ok) {
        errors.push_back({line, "\"" + name + "\" is not a record name (1 to 3 of A-Z 0-9 + - # $ &)"});
        return false;
    }
    return true;
}

storage::TextLines textLines(const SourceText& text, std::vector<SourceError>& errors) {
    storage::TextLines lines;
    for (size_t i = 0; i < text.lines.size(); ++i) {
        std::string bad, unclosed;
        // Each source line is converted to window text. Characters that cannot be shown and an
        // unclosed marking come back as texts, which become errors.
        lines.push_back(MarkedToWindow(text.lines[i], &bad, &unclosed));
        int line = text.line + 1 + static_cast<int>(i);
        if (!bad.empty()) errors.push_back({line, "characters the program cannot show: " + bad});
        if (!unclosed.empty()) errors.push_back({line, unclosed});
    }
    return lines;
}

} // namespace

// Cells are placed first, then lines. Each line gets its kind and its colour set after it is
// added.
void PlaceDrawing(grid::GridModel& model, const ArtDrawing& drawing) {
    for (const auto& c : drawing.cells) {
        model.SetSymbol(c.col, c.row, c.code);
        model.SetCellColor(c.col, c.row, grid::ColorOfIndex(c.colorIndex));
    }
    for (const auto& l : drawing.lines) {
        grid::TEditedLine* line = model.AddLine(l.x1, l.y1, l.x2, l.y2, grid::ColorOfIndex(l.colorIndex), 1);
        model.SetLineKind(line, static_cast<uint8_t>(l.kind));
        model.SetLineColor(line, grid::ColorOfIndex(l.colorIndex));
    }
}

// The collector is attached only to this local model, so messages raised during placement and
// BuildPicture land in `messages`. Graph mode is set before anything is placed.
storage::Picture DrawingPicture(const ArtDrawing& drawing, bool graphMode, std::vector<std::string>& messages) {
    grid::GridModel model;
    MessageCollector collector(messages);
    model.SetListener(&collector);
    model.IsGraph = graphMode;
    PlaceDrawing(model, drawing);
    return model.BuildPicture(false, false);
}

std::vector<uint8_t> MaskStream(const SourceMask& mask, std::vector<SourceError>& errors) {
    grid::GridModel model;
    std::vector<std::string> art = mask.art;
    std::vector<std::string> colors = mask.colors;
    // "." marks an empty editable cell: keep it out of the drawing.
    std::vector<std::pair<int, int>> editable;
    for (int r = 0; r < static_cast<int>(art.size()); ++r) {
        std::vector<std::string> chars = Utf8Chars(art[r]);
        std::string rebuilt;
        for (int c = 0; c < static_cast<int>(chars.size()); ++c) {
            bool markedInColors = r < static_cast<int>(colors.size()) && c < static_cast<int>(colors[r].size()) &&
                                  (colors[r][c] == 'e' || colors[r][c] == 'E');
            // A cell is editable when it is a dot or its colour letter is e or E. For row "C.O",
            // the dot at index 1 marks cell (1 + kArtOrigin, kArtOrigin) and is drawn as a blank.
            if (chars[c] == "." || markedInColors) editable.push_back({c + kArtOrigin, r + kArtOrigin});
            // The e is blanked so that ParseArt does not read it as a colour. The symbol in that
            // cell is still drawn.
            if (markedInColors) colors[r][c] = ' ';
            rebuilt += chars[c] == "." ? " " : chars[c];
        }
        art[r] = rebuilt;
    }
    std::vector<ArtError> artErrors;
    ArtDrawing drawing = ParseArt(art, kAnswerColor, colors, kArtOrigin, artErrors);
    // Art errors are numbered within the art, so they are shifted by mask.line + 1 to give source
    // lines.
    for (const auto& e : artErrors) errors.push_back({mask.line + 1 + e.line, e.message});
    PlaceDrawing(model, drawing);
    // This runs after the drawing is placed, so clEditable overrides any colour the cell got from
    // ParseArt.
    for (auto [c, r] : editable) model.SetCellColor(c, r, grid::clEditable);
    model.UseMask = true;
    std::vector<uint8_t> out;
    model.SaveToStream(out);
    return out;
}

namespace {

// A private file beside `out`: the build is made there and put in place of
// `out` only when it is complete, so a failed build leaves `out` as it was.
std::filesystem::path scratchBeside(const std::filesystem::path& out) {
    // An output path with no folder part is built in the current folder.
    std::filesystem::path folder = out.parent_path();
    if (folder.empty()) folder = ".";
    // Example: out /p/x.tsk gives /p/.x.tsk.build-XXXXXX. mkstemp creates the file and replaces
    // the six X in place with a unique suffix.
    std::string pattern = (folder / ("." + out.filename().string() + ".build-XXXXXX")).string();
    int fd = ::mkstemp(pattern.data());
    if (fd < 0) throw storage::EngineIoError(errno, "cannot write in " + folder.string() + ": " + storage::DescribeSystemError(errno));
    ::close(fd);
    return pattern;
}

// Removes the scratch file however the build ends.
struct Scratch {
    std::filesystem::path path;
    ~Scratch() {
        // remove reports errors through ec, so the destructor never throws. An empty path means no
        // scratch file was made.
        std::error_code ec;
        if (!path.empty()) std::filesystem::remove(path, ec);
    }
};

bool sameFile(const std::filesystem::path& a, const std::filesystem::path& b) {
    std::error_code ec;
    // Paths that normalise to the same absolute path match without touching the disk. Otherwise
    // equivalent compares the actual files and gives false when it cannot compare them.
    if (std::filesystem::absolute(a, ec).lexically_normal() == std::filesystem::absolute(b, ec).lexically_normal()) return true;
    return std::filesystem::equivalent(a, b, ec);
}

} // namespace

bool BuildProblem(EngineState& state, const ProblemSource& source, const std::filesystem::path& out,
                  std::vector<SourceError>& errors) {
    const std::filesystem::path addin = app::AddinFileName(out);
    // The add-in name is derived from out. If it names out itself, writing the masks would
    // overwrite the task.
    if (sameFile(addin, out)) {
        errors.push_back({1, "the output " + out.string() + " would be its own add-in file: give it another extension than .sta"});
        return false;
    }
    // Errors are judged only by what this call adds, so the list may already hold entries.
    const size_t errorsBefore = errors.size();
    SinkToErrors sink;
    storage::MessageSink* oldSink = state.sink;
    // Engine messages go to `sink` for the whole build. RestoreSink puts the previous sink back on
    // every exit, whether by return or by throw.
    state.sink = &sink;
    struct RestoreSink {
        EngineState& state;
        storage::MessageSink* sink;
        ~RestoreSink() { state.sink = sink; }
    } restore{state, oldSink};
    Scratch scratch;
    try {
        // The scratch file is created inside the try, and Scratch removes it however the build
        // ends.
        scratch.path = scratchBeside(out);
        const std::filesystem::path& task = scratch.path;
        // Records the failure, with the engine's collected reasons appended after a colon when
        // there are any.
        auto saveFailed = [&](int line, const std::string& what) {
            std::string why = sink.joined();
            errors.push_back({line, what + (why.empty() ? "" : ": " + why)});
        };
        storage::NewTaskFile(task);
        auto saveDrawing = [&](const SourceDrawing& d, bool graph) {
            std::vector<std::string> messages;
            storage::Picture picture = DrawingPicture(d.drawing, graph, messages);
            for (const auto& m : messages) errors.push_back({d.line, m});
            // The sink is cleared before each save. For the graph, any message left after a
            // successful save counts as a graph that does not load, since the success message is
            // never kept.
            sink.texts.clear();
            if (!authoring::SaveObject(state, task, d.name, picture)) saveFailed(d.line, "cannot save " + d.name);
            else if (graph && !sink.texts.empty()) saveFailed(d.line, "the dialog graph does not load");
        };
        // Without a graph the build records an error but goes on, so that all other errors are
        // still collected.
        if (source.graph) saveDrawing(*source.graph, true);
        else errors.push_back({1, "a problem needs a [graph]"});
        for (const auto& d : source.structures)
            if (checkName(d.name, d.line, errors)) saveDrawing(d, false);
        for (const auto& d : source.pictures)
            if (checkName(d.name, d.line, errors)) saveDrawing(d, false);
        // Fragments are refused in a problem: each one is an error.
        for (const auto& d : source.fragments) errors.push_back({d.line, "fragments belong to the system library"});
        for (const auto& m : source.melodies)
            if (checkName(m.name, m.line, errors) && !authoring::SaveMelody(state, task, m.name, m.words))
                saveFailed(m.line, "cannot save melody " + m.name);
        auto saveText = [&](const SourceText& t) {
            storage::TextLines lines = textLines(t, errors);
            sink.texts.clear();
            if (!authoring::SaveText(state, task, t.name, lines)) saveFailed(t.line, "cannot save text " + t.name);
        };
        for (const auto& t : source.texts)
            if (checkName(t.name, t.line, errors)) saveText(t);
        // The authors text is saved without a name check.
        if (source.authors) saveText(*source.authors);
        for (const auto& s : source.spectra)
            if (checkName(s.name, s.line, errors)) SaveSourceSpectrum(state, task, s, errors);
        for (const auto& f : source.films) {
            sink.texts.clear();
            if (checkName(f.name, f.line, errors) &&
                !authoring::SaveFilm(state, task, f.name, media::FilmRecordBytes(f.pairs)))
                saveFailed(f.line, "cannot save film " + f.name);
        }

        app::TAddinAccessor accessor;
        // A mask is built even when its owner is unknown, so errors in its art are reported too.
        for (const auto& m : source.masks) {
            if (!checkName(m.owner, m.line, errors)) continue;
            bool known = false;
            // The owner must match a [structure] or [picture] by name.
            for (const auto& s : source.structures) known = known || s.name == m.owner;
            for (const auto& p : source.pictures) known = known || p.name == m.owner;
            if (!known) errors.push_back({m.line, "the mask belongs to " + m.owner + ", which is no [structure] or [picture]"});
            auto block = std::make_unique<app::TStructureMaskBlock>();
            block->OwnedBy = m.owner;
            block->Mask = MaskStream(m, errors);
            accessor.Add(std::move(block));
        }
        // Any error from this call stops the build here, before anything outside the scratch file
        // is touched.
        if (errors.size() != errorsBefore) return false;

        // The add-in file first: when the task file then cannot be put in
        // place, the old add-in file is put back.
        std::error_code ec;
        std::optional<std::vector<uint8_t>> oldAddin;
        // The old add-in file is held in memory so it can be put back if the output cannot be
        // written.
        if (std::filesystem::is_regular_file(addin, ec)) oldAddin = storage::ReadWholeFile(addin);
        // With masks the add-in file is replaced; without masks it is removed.
        if (!source.masks.empty()) storage::WriteWholeFile(addin, accessor.Bytes());
        else std::filesystem::remove(addin, ec); // a stale add-in file would lay old masks over the new problem
        try {
            // The output is rewritten from the scratch file's bytes rather than renamed.
            storage::WriteWholeFile(out, storage::ReadWholeFile(task));
        } catch (...) {
            // Puts back the earlier add-in file, or removes the new one when none existed before.
            // The exception then goes on to the handler below.
            if (oldAddin) storage::WriteWholeFile(addin, *oldAddin);
            else if (!source.masks.empty()) std::filesystem::remove(addin, ec);
            throw;
        }
    } catch (const std::runtime_error& e) {
        errors.push_back({1, std::string(e.what())});
        return false;
    }
    return true;
}

namespace {

// The key of a structure as the object save computes it: the picture is
// read back as an answer with its checks.
bool structureKey(EngineState& state, const storage::Picture& picture, storage::Block& key) {
    // The picture is read back with both flags set. A failed reading leaves `key` as it was.
    structure::AnswerReading reading = structure::ReadAnswerEntries(state, structure::EntriesOf(picture), true, true);
    if (!reading.ok) return false;
    key = reading.key.ToBlock();
    return true;
}

// Example: 0 records give (0 + 3) / 16 + 1 = 1 block, 13 records give 2, and 29 records give 3.
int16_t catalogBlocksFor(size_t records) { return static_cast<int16_t>((records + 3) / 16 + 1); }

} // namespace

bool BuildLibrary(EngineState& state, const ProblemSource& source, const std::filesystem::path& out,
                  std::vector<SourceError>& errors) {
    const size_t errorsBefore = errors.size();
    SinkToErrors sink;
    storage::MessageSink* oldSink = state.sink;
    // The previous sink is put back by hand before each return below.
    state.sink = &sink;

    // Everything is converted first so that the sections can be sized.
    struct Object {
        std::string name;
        int line;
        storage::Picture picture;
        bool structure;
        storage::Block key;
    };
    std::vector<Object> objects, fragments;
    auto convert = [&](const SourceDrawing& d, bool structure, std::vector<Object>& into) {
        if (!checkName(d.name, d.line, errors)) return;
        std::vector<std::string> messages;
        // Library pictures are converted outside graph mode. The key is computed later, once the
        // tables are in the scratch library.
        Object o{d.name, d.line, DrawingPicture(d.drawing, false, messages), structure, {}};
        for (const auto& m : messages) errors.push_back({d.line, m});
        into.push_back(std::move(o));
    };
    for (const auto& d : source.structures) convert(d, true, objects);
    for (const auto& d : source.pictures) convert(d, false, objects);
    for (const auto& d : source.fragments) convert(d, false, fragments);
    std::vector<std::pair<const SourceText*, storage::TextLines>> texts;
    for (const auto& t : source.texts)
        if (checkName(t.name, t.line, errors)) texts.push_back({&t, textLines(t, errors)});
    // Records that a library cannot hold are errors. Conversion still goes on so that every error
    // is collected.
    if (source.graph) errors.push_back({source.graph->line, "the system library has no dialog graph"});
    for (const auto& m : source.melodies) errors.push_back({m.line, "melodies belong to problems"});
    for (const auto& s : source.spectra) errors.push_back({s.line, "spectra belong to problems: the run never shows one from the library"});

    // Tables first: the structures' checks need them.
    Scratch part{scratchBeside(out)};
    const std::filesystem::path tmp = part.path;
    // A structure needs one block more than its picture, for its key, which is written first.
    auto blocksOf = [](const Object& o) { return storage::PictureBlocks(o.picture.size()) + (o.structure ? 1 : 0); };
    // nk, ne and nf count the blocks of the three sections: objects, texts with films, and
    // fragments.
    long nk = 0, ne = 0, nf = 0;
    for (const auto& o : objects) nk += blocksOf(o);
    for (const auto& o : fragments) nf += blocksOf(o);
    for (const auto& [t, lines] : texts) ne += storage::TextRecordLength(lines);
    for (const auto& f : source.films) ne += FilmRecordBlocks(media::FilmRecordBytes(f.pairs).size());
    int16_t ck = catalogBlocksFor(objects.size()), ce = catalogBlocksFor(texts.size() + source.films.size()), cf = catalogBlocksFor(fragments.size());
    // All three sections and their catalogs together must stay at or below 30000 blocks.
    if (nk + ne + nf + ck + ce + cf > 30000) errors.push_back({1, "the library would not fit 32768 blocks"});
    if (errors.size() != errorsBefore) {
        state.sink = oldSink;
        return false;
    }
    // Each section is given its records' blocks plus its catalog plus one block, followed by its
    // catalog size.
    if (!storage::CreateBlockFile(tmp, static_cast<int16_t>(nk + ck + 1), ck, static_cast<int16_t>(ne + ce + 1), ce,
                                  static_cast<int16_t>(nf + cf + 1), cf)) {
        errors.push_back({1, "cannot create " + tmp.string()});
        state.sink = oldSink;
        return false;
    }
    {
        storage::BlockFile lib;
        lib.open(tmp);
        storage::Block header = lib.readBlockAt(0);
        // The section bases of the new file are read from header words 10, 14 and 18.
        int16_t kBase = header.word(10), eBase = header.word(14), fBase = header.word(18);
        for (const auto& [t, lines] : texts)
            if (!storage::WriteTextLines(state, lib, eBase, t->name, lines))
                errors.push_back({t->line, "cannot write text " + t->name});
        for (const auto& f : source.films)
            if (checkName(f.name, f.line, errors) &&
                !WriteFilmRecord(state, lib, eBase, storage::NameFromString(f.name).code, media::FilmRecordBytes(f.pairs)))
                errors.push_back({f.line, "cannot write film " + f.name});
        // The file is closed before OpenLibraries opens it as the library, and opened again
        // afterwards to write the objects.
        lib.close();
        // Let the structure checks see the tables just written.
        storage::OpenLibraries(state, tmp);
        for (auto& o : objects) {
            if (!o.structure) continue;
            sink.texts.clear();
            // The sink is cleared first, so the error names only this structure's check messages.
            if (!structureKey(state, o.picture, o.key))
                errors.push_back({o.line, "structure " + o.name + " fails its checks: " + sink.joined()});
        }
        storage::CloseLibraries(state);
        lib.open(tmp);
        // Each record is added by its name code into the section's catalog. A record that does not
        // fit is an error, and the rest are still written.
        auto write = [&](std::vector<Object>& list, int16_t base) {
            for (auto& o : list) {
                storage::AddResult r = storage::AddRecord(state, lib, base, storage::NameFromString(o.name).code,
                                                          static_cast<int16_t>(blocksOf(o)));
                if (!r.ok) {
                    errors.push_back({o.line, "no room for " + o.name});
                    continue;
                }
                int16_t at = r.firstBlock;
                // For a structure, the key takes the first block and the picture follows it.
                if (o.structure) lib.writeBlockAt(at++, o.key);
                storage::WritePicture(o.picture, lib, at);
            }
        };
        write(objects, kBase);
        write(fragments, fBase);
    }
    state.sink = oldSink;
    std::error_code ec;
    // On any error, out is left untouched and the scratch file is removed here.
    if (errors.size() != errorsBefore) {
        std::filesystem::remove(tmp, ec);
        return false;
    }
    try {
        // Only an EngineIoError from the copy is caught. It becomes an error, so the result is
        // false.
        storage::WriteWholeFile(out, storage::ReadWholeFile(tmp));
    } catch (const storage::EngineIoError& e) {
        errors.push_back({1, e.what()});
    }
    return errors.size() == errorsBefore;
}

} // namespace vexlon::authoring
