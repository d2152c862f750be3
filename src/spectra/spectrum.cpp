/*
 * Reads and writes the spectrum records of a task file. Point records (IR, UV) hold a kind marker,
 * then alternating x and y words up to the 999 end mark. Line records (mass, C13, PMR) are text: a
 * type letter, one "position intensity" line per spectrum line with an optional label letter and
 * values, and an optional "*" range line. RecordBlocks and RecordBytes walk a record without
 * passing its catalog length, parseLine checks one text line, and DeriveRange then fixes the
 * drawing bounds. The named readers find a record in the task catalog, clamp its length to the
 * file and pass it to these readers; each refusal goes through fail.
 */
#include "spectra/spectrum.h"

#include "storage/codepage.h"
#include "storage/errors.h"
#include "storage/names.h"
#include "storage/task_file.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <utility>

namespace vexlon::spectra {

using storage::Block;
using storage::Cp866;
using storage::kBlockSize;

namespace {

// Returning false lets every check end with `return fail(...)`; the message is always CP866 text.
bool fail(EngineState& state, const std::string& cp866) {
    state.ShowStatus(cp866, 0, false, 0);
    return false;
}

// Used whenever the blocks or bytes of a record run out before its end mark or its closing empty
// line.
bool damaged(EngineState& state) { return fail(state, Cp866("Запись спектра повреждена: нет её конца")); }

// Blocks of a record one by one, never past its length.
class RecordBlocks {
public:
    // Seeks once; each next() then reads the following block from where the previous read left the
    // file.
    RecordBlocks(BlockFile& slot, int16_t record, long maxBlocks) : slot_(slot), maxBlocks_(maxBlocks) {
        slot_.seek(record);
    }
    bool next(Block& block) {
        // A negative limit never stops the walk, and a limit of 0 yields no block at all, so a
        // record of length 0 reads as damaged.
        if (maxBlocks_ >= 0 && taken_ >= maxBlocks_) return false;
        slot_.readBlock(block);
        ++taken_;
        return true;
    }

private:
    BlockFile& slot_;
    long maxBlocks_;
    long taken_ = 0;
};

class RecordBytes {
public:
    RecordBytes(BlockFile& slot, int16_t record, long maxBlocks) : blocks_(slot, record, maxBlocks) {}
    // False past the end of the record.
    bool next(uint8_t& c) {
        // at_ starts at kBlockSize, so the first call loads the first block before giving its byte
        // 0.
        if (at_ == kBlockSize) {
            if (!blocks_.next(block_)) return false;
            at_ = 0;
        }
        c = block_.bytes[at_++];
        return true;
    }

private:
    RecordBlocks blocks_;
    Block block_;
    int at_ = kBlockSize;
};

// Codes 65 to 122 take in both letter cases and the six signs between them; '*' marks the range
// line.
bool isLabel(unsigned char c) { return c == '*' || (c >= 65 && c <= 122); }
bool isDigit(unsigned char c) { return c >= '0' && c <= '9'; }

// Runs of blanks in `s`; a trailing run counts as well.
int blankRuns(const std::string& s, bool skipLeading) {
    size_t i = 0;
    if (skipLeading)
        while (i < s.size() && s[i] == ' ') ++i;
    // Example: "7.2 1 " with the leading run skipped gives 2 runs (the trailing blank counts); "
    // 5" without skipping gives 1.
    int runs = 0;
    while (i < s.size()) {
        if (s[i] == ' ') {
            ++runs;
            while (i < s.size() && s[i] == ' ') ++i;
        } else {
            ++i;
        }
    }
    return runs;
}

// Several blanks separate like one, and no empty item is ever produced.
std::vector<std::string> items(const std::string& s) {
    std::vector<std::string> out;
    size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && s[i] == ' ') ++i;
        size_t start = i;
        while (i < s.size() && s[i] != ' ') ++i;
        if (i > start) out.push_back(s.substr(start, i - start));
    }
    return out;
}

