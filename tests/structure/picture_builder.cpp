/*
 * Builds test pictures from two sources: character art, and molecules given as atoms and bonds.
 * Both go through codeOfChar, which maps bond glyphs and the super point to fixed codes and sends
 * every other character through UTF-8 into CP866. Draw writes each atom's characters into
 * consecutive cells. For each bond it then writes either a short bond code at the midpoint or a
 * long bond pair. A non-zero seed drives one generator that both flips bonds and shuffles the
 * drawing units, so the same molecule and seed always give the same item order. Relayout and
 * Renumber make variants of a molecule for the same checks, and the file helpers write pictures
 * into block files as saving and answering do.
 */
#include "picture_builder.h"

#include "storage/symbol_codes.h"
#include "storage/codepage.h"
#include "storage/names.h"
#include "storage/task_file.h"

#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <stdexcept>

namespace vexlon::test {

namespace {

// Characters outside the switch are encoded to UTF-8, converted to CP866, and only the first
// resulting byte is used; at(0) throws std::out_of_range if the conversion yields an empty string.
int codeOfChar(char32_t c) {
    switch (c) {
    case U'-': return 256;
    case U'=': return 257;
    case U'≡': return 258;
    case U'/': return 259;
    case U'⫽': return 260;
    case U'|': return 262;
    case U'‖': return 263;
    case U'\\': return 265;
    case U'⑊': return 266;
    case U'~': return storage::kSuperPointCode;
    default: break;
    }
    std::string utf8;
    storage::AppendUtf8(utf8, c);
    std::string cp866 = storage::Utf8ToCp866(utf8);
    return static_cast<uint8_t>(cp866.at(0));
}

std::vector<char32_t> codePoints(const std::string& s) {
    std::vector<char32_t> out;
    // NextCodePoint advances i past the code point it reads, which is what moves this loop
    // forward.
    for (size_t i = 0; i < s.size();) out.push_back(storage::NextCodePoint(s, i));
    return out;
}

int atomCode(char32_t c) { return c == U'~' ? storage::kSuperPointCode : codeOfChar(c); }

} // namespace

storage::PictureItem Item(int code, int x, int y, int color) {
    storage::PictureItem it;
    // Each value is narrowed to int16_t, so codes or coordinates outside that range wrap.
    it.Code = static_cast<int16_t>(code);
    it.ColorIndex = static_cast<int16_t>(color);
    it.X = static_cast<int16_t>(x);
    it.Y = static_cast<int16_t>(y);
    return it;
}

// Going through uint8_t keeps CP866 characters of 0x80 and above as codes 128..255 rather than
// negative values.
storage::PictureItem Label(char c, int x, int y, int color) { return Item(static_cast<uint8_t>(c), x, y, color); }

void AddLongBond(storage::Picture& picture, int x1, int y1, int x2, int y2, int kind, int color) {
    // Both ends carry the same code, 500 + kind, so a directed kind -1 gives 499 and a triple bond
    // gives 503.
    picture.push_back(Item(500 + kind, x1, y1, color));
    picture.push_back(Item(500 + kind, x2, y2, color));
}

// Columns count code points, not bytes, so a multi-byte glyph such as '≡' takes one cell; a space
// skips its cell but still advances the column. With the default origin, "~-~" fills cells
// (10,10), (11,10) and (12,10).
storage::Picture PictureFromArt(const std::vector<std::string>& rows, int color, int x0, int y0) {
    storage::Picture p;
    for (size_t r = 0; r < rows.size(); ++r) {
        std::vector<char32_t> cps = codePoints(rows[r]);
        for (size_t c = 0; c < cps.size(); ++c) {
            if (cps[c] == U' ') continue;
            p.push_back(Item(codeOfChar(cps[c]), x0 + static_cast<int>(c), y0 + static_cast<int>(r), color));
        }
    }
    return p;
}

// Each id after the first is bonded to the one before it, so n ids give n-1 bonds and a single id
// gives none; prev points into the initializer list, which lives for the whole call.
void Molecule::chain(std::initializer_list<int> ids, int kind) {
    const int* prev = nullptr;
    for (const int& id : ids) {
        if (prev) bond(*prev, id, kind);
        prev = &id;
    }
}

storage::Picture Draw(const Molecule& m, const DrawOptions& o) {
    // Units that must stay together: one item, or the two items of a long bond.
    std::vector<std::vector<storage::PictureItem>> units;
    std::set<std::pair<int, int>> occupied;
    for (const auto& a : m.atoms) {
        std::vector<char32_t> cps = codePoints(a.text);
        for (size_t i = 0; i < cps.size(); ++i) {
            // Character i of an atom's text lands i cells right of the atom, and every such cell
            // is marked occupied so that no short bond is placed on top of it.
            int x = a.x + static_cast<int>(i) + o.dx, y = a.y + o.dy;
            units.push_back({Item(atomCode(cps[i]), x, y, a.color)});
            occupied.insert({x, y});
        }
    }
    // The generator is always seeded, but the flip test short-circuits and the shuffle is skipped
    // when the seed is 0, so seed 0 draws deterministically in molecule order.
    std::mt19937 rng(o.seed);
    for (const auto& b : m.bonds) {
        const auto& A = m.atoms[b.a];
        const auto& B = m.atoms[b.b];
        int x1 = A.x + A.bondAt + o.dx, y1 = A.y + o.dy, x2 = B.x + B.bondAt + o.dx, y2 = B.y + o.dy;
        // Only undirected bonds (kind > 0) are flipped; directed ones always run from a to b.
        // reverseBonds flips every undirected bond, otherwise a seed flips each one on a random
        // bit.
        bool flip = b.kind > 0 && (o.reverseBonds || (o.seed != 0 && (rng() & 1)));
        if (flip) std::swap(x1, x2), std::swap(y1, y2);
        int ddx = x2 - x1, ddy = y2 - y1;
        // Each coordinate differs by 0 or 2, and the two ends are not the same cell, so the
        // midpoint below is always a whole cell.
        bool twoApart = (std::abs(ddx) == 2 || ddx == 0) && (std::abs(ddy) == 2 || ddy == 0) && (ddx || ddy);
        int mx = (x1 + x2) / 2, my = (y1 + y2) / 2;
        // Directed bonds, bonds not exactly two cells apart, and bonds whose midpoint is already
        // taken by a character or an earlier short bond all fall back to a long bond pair.
        if (o.shortBonds && b.kind > 0 && twoApart && !occupied.count({mx, my})) {
            // Direction 0 is horizontal, 2 vertical, 3 when ddx equals ddy, 1 otherwise. From
            // (10,12) to (12,10): ddx 2, ddy -2, direction 1, code 255 + 1 + 3 = 259, the rising
            // single bond of the art table.
            int direction = ddy == 0 ? 0 : ddx == 0 ? 2 : (ddx == ddy ? 3 : 1);
            // The bond takes the colour of atom a even when it was flipped.
            units.push_back({Item(255 + b.kind + 3 * direction, mx, my, A.color)});
            occupied.insert({mx, my});
        } else {
            storage::Picture pair;
            AddLongBond(pair, x1, y1, x2, y2, b.kind, A.color);
            units.push_back(pair);
        }
    }
    // Shuffling whole units keeps the two items of a long bond next to each other.
    if (o.seed != 0) std::shuffle(units.begin(), units.end(), rng);
    storage::Picture p;
    for (const auto& u : units) p.insert(p.end(), u.begin(), u.end());
    return p;
}

Molecule Relayout(const Molecule& m, uint32_t seed) {
    std::mt19937 rng(seed);
    // Cells of a coarse lattice: columns 6 apart leave room for 4-letter atoms.
    std::vector<std::pair<int, int>> cells;
    for (int cx = 0; cx < 16; ++cx)
        for (int cy = 0; cy < 30; ++cy) cells.push_back({4 + 6 * cx, 2 + 4 * cy});
    if (m.atoms.size() > cells.size()) throw std::runtime_error("molecule too large to lay out");
    std::shuffle(cells.begin(), cells.end(), rng);
    // Only positions change; text, colour, bondAt and all bonds are copied unchanged.
    Molecule out = m;
    for (size_t i = 0; i < out.atoms.size(); ++i) {
        out.atoms[i].x = cells[i].first;
        out.atoms[i].y = cells[i].second;
    }
    return out;
}

// Atom i moves to slot perm[i], each bond's ends are remapped through the same permutation, and
// then the bond order is shuffled with the same generator.
Molecule Renumber(const Molecule& m, uint32_t seed) {
    std::mt19937 rng(seed);
    std::vector<int> perm(m.atoms.size());
    for (size_t i = 0; i < perm.size(); ++i) perm[i] = static_cast<int>(i);
    std::shuffle(perm.begin(), perm.end(), rng);
    Molecule out;
    out.atoms.resize(m.atoms.size());
    for (size_t i = 0; i < perm.size(); ++i) out.atoms[perm[i]] = m.atoms[i];
    for (const auto& b : m.bonds) out.bonds.push_back({perm[b.a], perm[b.b], b.kind});
    std::shuffle(out.bonds.begin(), out.bonds.end(), rng);
    return out;
}

structure::AnswerReading ReadPictureAsAnswer(storage::EngineState& state, const storage::Picture& picture,
                                             bool checkValences) {
    return structure::ReadAnswerEntries(state, structure::EntriesOf(picture), checkValences, true);
}

void MakeTaskFile(const std::filesystem::path& path, int blocks) {
    // The catalog size grows by one for every 200 blocks: the default 60 gives 1 and 400 gives 3.
    int16_t catalog = static_cast<int16_t>(1 + blocks / 200);
    if (!storage::CreateBlockFile(path, static_cast<int16_t>(blocks), catalog, 20, 1, 2, 1)) throw std::runtime_error("cannot create " + path.string());
}

void StoreStructure(storage::EngineState& state, const std::filesystem::path& task, const std::string& name,
                    const storage::Picture& picture) {
    // The picture is checked and keyed as an answer with valences before the file is opened, so a
    // failing structure throws without touching the file.
    structure::AnswerReading saved = ReadPictureAsAnswer(state, picture, true);
    if (!saved.ok) throw std::runtime_error("structure " + name + " fails its checks");
    storage::BlockFile f;
    f.open(task);
    storage::NameCode code = storage::NameFromString(name);
    // One block more than the picture needs, for the key block written at the record's first
    // block.
    int16_t length = static_cast<int16_t>(storage::PictureBlocks(picture.size()) + 1);
    storage::AddResult added = storage::AddRecord(state, f, 1, code.code, length);
    if (!code.ok || !added.ok) throw std::runtime_error("cannot add record " + name);
    f.writeBlockAt(added.firstBlock, saved.key.ToBlock());
    // The picture starts on the block after the key block.
    int16_t record = static_cast<int16_t>(added.firstBlock + 1);
    storage::WritePicture(picture, f, record);
}

// Writes no key block, only the picture from record 0, which is the layout ReadAnswer reads when
// given record 0.
void WriteAnswerFile(const std::filesystem::path& path, const storage::Picture& picture) {
    storage::BlockFile f;
    f.open(path, storage::BlockFile::Mode::Create);
    int16_t record = 0;
    storage::WritePicture(picture, f, record);
}

} // namespace vexlon::test
