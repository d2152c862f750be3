/*
 * Turns the body of a "[spectrum NAME KIND]" block into a SourceSpectrum and writes it into a task
 * file. ParseSpectrumBlock maps the kind word through kKindWords. It hands pmr, c13 and mass
 * blocks to parseLines, which collects position and intensity pairs and an optional closing range
 * line, and it hands ir and uv blocks to parsePoints, which turns chemist's units into chart
 * columns and rows. Each problem is appended to the caller's error list with its source line,
 * worked out as headerLine + 1 + k. SaveSourceSpectrum writes the result, then reads it back with
 * the engine's reader while the engine's messages are caught in HeldMessages.
 */
#include "authoring/spectrum_source.h"

#include "authoring/object_save.h"
#include "authoring/problem_source.h"
#include "spectra/spectrum_window.h"
#include "storage/codepage.h"

#include <algorithm>
#include <charconv>
#include <numeric>
#include <sstream>

namespace vexlon::authoring {

using namespace vexlon::spectra;

namespace {

// One table serves both directions: word to kind in SpectrumKindFromWord and kind to word in
// SpectrumKindWord.
const struct {
    const char* word;
    int kind;
} kKindWords[] = {{"pmr", kPmr}, {"c13", kC13}, {"mass", kMass}, {"ir", kIr}, {"uv", kUv}};

// A decimal number as a line record can hold it: digits with at most one
// point, no sign, no exponent.
std::optional<double> plainNumber(const std::string& text) {
    // "1.2.3" fails the point count, and "-1" or "1e3" fail the character test below, so any sign
    // or exponent is refused before conversion.
    if (text.empty() || text == "." || std::count(text.begin(), text.end(), '.') > 1) return std::nullopt;
    if (!std::all_of(text.begin(), text.end(), [](char c) { return c == '.' || (c >= '0' && c <= '9'); }))
        return std::nullopt;
    double value = 0;
    // The fixed format admits no exponent, and the end test refuses text that is only partly
    // consumed.
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

std::vector<std::string> words(const std::string& line) {
    // Everything from '#' on is dropped before splitting on whitespace: "7.26 100 # solvent" gives
    // {"7.26", "100"}.
    std::istringstream in(line.substr(0, line.find('#')));
    std::vector<std::string> out;
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

// Uses the stream's default formatting, so 7.0 prints as "7" and 0.25 as "0.25" in messages.
std::string shown(double v) {
    std::ostringstream s;
    s << v;
    return s.str();
}

void parseLines(SourceSpectrum& s, int headerLine, const std::vector<std::string>& body,
                std::vector<SourceError>& errors) {
    const char* positionWord = s.kind == kMass ? "mass number" : "shift";
    // Remembered so that "no lines" is reported only when this block produced no other error.
    const size_t errorsBefore = errors.size();
    int rangeLine = 0;
    for (size_t k = 0; k < body.size(); ++k) {
        const int line = headerLine + 1 + static_cast<int>(k);
        std::vector<std::string> w = words(body[k]);
        if (w.empty()) continue;
        // A nonzero rangeLine means a range was already seen, so any later non-empty line ends the
        // block with an error.
        if (rangeLine) {
            errors.push_back({line, "the range line ends the spectrum: put it last"});
            return;
        }
        if (w.front() == "range") {
            rangeLine = line;
            // rangeLine is still set for mass spectra, so lines after a refused range are refused
            // too.
            if (s.kind == kMass) {
                errors.push_back({line, "a mass spectrum takes no range: its axis starts at 0 and its full scale is the tallest line"});
                continue;
            }
            std::optional<double> lo, hi, full;
            // Exactly five words with "full" fourth: "range 0 10 full 100" gives lower 0, upper
            // 10, full scale 100.
            if (w.size() == 5 && w[3] == "full") lo = plainNumber(w[1]), hi = plainNumber(w[2]), full = plainNumber(w[4]);
            if (!lo || !hi || !full) {
                errors.push_back({line, "expected \"range LOWER UPPER full INTENSITY\" with numbers of 0 or more"});
                continue;
            }
            // These errors do not stop the range being stored, so the containment test at the end
            // still runs against it.
            if (*lo >= *hi) errors.push_back({line, "the range's lower bound must lie below its upper bound"});
            if (*full <= 0) errors.push_back({line, "the full-scale intensity must be greater than 0"});
            s.range = ScaleRange{*lo, *hi, *full};
            continue;
        }
        std::optional<double> position, intensity;
        if (w.size() == 2) position = plainNumber(w[0]), intensity = plainNumber(w[1]);
        if (!position || !intensity) {
            errors.push_back({line, std::string("expected a line \"") + positionWord +
                                        " intensity\": two numbers of 0 or more (a line record holds no sign)"});
            continue;
        }
        // The limit is tested before the push, and the first line over it ends the block; later
        // lines are not read.
        if (static_cast<int>(s.lines.size()) == kMaxLines) {
            errors.push_back({line, "a spectrum holds at most 35 lines"});
            return;
        }
        s.lines.push_back({*position, *intensity});
    }
    if (s.lines.empty()) {
        if (errors.size() == errorsBefore) errors.push_back({headerLine, "the spectrum has no lines"});
        return;
    }
    // One pass finds the tallest intensity and the lowest and highest positions for the checks
    // below.
    double strongest = 0, smallest = s.lines.front().position, largest = smallest;
    for (const auto& l : s.lines) {
        strongest = std::max(strongest, l.intensity);
        smallest = std::min(smallest, l.position);
        largest = std::max(largest, l.position);
    }
    // Without a range line, at least one intensity must be above 0.
    if (!s.range && strongest <= 0) errors.push_back({headerLine, "every line has intensity 0: there is nothing to scale"});
    // Containment is strict: with range 0 to 10, lines from 0.5 to 9.8 pass, but a line at exactly
    // 10 fails because upper must exceed the largest position.
    if (s.range && !(s.range->lower < smallest && s.range->upper > largest))
        errors.push_back({rangeLine, "the range " + shown(s.range->lower) + " to " + shown(s.range->upper) +
                                         " must hold every line strictly inside it (lines from " + shown(smallest) +
                                         " to " + shown(largest) + ")"});
}

void parsePoints(SourceSpectrum& s, int headerLine, const std::vector<std::string>& body,
                 std::vector<SourceError>& errors) {
    const bool ir = s.kind == kIr;
    // IR points must lie from kIrLowest to kIrHighest; UV points must lie from 0 to kUvLongest.
    const double lowest = ir ? kIrLowest : 0, highest = ir ? kIrHighest : kUvLongest;
    const std::string unit = ir ? "wavenumber in cm-1" : "wavelength in nm";
    const size_t errorsBefore = errors.size();
    // A point already converted to chart column and row, kept with its source line for later
    // messages.
    struct Point {
        int x, y, line;
    };
    std::vector<Point> points;
    for (size_t k = 0; k < body.size(); ++k) {
        const int line = headerLine + 1 + static_cast<int>(k);
        std::vector<std::string> w = words(body[k]);
        if (w.empty()) continue;
        std::optional<double> x, y;
        if (w.size() == 2) x = plainNumber(w[0]), y = plainNumber(w[1]);
        if (!x || !y) {
            errors.push_back({line, "expected a point \"" + unit + " absorbance\": two numbers of 0 or more"});
            continue;
        }
        if (*x < lowest || *x > highest) {
            errors.push_back({line, "the " + unit + " must lie from " + shown(lowest) + " to " + shown(highest)});
            continue;
        }
        if (*y > 100) {
            errors.push_back({line, "the absorbance is in per cent of the chart's height: 0 to 100"});
            continue;
        }
        // Points are converted as they are read, so the column clash test below compares chart
        // columns, not source values.
        points.push_back({ir ? IrColumn(*x) : UvColumn(*x), AbsorbanceRow(s.kind, *y), line});
    }
    // Only points that passed the checks above are counted; the error goes on the line of the
    // first point past the limit.
    if (points.size() > static_cast<size_t>(kMaxPoints)) {
        errors.push_back({points[kMaxPoints].line, "a spectrum holds at most 128 points"});
        return;
    }
    if (points.size() < 2) {
        if (errors.size() == errorsBefore) errors.push_back({headerLine, "the curve goes through the points: give at least two"});
        return;
    }
    // The chart is drawn from left to right.
    std::stable_sort(points.begin(), points.end(), [](const Point& a, const Point& b) { return a.x < b.x; });
    // Two different source values can map to one chart column. Because the sort is stable, the
    // earlier of two clashing points in source order is the one named, and both points are still
    // stored.
    for (size_t i = 1; i < points.size(); ++i)
        if (points[i].x == points[i - 1].x)
            errors.push_back({points[i].line, "this point falls on the same column of the chart as the point on line " +
                                                  std::to_string(points[i - 1].line) + ": leave one of them out"});
    // pointLines runs parallel to the record's x and y arrays, index for index.
    s.points.kind = s.kind;
    // The int16_t casts rely on the kMaxPoints check above bounding the count.
    s.points.pointCount = static_cast<int16_t>(points.size());
    for (size_t i = 0; i < points.size(); ++i) {
        s.points.x[i] = static_cast<int16_t>(points[i].x);
        s.points.y[i] = static_cast<int16_t>(points[i].y);
        s.pointLines.push_back(points[i].line);
    }
}

// Engine messages of a read-back, in UTF-8.
struct HeldMessages : storage::MessageSink {
    // Holds every message caught during a save or read-back, converted to UTF-8 and joined with ";
    // ".
    std::string text;
    void showStatus(const std::string& t, int, bool, int) override { add(t); }
    void showStatusAt(const std::string& t, int, int) override { add(t); }
    void add(const std::string& cp1251) { text += (text.empty() ? "" : "; ") + storage::Cp1251ToUtf8(cp1251); }
};

} // namespace

int SpectrumKindFromWord(const std::string& word) {
    for (const auto& k : kKindWords)
        if (word == k.word) return k.kind;
    return -1;
}

const char* SpectrumKindWord(int kind) {
    for (const auto& k : kKindWords)
        if (kind == k.kind) return k.word;
    return "none";
}

SourceSpectrum ParseSpectrumBlock(const std::string& name, const std::string& kindWord, int headerLine,
                                  const std::vector<std::string>& body, std::vector<SourceError>& errors) {
    SourceSpectrum s;
    s.name = name;
    s.line = headerLine;
    s.kind = SpectrumKindFromWord(kindWord);
    // An unknown or missing kind word stops here: the body is not read and the kind becomes
    // kNotSpectrum.
    if (s.kind < 0) {
        errors.push_back({headerLine, "[spectrum " + name + " KIND] names its kind: pmr, c13, mass, ir or uv" +
                                          (kindWord.empty() ? "" : " (not \"" + kindWord + "\")")});
        s.kind = kNotSpectrum;
        return s;
    }
    if (s.linesRecord()) parseLines(s, headerLine, body, errors);
    else parsePoints(s, headerLine, body, errors);
    return s;
}

void SaveSourceSpectrum(storage::EngineState& state, const std::filesystem::path& task, const SourceSpectrum& s,
                        std::vector<SourceError>& errors) {
    // The engine's sink is swapped for HeldMessages, and Restore's destructor puts the old one
    // back on every return path.
    HeldMessages held;
    storage::MessageSink* old = state.sink;
    state.sink = &held;
    struct Restore {
        storage::EngineState& state;
        storage::MessageSink* sink;
        ~Restore() { state.sink = sink; }
    } restore{state, old};
    bool saved = false;
    if (s.linesRecord()) {
        std::optional<storage::TextLines> text = LineRecordText(s.kind, s.lines, s.range);
        // When no line record can be made, nothing is written.
        if (!text) {
            errors.push_back({s.line, "the spectrum cannot be written as a line record"});
            return;
        }
        saved = SaveText(state, task, s.name, *text);
    } else {
        saved = SavePointSpectrum(state, task, s.name, s.points);
    }
    // The engine's own messages, if any, are appended to the save error.
    if (!saved) {
        errors.push_back({s.line, "cannot save spectrum " + s.name + (held.text.empty() ? "" : ": " + held.text)});
        return;
    }
    // What the engine will read, not what was meant, is what counts.
    held.text.clear();
    // The read-back goes into a throwaway Spectrum; only success counts. Because held.text was
    // cleared, the error carries only the reader's messages.
    Spectrum back;
    bool read = s.linesRecord() ? ReadNamedLineSpectrum(state, task, s.name, back)
                                : ReadNamedPointSpectrum(state, task, s.name, back);
    if (!read) errors.push_back({s.line, "spectrum " + s.name + " does not read back: " + held.text});
}

} // namespace vexlon::authoring