// A run of digits and points: "7" and "7." read as 7.0.
std::optional<double> readNumber(std::string text) {
    // After the point is completed exactly one must be present: "1.2.3" fails the count, and a
    // sign or letter fails the digit test, so no negative value is ever read.
    size_t point = text.find('.');
    if (point == std::string::npos) text += ".0";
    else if (point + 1 == text.size()) text += "0";
    if (std::count(text.begin(), text.end(), '.') != 1) return std::nullopt;
    for (char c : text)
        if (c != '.' && !isDigit(static_cast<unsigned char>(c))) return std::nullopt;
    double value = 0;
    // The fixed format and the check that the whole text was used refuse exponents and leftover
    // characters.
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// One text line: its two numbers, and for a labelled line the letter, its first value and whether
// more items follow that value.
struct ParsedLine {
    double position = 0;
    double intensity = 0;
    char label = 0;       // 0 for a plain line
    double labelValue = 0;
    bool moreItems = false;
};

// Checks in order: allowed characters, at most one label, the items after the label, then the two
// numbers before it; the first failing check names the line on the message line.
bool parseLine(EngineState& state, const std::string& line, ParsedLine& parsed) {
    for (char ch : line) {
        auto c = static_cast<unsigned char>(ch);
        if (!(c == ' ' || isDigit(c) || c == '.' || isLabel(c)))
            return fail(state, Cp866("Недопустимый символ в строке ") + line);
    }
    if (std::count_if(line.begin(), line.end(), [](char c) { return isLabel(static_cast<unsigned char>(c)); }) > 1)
        return fail(state, Cp866("В строке ") + line + Cp866(" более одной буквы"));
    size_t labelAt = std::find_if(line.begin(), line.end(), [](char c) { return isLabel(static_cast<unsigned char>(c)); }) -
                     line.begin();
    const bool labelled = labelAt < line.size();
    std::string after;
    if (labelled) {
        parsed.label = line[labelAt];
        after = line.substr(labelAt + 1);
        int runs = blankRuns(after, false);
        // The items after a label begin after a blank: "A5" names no value.
        bool accepted = (runs == 1 || runs == 3 || (runs == 2 && parsed.label == '*')) && after.front() == ' ';
        if (!accepted)
            return fail(state, Cp866("Проверьте строку ") + line + Cp866("  после метки ") + parsed.label);
    }
    const std::string before = labelled ? line.substr(0, labelAt) : line;
    std::vector<std::string> numbers = items(before);
    // Two numbers, and with a label a blank before it: "7.2 1 2A" is refused.
    bool shaped = blankRuns(before, true) == (labelled ? 2 : 1) && numbers.size() == 2 &&
                  (!labelled || before.back() == ' ');
    if (!shaped) return fail(state, Cp866("Проверьте сдвиг и интенсивность в строке ") + line);
    auto position = readNumber(numbers[0]);
    auto intensity = readNumber(numbers[1]);
    // An unlabelled line keeps a label value of 0.
    std::optional<double> value = 0.0;
    if (labelled) {
        std::vector<std::string> following = items(after);
        value = readNumber(following.front());
        parsed.moreItems = following.size() > 1;
    }
    if (!position || !intensity || !value) return fail(state, Cp866("Плохая запись числа в строке ") + line);
    parsed.position = *position;
    parsed.intensity = *intensity;
    parsed.labelValue = *value;
    return true;
}

// Selection sort, ascending by position, over the first lineCount lines only.
void sortByPosition(Spectrum& s) {
    for (int i = 0; i < s.lineCount - 1; ++i) {
        int least = i;
        for (int j = i + 1; j < s.lineCount; ++j)
            if (s.lines[j].position < s.lines[least].position) least = j;
        std::swap(s.lines[i], s.lines[least]);
    }
}

// Where a point record's run of x, y words goes: from word 2 of the first block on.
constexpr int kFirstBlockWords = kBlockSize / 2 - 2;

// The shortest fixed form, so 7.0 becomes "7", which readNumber reads back as 7.0; a failure
// yields an empty string, which LineRecordText takes as refusal.
std::string formatNumber(double v) {
    char buffer[400];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::fixed);
    if (ec != std::errc()) return {};
    return std::string(buffer, end);
}

} // namespace

