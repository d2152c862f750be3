/*
 * Parses a problem source in three passes. First, the lines are cut into blocks at "[kind NAME
 * ...]" headers. Second, each block is dispatched by kind into the fields of ProblemSource. Third,
 * the drawings' art is parsed, check steps are resolved against answers and masks, and the graph's
 * arrows are placed. Every problem is appended to `errors` with its source line. While
 * dispatching, lastDrawing and lastMask remember the block that an immediately following [colors]
 * belongs to.
 */
#include "authoring/problem_source.h"

#include <map>
#include <sstream>

namespace vexlon::authoring {

namespace {

// Splits on "\n" and strips one trailing "\r", so CRLF text reads the same. A last line without a
// newline is kept only when it is not empty: "a\n\n" gives "a" and "".
std::vector<std::string> splitLines(const std::string& s) {
    std::vector<std::string> lines;
    std::string cur;
    for (char c : s) {
        if (c == '\n') {
            if (!cur.empty() && cur.back() == '\r') cur.pop_back();
            lines.push_back(cur);
            cur.clear();
        } else {
            cur.push_back(c);
        }
    }
    if (!cur.empty()) lines.push_back(cur);
    return lines;
}

// Trims only spaces and tabs.
std::string trim(const std::string& s) {
    size_t a = s.find_first_not_of(" \t");
    if (a == std::string::npos) return "";
    size_t b = s.find_last_not_of(" \t");
    return s.substr(a, b - a + 1);
}

void dropTrailingBlank(std::vector<std::string>& lines) {
    while (!lines.empty() && trim(lines.back()).empty()) lines.pop_back();
}

const std::string kDialogLetters = "У?ПОДНИТКСМЛФГЗ";

// "?" is matched on its own; any other character must be several bytes long before it is looked up
// as a substring of kDialogLetters, so ASCII characters never match.
bool isDialogLetter(const std::string& ch) {
    return ch == "?" || (ch.size() > 1 && kDialogLetters.find(ch) != std::string::npos);
}

} // namespace

ProblemSource ParseProblemSource(const std::string& utf8, std::vector<SourceError>& errors) {
    ProblemSource src;
    std::vector<std::string> lines = splitLines(utf8);
    struct Block {
        std::string kind, name, extra;
        int line;
        std::vector<std::string> body;
    };
    std::vector<Block> blocks;
    for (int i = 0; i < static_cast<int>(lines.size()); ++i) {
        const std::string& l = lines[i];
        std::string t = trim(l);
        // A header must begin with "[" in the first column; an indented bracketed line is body
        // text.
        if (!t.empty() && t.front() == '[' && t.back() == ']' && l.front() == '[') {
            std::istringstream in(t.substr(1, t.size() - 2));
            Block b;
            b.line = i + 1;
            in >> b.kind;
            // Answer and check names run to the end of the header and may hold spaces.
            if (b.kind == "answer" || b.kind == "check") {
                std::getline(in, b.name);
                b.name = trim(b.name);
            } else {
                in >> b.name;
            }
            // "[mask for X]" reads "for" as the name, so the name is cleared and X becomes the
            // owner.
            if (b.kind == "mask" && b.name == "for") {
                b.name.clear();
                in >> b.extra;
            }
            std::string word;
            // The word after the name may be "for X" on a mask or the kind of a spectrum; any
            // other word is reported.
            if (in >> word) {
                if (word == "for" && b.kind == "mask") in >> b.extra;
                else if (b.kind == "spectrum" && b.extra.empty()) b.extra = word;
                else errors.push_back({i + 1, "unexpected \"" + word + "\" in block header"});
            }
            blocks.push_back(b);
            continue;
        }
        bool isComment = !t.empty() && t[0] == '#';
        if (blocks.empty()) {
            // Before the first header, only blank lines and comments are allowed.
            if (!t.empty() && !isComment) errors.push_back({i + 1, "text outside a block (blocks start with [kind NAME])"});
            continue;
        }
        Block& b = blocks.back();
        // Texts keep every line; elsewhere "#" starts a comment line.
        // Spectra drop their comments themselves, keeping their lines' numbers.
        if (isComment && b.kind != "text" && b.kind != "authors" && b.kind != "spectrum") continue;
        b.body.push_back(l);
    }

    std::map<std::string, int> seen;
    // The key puts kinds into shared name spaces: structures, pictures, fragments, melodies and
    // point spectra use "object"; texts, tables, films and line spectra use "text". A duplicate is
    // reported with the first line, and the caller then skips the block.
    auto unique = [&](const std::string& kind, const Block& b) {
        std::string key = kind + ":" + b.name;
        if (seen.count(key)) {
            errors.push_back({b.line, kind + " " + b.name + " is defined twice (first at line " + std::to_string(seen[key]) + ")"});
            return false;
        }
        seen[key] = b.line;
        return true;
    };

    SourceDrawing* lastDrawing = nullptr;
    SourceMask* lastMask = nullptr;
    for (auto& b : blocks) {
        // Colors, text and authors blocks trim their bodies in their own branches below.
        if (b.kind != "colors" && b.kind != "text" && b.kind != "authors") dropTrailingBlank(b.body);
        auto needName = [&] {
            if (b.name.empty()) errors.push_back({b.line, "[" + b.kind + "] needs a name"});
            return !b.name.empty();
        };
        if (b.kind == "graph") {
            SourceDrawing d;
            d.name = "+++";
            d.line = b.line;
            d.art = b.body;
            // A second [graph] is reported and then replaces the first.
            if (src.graph) errors.push_back({b.line, "a second [graph]"});
            src.graph = d;
            lastDrawing = &*src.graph;
            lastMask = nullptr;
        } else if (b.kind == "structure" || b.kind == "picture" || b.kind == "fragment") {
            if (!needName() || !unique("object", b)) continue;
            auto& list = b.kind == "structure" ? src.structures : b.kind == "picture" ? src.pictures : src.fragments;
            list.push_back({b.name, b.line, b.body, {}, {}});
            lastDrawing = &list.back();
            lastMask = nullptr;
        } else if (b.kind == "colors") {
            dropTrailingBlank(b.body);
            if (lastMask) lastMask->colors = b.body;
            else if (lastDrawing) lastDrawing->colors = b.body;
            else errors.push_back({b.line, "[colors] must follow a drawing"});
            // [colors] uses up its target, so a second [colors] in a row has nothing to follow and
            // is reported.
            lastDrawing = nullptr;
            lastMask = nullptr;
        } else if (b.kind == "text" || b.kind == "table") {
            if (!needName() || !unique("text", b)) continue;
            dropTrailingBlank(b.body);
            src.texts.push_back({b.name, b.line, b.body});
        } else if (b.kind == "film") {
            // Films are records of section T beside the texts.
            if (!needName() || !unique("text", b)) continue;
            src.films.push_back(ParseFilmBlock(b.name, b.line, b.body, errors));
        } else if (b.kind == "authors") {
            dropTrailingBlank(b.body);
            // Every [authors] block is stored under "+++"; a later one replaces an earlier one
            // without an error.
            src.authors = SourceText{"+++", b.line, b.body};
        } else if (b.kind == "arrows") {
            for (size_t k = 0; k < b.body.size(); ++k) {
                std::string t = trim(b.body[k]);
                if (t.empty()) continue;
                std::istringstream in(t);
                SourceArrow a;
                std::string op, rest;
                in >> a.from >> op >> a.to;
                a.line = b.line + 1 + static_cast<int>(k);
                if ((op != "->" && op != "-") || a.to.empty() || (in >> rest)) {
                    errors.push_back({a.line, "expected \"FROM -> TO\" (an arrow) or \"FROM - TO\" (an attachment)"});
                    continue;
                }
                a.directed = op == "->";
                src.arrows.push_back(a);
            }
        } else if (b.kind == "mask") {
            if (b.name.empty() && b.extra.empty()) {
                errors.push_back({b.line, "[mask for STRUCTURE] names the structure it belongs to"});
                continue;
            }
            // "[mask X]" and "[mask for X]" both give owner X; "[mask NAME for X]" also belongs to
            // X.
            src.masks.push_back({b.extra.empty() ? b.name : b.extra, b.line, b.body, {}});
            lastMask = &src.masks.back();
            lastDrawing = nullptr;
        } else if (b.kind == "melody") {
            if (!needName() || !unique("object", b)) continue;
            src.melodies.push_back(ParseMelodyBlock(b.name, b.line, b.body, errors));
        } else if (b.kind == "answer") {
            if (!needName() || !unique("answer", b)) continue;
            src.answers.push_back({b.name, b.line, b.body, {}, {}});
            lastDrawing = &src.answers.back();
            lastMask = nullptr;
        } else if (b.kind == "check") {
            if (!needName() || !unique("check", b)) continue;
            SourceCheck check;
            check.name = b.name;
            check.line = b.line;
            for (size_t k = 0; k < b.body.size(); ++k) {
                int line = b.line + 1 + static_cast<int>(k);
                std::istringstream in(b.body[k]);
                std::string word;
                if (!(in >> word)) continue;
                CheckStep step;
                step.line = line;
                if (word == "answer") {
                    // The answer name runs to the end of the line, like the answer header's name.
                    std::getline(in, step.name);
                    step.name = trim(step.name);
                    check.steps.push_back(step);
                } else if (word == "hint") {
                    step.kind = CheckStep::Kind::Hint;
                    check.steps.push_back(step);
                } else if (word == "type") {
                    step.kind = CheckStep::Kind::Type;
                    in >> step.name;
                    for (std::string sym; in >> sym;) step.symbols.push_back(sym);
                    check.steps.push_back(step);
                } else if (word == "shows") {
                    std::string text;
                    in >> text;
                    // "shows" attaches its text to the step just before it, so it cannot come
                    // first.
                    if (check.steps.empty() || text.empty())
                        errors.push_back({line, "\"shows TEXT\" follows the step that shows the text"});
                    else
                        check.steps.back().shows.push_back({text, line});
                } else if (word == "expect") {
                    check.hasExpectation = true;
                    for (std::string key; in >> key;) {
                        if (key == "finished") check.expectFinished = true;
                        else if (key == "unfinished") check.expectFinished = false;
                        else if (key == "mark") in >> check.expectMark;
                        else if (key == "correct") in >> check.expectCorrect;
                        else if (key == "wrong") in >> check.expectWrong;
                        else errors.push_back({line, "unknown expectation \"" + key + "\""});
                    }
                    // The loop ends by reaching the end of the line; a word where a number was
                    // expected fails the stream first, so eof stays false.
                    if (!in.eof()) errors.push_back({line, "expected numbers after mark, correct and wrong"});
                } else {
                    errors.push_back({line, "a check step is answer NAME, hint, type MASK SIGNS..., shows TEXT or expect ..."});
                }
            }
            src.checks.push_back(check);
        } else if (b.kind == "spectrum") {
            // Line spectra are texts, point spectra objects: each shares its section's names.
            SourceSpectrum s = ParseSpectrumBlock(b.name, b.extra, b.line, b.body, errors);
            if (needName() && unique(s.linesRecord() ? "text" : "object", b)) src.spectra.push_back(std::move(s));
        } else {
            errors.push_back({b.line, "unknown block [" + b.kind + "]"});
        }
    }

    auto parseDrawing = [&](SourceDrawing& d, int16_t color) {
        std::vector<ArtError> artErrors;
        // Art errors count lines from the body; adding 1 for the header and the block's line gives
        // source lines, and columns are shown counting from 1.
        d.drawing = ParseArt(d.art, color, d.colors, kArtOrigin, artErrors);
        for (const auto& e : artErrors)
            errors.push_back({d.line + 1 + e.line, e.message + " (column " + std::to_string(e.column + 1) + ")"});
    };
    for (auto& d : src.structures) parseDrawing(d, kAnswerColor);
    for (auto& d : src.pictures) parseDrawing(d, kAnswerColor);
    for (auto& d : src.fragments) parseDrawing(d, kAnswerColor);
    for (auto& d : src.answers) parseDrawing(d, kAnswerColor);
    // References are resolved after every block has been read, so an answer or mask can come after
    // the check that uses it.
    for (const auto& c : src.checks) {
        for (const auto& st : c.steps) {
            if (st.kind == CheckStep::Kind::Answer && !src.answer(st.name))
                errors.push_back({st.line, "no [answer " + st.name + "]"});
            if (st.kind == CheckStep::Kind::Type && !src.mask(st.name))
                errors.push_back({st.line, "no [mask for " + st.name + "]"});
        }
        if (!c.hasExpectation) errors.push_back({c.line, "check " + c.name + " expects nothing (add an expect line)"});
    }
    if (src.graph) {
        // The graph is drawn in the dialog colour and the other drawings in the answer colour.
        parseDrawing(*src.graph, kDialogColor);
        // The system-library mark is an "@" in the answer colour.
        for (auto& c : src.graph->drawing.cells)
            if (c.code == '@') c.colorIndex = kAnswerColor;
        // Arrows are placed only after the graph's art has been parsed, since their lines are
        // added to that drawing.
        PlaceArrows(src, errors);
    }
    return src;
}

// Returns the first answer with the name, or null.
const SourceDrawing* ProblemSource::answer(const std::string& name) const {
    for (const auto& a : answers)
        if (a.name == name) return &a;
    return nullptr;
}

const SourceMask* ProblemSource::mask(const std::string& owner) const {
    for (const auto& m : masks)
        if (m.owner == owner) return &m;
    return nullptr;
}

// Finds the vertex tokens in the graph's art, resolves each arrow's two ends to tokens, and adds a
// line between their cells.
void PlaceArrows(ProblemSource& src, std::vector<SourceError>& errors) {
    if (!src.graph) {
        if (!src.arrows.empty()) errors.push_back({src.arrows.front().line, "[arrows] without a [graph]"});
        return;
    }
    // Tokens: runs of characters that start with a dialog letter.
    struct Token {
        std::string text;
        int col, row;
    };
    std::vector<Token> tokens;
    const auto& art = src.graph->art;
    for (int r = 0; r < static_cast<int>(art.size()); ++r) {
        std::vector<std::string> chars = Utf8Chars(art[r]);
        for (int c = 0; c < static_cast<int>(chars.size()); ++c) {
            // A token starts at the beginning of a row or after a space, "-" or "=", and runs to
            // the next space. So "П1-Д2" is one token, and "Д2" is a second one starting after the
            // dash.
            bool startsRun = c == 0 || chars[c - 1] == " " || chars[c - 1] == "-" || chars[c - 1] == "=";
            if (!startsRun || !isDialogLetter(chars[c])) continue;
            // Columns and rows are shifted by kArtOrigin to match the cells that ParseArt builds.
            Token t{"", c + kArtOrigin, r + kArtOrigin};
            for (int k = c; k < static_cast<int>(chars.size()) && chars[k] != " "; ++k) t.text += chars[k];
            tokens.push_back(t);
        }
    }
    auto find = [&](const std::string& ref, int line) -> const Token* {
        std::string name = ref;
        int nth = 1;
        // "NAME#N" picks the N-th token with that text in row order; a "#" at the start is part of
        // the name, and a non-numeric N gives 0, which matches nothing.
        size_t hash = ref.rfind('#');
        if (hash != std::string::npos && hash > 0) {
            name = ref.substr(0, hash);
            nth = std::atoi(ref.c_str() + hash + 1);
        }
        // A name that occurs more than once means its first occurrence.
        int count = 0;
        const Token* found = nullptr;
        for (const auto& t : tokens)
            if (t.text == name && ++count == nth) found = &t;
        if (!found) errors.push_back({line, "no vertex " + ref + " in the graph"});
        return found;
    };
    for (const auto& a : src.arrows) {
        const Token* from = find(a.from, a.line);
        const Token* to = find(a.to, a.line);
        if (!from || !to) continue;
        int dx = to->col - from->col, dy = to->row - from->row;
        // Squared distances up to 8 are refused: dx = 2, dy = 2 gives 8 and is refused, while dx =
        // 3, dy = 0 gives 9 and is allowed.
        if (dx * dx + dy * dy <= 8) {
            errors.push_back({a.line, a.from + " and " + a.to + " are too close: leave at least two cells between them"});
            continue;
        }
        // The fifth field is 255 for an arrow and 1 for an attachment.
        src.graph->drawing.lines.push_back({from->col, from->row, to->col, to->row, a.directed ? 255 : 1, kDialogColor});
    }
}

} // namespace vexlon::authoring