// Reads the first block directly, whatever the record length, so a caller holding the length
// checks it first.
int ReadKind(BlockFile& slot, int16_t record) {
    int16_t marker = slot.readBlockAt(record).word(0);
    if (marker == storage::kUvSpectrumMark) return kUv;
    if (marker == storage::kIrSpectrumMark) return kIr;
    return kNotSpectrum;
}

bool ReadPoints(EngineState& state, BlockFile& slot, int16_t record, Spectrum& spectrum, long maxBlocks) {
    spectrum.kind = ReadKind(slot, record);
    spectrum.pointCount = 0;
    RecordBlocks blocks(slot, record, maxBlocks);
    Block block;
    long words = 0; // x, y words taken so far
    bool first = true;
    while (blocks.next(block)) {
        // In the first block the first two word slots belong to the kind marker and are skipped;
        // after that even word counts are x and odd ones y.
        for (int w = first ? 2 : 0; w < kBlockSize / 2; ++w, ++words) {
            int16_t v = block.word(2 * w);
            if (v == kPointsEnd) {
                // The end mark may fall on a y slot; the unpaired x is then dropped, as 5 words
                // give 2 points.
                spectrum.pointCount = static_cast<int16_t>(words / 2);
                return true;
            }
            const long pair = words / 2;
            // Refused before storing, since x and y hold kMaxPoints entries.
            if (pair >= kMaxPoints)
                return fail(state, Cp866("Слишком много точек в спектре: их может быть не больше 128"));
            (words % 2 == 0 ? spectrum.x : spectrum.y)[pair] = v;
        }
        first = false;
    }
    // The blocks ran out, by the length limit or the walk, before any end mark.
    return damaged(state);
}

// 2 words per point, 2 marker words and one end mark, 32 words to a block, rounded up: 14 points
// give 31 words and 1 block, 15 give 33 and 2, 128 give 259 and 9; the added 3 always leaves room
// for an end mark.
int16_t PointRecordBlocks(int points) { return storage::checked16((2LL * points + 3 + 31) / 32); }

std::string PointRecordProblem(const Spectrum& spectrum) {
    if (spectrum.kind != kUv && spectrum.kind != kIr) return Cp866("Точки хранит только спектр ИК или УФ");
    if (spectrum.pointCount < 0 || spectrum.pointCount > kMaxPoints)
        return Cp866("Слишком много точек в спектре: их может быть не больше 128");
    // A 999 coordinate would end a later read early and drop the rest.
    for (int i = 0; i < spectrum.pointCount; ++i)
        if (spectrum.x[i] == kPointsEnd || spectrum.y[i] == kPointsEnd)
            return Cp866("Координата 999 отмечает конец точек и не может быть точкой");
    return {};
}

bool WritePoints(BlockFile& slot, int16_t record, const Spectrum& spectrum) {
    // Declined before seeking, so the file is not touched.
    if (!PointRecordProblem(spectrum).empty()) return false;
    std::vector<int16_t> run;
    for (int i = 0; i < spectrum.pointCount; ++i) {
        run.push_back(spectrum.x[i]);
        run.push_back(spectrum.y[i]);
    }
    const int blocks = PointRecordBlocks(spectrum.pointCount);
    slot.seek(record);
    size_t next = 0;
    for (int b = 0; b < blocks; ++b) {
        Block block;
        int w = 0;
        if (b == 0) {
            block.setWord(0, spectrum.kind == kUv ? storage::kUvSpectrumMark : storage::kIrSpectrumMark);
            w = 2;
        }
        // Slots after the run take the end mark; zero points give one block of marker and end
        // marks, read back as no points.
        for (; w < kBlockSize / 2; ++w) block.setWord(2 * w, next < run.size() ? run[next++] : kPointsEnd);
        slot.writeBlock(block);
    }
    return true;
}

// The first byte names the kind in either case; then lines are read until an empty line, a "*"
// line or a line ended by a zero byte.
bool ReadTextSpectrum(EngineState& state, BlockFile& slot, int16_t record, Spectrum& spectrum, long maxBlocks) {
    spectrum = Spectrum{};
    RecordBytes bytes(slot, record, maxBlocks);
    uint8_t c = 0;
    if (!bytes.next(c)) return damaged(state);
    switch (c) {
    case 'C': case 'c': spectrum.kind = kC13; break;
    case 'H': case 'h': spectrum.kind = kPmr; break;
    case 'M': case 'm': spectrum.kind = kMass; break;
    default: {
        // A control byte would cut the message short: it is named by its code.
        std::string shown = c >= 32 ? std::string(1, static_cast<char>(c)) : "#" + std::to_string(c);
        return fail(state, Cp866("Неправильный тип спектра ") + shown);
    }
    }
    for (;;) {
        std::string line;
        bool lineFeed = false;
        for (;;) {
            if (!bytes.next(c)) return damaged(state);
            // A zero byte ends the line without a line feed, which also ends the record below.
            if (c == 0) break;
            if (c == '\n') {
                lineFeed = true;
                break;
            }
            if (c != '\r') line.push_back(static_cast<char>(c));
        }
        // An empty line ends the record; right after the letter it leaves a spectrum with no
        // lines.
        if (line.empty()) break;
        ParsedLine parsed;
        if (!parseLine(state, line, parsed)) return false;
        // The two numbers may come in either order; the label value becomes the full scale, and
        // reading stops, so any lines after it are ignored.
        if (parsed.label == '*') {
            spectrum.lower = std::min(parsed.position, parsed.intensity);
            spectrum.upper = std::max(parsed.position, parsed.intensity);
            spectrum.fullScale = parsed.labelValue;
            break;
        }
        // Only lines ended by a line feed are stored; a line ending on a zero byte is checked but
        // not kept.
        if (lineFeed) {
            if (spectrum.lineCount == kMaxLines)
                return fail(state, Cp866("Слишком много линий в спектре: их может быть не больше 35"));
            spectrum.lines[spectrum.lineCount++] = {parsed.position, parsed.intensity};
            if (parsed.label != 0) {
                if (spectrum.labelGroups == kMaxLabelGroups)
                    return fail(state, Cp866("Слишком много меток в спектре: их может быть не больше 9"));
                // Groups are counted in the order of the labelled lines.
                spectrum.groupHasMore[spectrum.labelGroups++] = parsed.moreItems;
            }
        }
        if (!lineFeed) break;
    }
    // Mass lines are sorted so that positions ascend.
    if (spectrum.kind == kMass) sortByPosition(spectrum);
    return true;
}

// A "*" line leaves fullScale at a value of 0 or more, so ranged means such a line was read.
bool DeriveRange(EngineState& state, Spectrum& s) {
    const bool mass = s.kind == kMass;
    const bool ranged = s.fullScale != kNotGiven;
    // Without lines there is nothing to scale the axes by.
    if (s.lineCount == 0 && (mass || !ranged)) return fail(state, Cp866("В спектре нет ни одной линии"));
    double h = 0;
    if (!mass) {
        // Example: lines at 7.2 and 1.2 without range give h = 0.06 × 6 = 0.36; a range 0 to 10
        // gives 0.6. The span uses the first and last lines as stored, not their extremes.
        h = ranged ? 0.06 * (s.upper - s.lower)
                   : 0.06 * std::fabs(s.lines[s.lineCount - 1].position - s.lines[0].position);
        h = std::max(h, 0.03);
    }
    double largest = -100000, smallest = 100000, strongest = 0;
    for (int i = 0; i < s.lineCount; ++i) {
        largest = std::max(largest, s.lines[i].position);
        smallest = std::min(smallest, s.lines[i].position);
        strongest = std::max(strongest, s.lines[i].intensity);
    }
    if (ranged && !mass) {
        if (!(s.lower < smallest && s.upper > largest)) return fail(state, Cp866(" Плохо заданы границы шкалы"));
        s.lower -= h;
        s.upper += h;
        return true;
    }
    s.lower = mass ? 0 : smallest - h;
    s.upper = largest + h;
    s.fullScale = strongest;
    return true;
}

std::optional<storage::TextLines> LineRecordText(int kind, const std::vector<SpectrumLine>& lines,
                                                 const std::optional<ScaleRange>& range) {
    std::string letter = kind == kMass ? "M" : kind == kC13 ? "C" : kind == kPmr ? "H" : "";
    if (letter.empty() || lines.size() > static_cast<size_t>(kMaxLines)) return std::nullopt;
    storage::TextLines out;
    // An empty string marks a negative or non-finite number; add refuses any empty part.
    auto number = [](double v) { return std::isfinite(v) && v >= 0 ? formatNumber(v) : std::string(); };
    auto add = [&](std::initializer_list<std::string> parts) {
        std::string line;
        for (const auto& p : parts) {
            if (p.empty()) return false;
            if (!line.empty()) line += ' ';
            line += p;
        }
        // Every line must stay at least one character under kTextLineWidth, which also leaves room
        // for the type letter put before the first line.
        if (static_cast<int>(line.size()) + 1 > storage::kTextLineWidth) return false;
        out.push_back(std::move(line));
        return true;
    };
    for (const auto& l : lines)
        if (!add({number(l.position), number(l.intensity)})) return std::nullopt;
    if (range && !add({number(range->lower), number(range->upper), "*", number(range->fullScale)}))
        return std::nullopt;
    // With no lines and no range the record is the type letter alone.
    if (out.empty()) out.emplace_back();
    // The first line follows the type letter directly: a line break there
    // would read as an empty line, the end of the record.
    out.front() = letter + out.front();
    return out;
}

namespace {

template <typename Reader>
bool readNamed(EngineState& state, const std::filesystem::path& task, const std::string& name, bool texts,
               Reader reader) {
    storage::NameCode nc = storage::NameFromString(name);
    BlockFile f;
    f.open(task, BlockFile::Mode::ReadOnly);
    storage::TaskBases bases = storage::SectionBases(f.readBlockAt(0));
    const int16_t base = texts ? bases.t : bases.s;
    // A name that cannot be turned into a code counts as not found.
    storage::CatalogHit hit = nc.ok ? storage::FindRecord(f, base, nc.code) : storage::CatalogHit{};
    if (!hit.found) return fail(state, Cp866("Нет спектра ") + name);
    // A catalog that points outside the file leaves the record empty: damaged.
    const long first = static_cast<long>(base) + hit.position;
    // The catalog length is clamped to the blocks between the record's start and the end of the
    // file, and to 0 when the start lies before the file.
    long length = first < 0 ? 0 : storage::RecordLength(f, hit.catalogBlock, hit.entry);
    length = std::clamp(length, 0L, std::max(0L, f.sizeInBlocks() - first));
    // A length of 0 passes record 0, and the reader then fails as damaged.
    return reader(f, static_cast<int16_t>(length > 0 ? first : 0), length);
}

} // namespace

bool ReadNamedLineSpectrum(EngineState& state, const std::filesystem::path& task, const std::string& name,
                           Spectrum& spectrum) {
    return readNamed(state, task, name, true, [&](BlockFile& f, int16_t first, long length) {
        // The range is derived only after the text parsed.
        return ReadTextSpectrum(state, f, first, spectrum, length) && DeriveRange(state, spectrum);
    });
}

bool ReadNamedPointSpectrum(EngineState& state, const std::filesystem::path& task, const std::string& name,
                            Spectrum& spectrum) {
    return readNamed(state, task, name, false, [&](BlockFile& f, int16_t first, long length) {
        // Checked here because ReadKind reads the first block whatever the length.
        if (length == 0) return damaged(state);
        if (ReadKind(f, first) == kNotSpectrum) return fail(state, Cp866("Это не спектр: ") + name);
        return ReadPoints(state, f, first, spectrum, length);
    });
}

} // namespace vexlon::spectra
