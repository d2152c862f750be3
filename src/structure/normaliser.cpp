/*
 * Turns a recognised structure graph into a MolecularGraph and compares such molecules. Normalise
 * takes each row of adjacent symbols and reads it as a condensed formula through splitRow and
 * readRow, where TreeSearch chooses the bonds inside the row; a row that does not read stays one
 * opaque atom. It then adds the remaining arcs as bonds between the atoms that own their ends, and
 * runs foldHydrogens, separateCharges and perceiveAromaticRings in that order. NormaliseEntries
 * runs recognition with the engine's output switched off before Normalise. ValenceFaults checks
 * atoms against the element table, and SameMolecule codes both molecules with one AtomCoder before
 * the engine's structure comparison.
 */
#include "structure/normaliser.h"

#include "storage/symbol_codes.h"
#include "structure/comparison.h"
#include "structure/ring_perception.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>

namespace vexlon::structure {

namespace {

// ---- elements -------------------------------------------------------------

enum class ValenceRule { Hydrogen, Carbon, MainGroup, Metal };

// The rule sets how allowedValences shifts each neutral valence by the atom's charge.
struct Element {
    const char* symbol;
    ValenceRule rule;
    std::vector<int> valences; // neutral; the first is the usual one
};

// Function-local static table, built on first use and shared by every caller.
const std::vector<Element>& elements() {
    static const std::vector<Element> table = {
        {"H", ValenceRule::Hydrogen, {1}},   {"B", ValenceRule::Metal, {3}},      {"C", ValenceRule::Carbon, {4}},
        {"N", ValenceRule::MainGroup, {3}},  {"O", ValenceRule::MainGroup, {2}},  {"F", ValenceRule::MainGroup, {1}},
        {"Si", ValenceRule::Carbon, {4}},    {"P", ValenceRule::MainGroup, {3, 5}}, {"S", ValenceRule::MainGroup, {2, 4, 6}},
        {"Cl", ValenceRule::MainGroup, {1}}, {"Br", ValenceRule::MainGroup, {1}}, {"I", ValenceRule::MainGroup, {1}},
        {"Se", ValenceRule::MainGroup, {2}}, {"Li", ValenceRule::Metal, {1}},     {"Na", ValenceRule::Metal, {1}},
        {"K", ValenceRule::Metal, {1}},      {"Mg", ValenceRule::Metal, {2}},     {"Ca", ValenceRule::Metal, {2}},
        {"Al", ValenceRule::Metal, {3}},     {"Zn", ValenceRule::Metal, {2}},
    };
    return table;
}

// Whole symbols are compared, so "C" never matches "Cl"; an unknown symbol gives nullptr.
const Element* findElement(const std::string& symbol) {
    for (const auto& e : elements())
        if (symbol == e.symbol) return &e;
    return nullptr;
}

// The valences an atom may show with its charge. `reading` adds the
// pentavalent nitrogen that condensed formulas such as NO2 are written with.
std::vector<int> allowedValences(const Element& e, int charge, bool reading) {
    std::vector<int> base = e.valences;
    // Only while reading rows; ValenceFaults passes false, so a finished N whose bonds and
    // hydrogens sum to 5 is reported.
    if (reading && std::strcmp(e.symbol, "N") == 0 && charge == 0) base.push_back(5);
    std::vector<int> out;
    for (int v : base) {
        int w = v;
        // Hydrogen and carbon lose one per unit of charge of either sign, main-group atoms add the
        // charge and metals subtract it. For example, N+ gives 3+1=4, O- gives 2-1=1, C- gives
        // 4-1=3 and B with charge -1 gives 3+1=4.
        switch (e.rule) {
        case ValenceRule::Hydrogen: w = v - std::abs(charge); break;
        case ValenceRule::Carbon: w = v - std::abs(charge); break;
        case ValenceRule::MainGroup: w = v + charge; break;
        case ValenceRule::Metal: w = v - charge; break;
        }
        // Negative results are dropped, so an empty list means no valence fits; H+ gives 1-1=0,
        // which is kept.
        if (w >= 0) out.push_back(w);
    }
    return out;
}

bool isHalogenOrOxygen(const std::string& e) { return e == "O" || e == "F" || e == "Cl" || e == "Br" || e == "I"; }

int bondWeight(int16_t kind) { return BondWeight(kind); }

// ---- condensed formulas -----------------------------------------------------

struct RowAtom {
    std::string element;
    int hydrogens = 0;
    int charge = 0;
    int ext = 0; // weight of the bonds drawn to its symbols
};

struct RowReading {
    std::vector<RowAtom> atoms;
    // For each character of the row, the index of the atom that owns it.
    std::vector<int> atomOfChar;
    std::vector<MolecularBond> bonds; // between atoms of the row
};

bool isUpper(char c) { return c >= 'A' && c <= 'Z'; }
bool isLower(char c) { return c >= 'a' && c <= 'z'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Splits a row into heavy atoms with their hydrogens and charges; nullopt
// when it is no formula. `ext` gives the bond weight drawn to each symbol.
std::optional<RowReading> splitRow(const std::string& chars, const std::vector<int>& ext) {
    // One group as written: count is the number after the symbol, hydrogens the H group after it,
    // and chars the row positions it owns.
    struct Unit {
        std::string element;
        int count = 1;
        int hydrogens = 0;
        int charge = 0;
        std::vector<size_t> chars;
    };
    std::vector<Unit> units;
    int leadingH = 0;
    std::vector<size_t> leadingChars;
    size_t i = 0;
    const size_t n = chars.size();
    // Reads digits at i into value. It fails when there is no digit or the value passes 20, so
    // "C21" rejects the whole row.
    auto readNumber = [&](int& value) {
        if (i >= n || !isDigit(chars[i])) return false;
        value = 0;
        while (i < n && isDigit(chars[i])) {
            value = value * 10 + (chars[i] - '0');
            if (value > 20) return false;
            ++i;
        }
        return true;
    };
    // A dash between a group and the next one's capital letter is a bond,
    // unless that group is a cation ("COO-Na+": a charge, not a bond).
    auto dashIsBond = [&](size_t at) {
        // "CH3-CH2-OH": at the first dash the next char is 'C', and scanning on meets another '-'
        // first, so it is a bond. "COO-Na+": the scan from 'N' meets '+', so the dash is O's
        // charge.
        if (units.empty() || at + 1 >= n || !isUpper(chars[at + 1])) return false;
        size_t k = at + 1;
        while (k < n && chars[k] != '-' && chars[k] != '+') ++k;
        return k >= n || chars[k] != '+';
    };
    while (i < n) {
        const size_t start = i;
        char c = chars[i];
        if (isUpper(c)) {
            std::string symbol(1, c);
            ++i;
            // A lower-case letter joins the capital only when the pair is a known element. "Cl" is
            // one symbol, but in "Co" the 'o' is left over and fails the row.
            if (i < n && isLower(chars[i]) && findElement(symbol + chars[i])) symbol += chars[i++];
            if (!findElement(symbol)) return std::nullopt;
            int count = 1;
            if (i < n && isDigit(chars[i]) && !readNumber(count)) return std::nullopt;
            // "C0" and the like reject the row.
            if (count == 0) return std::nullopt;
            std::vector<size_t> owned;
            for (size_t k = start; k < i; ++k) owned.push_back(k);
            // H groups before any heavy atom are held for the first group ("HO", "HOOC"). After
            // one they become that group's hydrogens, and a second H group on the same group fails
            // the row.
            if (symbol == "H") {
                if (units.empty()) {
                    leadingH += count;
                    leadingChars.insert(leadingChars.end(), owned.begin(), owned.end());
                } else {
                    if (units.back().hydrogens != 0) return std::nullopt;
                    units.back().hydrogens = count;
                    units.back().chars.insert(units.back().chars.end(), owned.begin(), owned.end());
                }
                continue;
            }
            units.push_back({symbol, count, 0, 0, owned});
        } else if (c == '-' && dashIsBond(i)) {
            // "CH3-CH2-OH" typed in one row: the dash joins two groups and
            // the row reads as if it were not there.
            units.back().chars.push_back(i);
            ++i;
        } else if (c == '+' || c == '-') {
            // A sign needs a preceding group without a charge, so a leading "+" or "NH3++" fails
            // the row.
            if (units.empty() || units.back().charge != 0) return std::nullopt;
            units.back().charge = c == '+' ? 1 : -1;
            units.back().chars.push_back(i);
            ++i;
        } else {
            return std::nullopt;
        }
    }
    if (units.empty()) {
        // "H" alone: an explicit hydrogen atom.
        if (leadingH != 1) return std::nullopt;
        RowReading r;
        r.atoms.push_back({"H", 0, 0, 0});
        // Every character, digits included, maps to the one H atom, which takes the bond weight of
        // all of them.
        r.atomOfChar.assign(n, 0);
        for (size_t k = 0; k < n; ++k) r.atoms[0].ext += ext[k];
        return r;
    }
    // Leading hydrogens join the first group, so "HO" gives the same atom as "OH".
    units.front().hydrogens += leadingH;
    units.front().chars.insert(units.front().chars.end(), leadingChars.begin(), leadingChars.end());

    RowReading r;
    // -1 marks a character not yet owned; the loop below rejects the row if any stays so.
    r.atomOfChar.assign(n, -1);
    for (const Unit& u : units) {
        const int first = static_cast<int>(r.atoms.size());
        // A single atom keeps the group's hydrogens and charge.
        if (u.count == 1) {
            r.atoms.push_back({u.element, u.hydrogens, u.charge, 0});
        } else if (u.element == "C") {
            // CnH2n+1 (ethyl, propyl) and CnH2n (a chain between two bonds):
            // a chain of CH2 groups, the last CH3 when the count asks for it.
            int h = u.hydrogens;
            // C2H5: 5 = 2*2+1 gives CH2 then CH3. C3H6 gives three CH2, and C2H3 fails the row.
            if (h == 2 * u.count + 1) {
                for (int k = 0; k < u.count; ++k) r.atoms.push_back({"C", k + 1 == u.count ? 3 : 2, 0, 0});
            } else if (h == 2 * u.count) {
                for (int k = 0; k < u.count; ++k) r.atoms.push_back({"C", 2, 0, 0});
            } else {
                return std::nullopt;
            }
            // The chain's charge sits on its last carbon.
            r.atoms.back().charge = u.charge;
        } else {
            // O2, O3, F3, Cl3: separate atoms; a following H is on the last.
            for (int k = 0; k < u.count; ++k) r.atoms.push_back({u.element, 0, 0, 0});
            r.atoms.back().hydrogens = u.hydrogens;
            r.atoms.back().charge = u.charge;
        }
        // Every character of a group, its digits and H included, points at the group's first atom;
        // the halogen step below may move some of them.
        for (size_t k : u.chars) r.atomOfChar[k] = first;
    }
    // A bond drawn to a halogen that the row already binds ("CHBr-") belongs
    // to the nearest atom that can carry it.
    auto monovalent = [&](int a) {
        // Neutral with the single table valence 1: H, F, Cl, Br, I, Li, Na and K.
        const Element* e = findElement(r.atoms[a].element);
        return e && e->valences.size() == 1 && e->valences[0] == 1 && r.atoms[a].charge == 0;
    };
    const int count = static_cast<int>(r.atoms.size());
    for (size_t k = 0; k < n; ++k) {
        if (r.atomOfChar[k] < 0) return std::nullopt;
        int a = r.atomOfChar[k];
        // The search widens one step at a time and tries the earlier atom before the later one at
        // each distance. For example, "CHBr" with a bond drawn to 'B' moves it from Br (atom 1) to
        // C (atom 0). With no other kind of atom in the row the bond stays where it was drawn.
        if (ext[k] > 0 && count > 1 && monovalent(a)) {
            for (int d = 1; d < count; ++d) {
                if (a - d >= 0 && !monovalent(a - d)) {
                    a -= d;
                    break;
                }
                if (a + d < count && !monovalent(a + d)) {
                    a += d;
                    break;
                }
            }
            r.atomOfChar[k] = a;
        }
        // ext is summed after any move; TreeSearch subtracts it from each valence.
        r.atoms[a].ext += ext[k];
    }
    return r;
}

// Joins the atoms of a row into a tree whose valences all come out right:
// every atom bonds to one atom before it; the cheapest tree wins (near
// neighbours, few bonds between oxygens and halogens, usual valences).
class TreeSearch {
public:
    // free_ holds, per atom, each allowed valence left after its hydrogens and drawn bonds, with
    // negatives dropped. usual_ is that remainder for the first listed valence and may be
    // negative.
    explicit TreeSearch(const std::vector<RowAtom>& atoms) : atoms_(atoms) {
        for (const RowAtom& a : atoms) {
            const Element* e = findElement(a.element);
            std::vector<int> allowed = e ? allowedValences(*e, a.charge, true) : std::vector<int>{};
            std::vector<int> free;
            for (int v : allowed)
                if (v - a.hydrogens - a.ext >= 0) free.push_back(v - a.hydrogens - a.ext);
            free_.push_back(free);
            usual_.push_back(allowed.empty() ? 0 : allowed.front() - a.hydrogens - a.ext);
        }
        used_.assign(atoms.size(), 0);
    }

    // The cheapest tree and its cost; nullopt when no tree fits.
    std::optional<std::pair<int, std::vector<MolecularBond>>> Run() {
        // An atom with no valence left can never close, so no search is run.
        for (const auto& f : free_)
            if (f.empty()) return std::nullopt;
        // Atom 0 is the root; each later atom i bonds to one atom before it.
        step(1, 0);
        if (best_ == INT_MAX) return std::nullopt;
        return std::make_pair(best_, bestBonds_);
    }

private:
    // capacity is the room under the largest free valence; closes needs used_ to land exactly on
    // one listed value.
    int capacity(size_t i) const { return *std::max_element(free_[i].begin(), free_[i].end()) - used_[i]; }
    bool closes(size_t i) const { return std::find(free_[i].begin(), free_[i].end(), used_[i]) != free_[i].end(); }

    void step(size_t i, int cost) {
        // Branches whose cost already reaches the best are cut. After 20000 calls every further
        // call returns at once, so Run keeps whatever best it has by then, possibly none.
        if (cost >= best_ || ++visits_ > kMaxVisits) return;
        // With every atom placed, each must close on an allowed valence, and each atom off its
        // usual valence adds 3.
        if (i == atoms_.size()) {
            int extra = 0;
            for (size_t k = 0; k < atoms_.size(); ++k) {
                if (!closes(k)) return;
                if (used_[k] != usual_[k]) extra += 3;
            }
            if (cost + extra < best_) {
                best_ = cost + extra;
                bestBonds_ = bonds_;
            }
            return;
        }
        // Earlier atoms are tried nearest first, orders 1 to 3; once an order does not fit, higher
        // ones cannot, hence the break.
        for (size_t p = i; p-- > 0;) {
            for (int order = 1; order <= 3; ++order) {
                if (capacity(p) < order || capacity(i) < order) break;
                // Cost is the row distance plus one per extra order, plus 10 between two of O, F,
                // Cl, Br, I. For "NO2" with one bond drawn to N, N keeps {2,4} and each O keeps
                // {2}. The only closing tree is N=O, N=O, costing (1+1)+(2+1)=5, plus 3 because N
                // is not at its usual 2, so 8.
                int c = static_cast<int>(i - p) + (order - 1);
                if (isHalogenOrOxygen(atoms_[p].element) && isHalogenOrOxygen(atoms_[i].element)) c += 10;
                // used_ and bonds_ are restored after each try, so sibling branches start from the
                // same state.
                used_[p] += order;
                used_[i] += order;
                bonds_.push_back({static_cast<int>(p), static_cast<int>(i), static_cast<int16_t>(order)});
                step(i + 1, cost + c);
                bonds_.pop_back();
                used_[p] -= order;
                used_[i] -= order;
            }
        }
    }

    static constexpr int kMaxVisits = 20000;
    const std::vector<RowAtom>& atoms_;
    std::vector<std::vector<int>> free_;
    std::vector<int> usual_;
    std::vector<int> used_;
    std::vector<MolecularBond> bonds_, bestBonds_;
    int best_ = INT_MAX;
    int visits_ = 0;
};

// Rows that expand to more than ten atoms are not read and become opaque atoms.
constexpr size_t kMaxRowAtoms = 10;

// A row read as a formula: its atoms, the atom of each symbol and the bonds
// inside it; nullopt when it reads as none.
std::optional<RowReading> readRow(const std::string& chars, const std::vector<int>& ext) {
    std::optional<RowReading> r = splitRow(chars, ext);
    if (!r || r->atoms.size() > kMaxRowAtoms) return std::nullopt;
    const size_t n = r->atoms.size();
    if (n == 1) return r;
    // A formula may be written towards its bond (HO, H3C, HOOC, O2N, CH3O):
    // it is read both ways and the cheaper reading wins; on a tie, backwards
    // when only its last atom carries bonds.
    std::vector<RowAtom> backwards(r->atoms.rbegin(), r->atoms.rend());
    // The backwards search differs only in atom order, and with it in distances and in which atom
    // is the root.
    auto forward = TreeSearch(r->atoms).Run();
    auto reversed = TreeSearch(backwards).Run();
    bool firstBonded = r->atoms.front().ext > 0, lastBonded = r->atoms.back().ext > 0;
    bool preferBackwards = lastBonded && !firstBonded;
    // Backwards wins when only it fits, when it is strictly cheaper, or on a tie when only the
    // last atom has drawn bonds, as in "HOOC" with its bond on C.
    bool useBackwards = reversed && (!forward || reversed->first < forward->first ||
                                     (reversed->first == forward->first && preferBackwards));
    if (!forward && !reversed) return std::nullopt;
    if (useBackwards) {
        r->atoms = backwards;
        // Indexes are mirrored: with n = 3, atom 0 becomes 2 and 2 becomes 0. ext already moved
        // with the copied atoms.
        for (int& a : r->atomOfChar) a = static_cast<int>(n) - 1 - a;
        r->bonds = reversed->second;
    } else {
        r->bonds = forward->second;
    }
    return r;
}

// ---- the molecule ---------------------------------------------------------------

bool isAdjacency(int16_t kind) { return kind == kAdjacentLeft || kind == kAdjacentRight; }
// Vertices placed at (-1,-1) read as 'H' in a row.
bool isAddedHydrogen(const Vertex& v) { return v.X == -1 && v.Y == -1; }

// A code holds the character in its remainder mod 512 and the colour in its quotient by 512, as
// Normalise also splits it.
char charOf(int16_t code) {
    int c = code % 512;
    return c < 128 ? static_cast<char>(c) : '\x01'; // glyphs and Cyrillic read as no formula
}

// Folds each explicit H into its neighbour's hydrogen count when it is drawn, neutral, bare and
// has one single bond. It then renumbers atoms and drops bonds to removed ones. An H bonded only
// to H stays, so H2 remains two atoms, and so does an H on a double bond or arrow.
void foldHydrogens(MolecularGraph& m) {
    std::vector<int> degree(m.atoms.size(), 0);
    for (const auto& b : m.bonds) ++degree[b.a], ++degree[b.b];
    std::vector<bool> gone(m.atoms.size(), false);
    for (size_t i = 0; i < m.bonds.size(); ++i) {
        const MolecularBond& b = m.bonds[i];
        for (int side = 0; side < 2; ++side) {
            int h = side ? b.b : b.a, other = side ? b.a : b.b;
            const MolecularAtom& x = m.atoms[h];
            if (gone[h] || x.opaque || x.element != "H" || x.hydrogens != 0 || x.charge != 0 || degree[h] != 1) continue;
            if (b.kind != 1 || m.atoms[other].element == "H" || gone[other]) continue;
            gone[h] = true;
            ++m.atoms[other].hydrogens;
            // The neighbour takes the H's symbols, so every drawn vertex still belongs to an atom.
            m.atoms[other].vertices.insert(m.atoms[other].vertices.end(), x.vertices.begin(), x.vertices.end());
            break;
        }
    }
    std::vector<int> index(m.atoms.size(), -1);
    MolecularGraph out;
    for (size_t i = 0; i < m.atoms.size(); ++i) {
        if (gone[i]) continue;
        index[i] = static_cast<int>(out.atoms.size());
        out.atoms.push_back(std::move(m.atoms[i]));
    }
    // The folded bond goes here, since its H end has no new index.
    for (const auto& b : m.bonds)
        if (index[b.a] >= 0 && index[b.b] >= 0) out.bonds.push_back({index[b.a], index[b.b], b.kind});
    m = std::move(out);
}

// Aromatic bonds count zero here; ValenceFaults adds them separately.
int bondSum(const MolecularGraph& m, int atom) {
    int sum = 0;
    for (const auto& b : m.bonds)
        if (b.a == atom || b.b == atom) sum += b.kind == kAromaticKind ? 0 : bondWeight(b.kind);
    return sum;
}

// N(=O)=O and its like become N+(=O)O-: one form for the nitro group.
void separateCharges(MolecularGraph& m) {
    std::vector<int> degree(m.atoms.size(), 0);
    for (const auto& b : m.bonds) ++degree[b.a], ++degree[b.b];
    for (size_t n = 0; n < m.atoms.size(); ++n) {
        MolecularAtom& x = m.atoms[n];
        // Only a neutral, drawn N whose bonds plus hydrogens make 5 qualifies; R-N(=O)=O gives
        // 1+2+2=5. Its first double bond to a bare, neutral, terminal O turns single, making N
        // 1+2+1=4 as N+ and O 1 as O-.
        if (x.opaque || x.element != "N" || x.charge != 0 || bondSum(m, static_cast<int>(n)) + x.hydrogens != 5) continue;
        for (auto& b : m.bonds) {
            if (b.kind != 2 || (b.a != static_cast<int>(n) && b.b != static_cast<int>(n))) continue;
            int o = b.a == static_cast<int>(n) ? b.b : b.a;
            MolecularAtom& y = m.atoms[o];
            if (y.opaque || y.element != "O" || y.charge != 0 || y.hydrogens != 0 || degree[o] != 1) continue;
            b.kind = 1;
            x.charge = 1;
            y.charge = -1;
            break;
        }
    }
}

// Bonds on rings of alternating single and double bonds become aromatic, so
// that both Kekulé forms are one molecule.
void perceiveAromaticRings(MolecularGraph& m) {
    const int n = static_cast<int>(m.atoms.size());
    std::vector<int> doubles(n, 0);
    for (const auto& b : m.bonds)
        if (b.kind == 2) ++doubles[b.a], ++doubles[b.b];
    std::vector<std::vector<int>> around(n);
    for (size_t i = 0; i < m.bonds.size(); ++i) {
        const auto& b = m.bonds[i];
        // Candidates are single or double bonds between drawn atoms that each carry exactly one
        // double bond, as every atom of an alternating ring does.
        if ((b.kind == 1 || b.kind == 2) && doubles[b.a] == 1 && doubles[b.b] == 1 && !m.atoms[b.a].opaque &&
            !m.atoms[b.b].opaque) {
            around[b.a].push_back(static_cast<int>(i));
            around[b.b].push_back(static_cast<int>(i));
        }
    }
    std::vector<bool> aromatic(m.bonds.size(), false), onPath(n, false);
    std::vector<int> path;
    // Depth-first: from `at`, having come over a bond of kind `last`, back to `start`.
    auto search = [&](auto&& self, int start, int at, int16_t last, int depth) -> bool {
        // Each next bond must differ in kind from the last, which forces alternation. Closing
        // needs at least four bonds and an even count (depth+1); benzene closes at depth 5 with
        // its sixth bond. The depth cap limits rings to twelve bonds.
        if (depth > 12) return false;
        for (int bi : around[at]) {
            const auto& b = m.bonds[bi];
            if (b.kind == last) continue;
            int next = b.a == at ? b.b : b.a;
            if (next == start && depth >= 3 && (depth + 1) % 2 == 0) {
                path.push_back(bi);
                return true;
            }
            if (onPath[next]) continue;
            onPath[next] = true;
            path.push_back(bi);
            if (self(self, start, next, b.kind, depth + 1)) return true;
            path.pop_back();
            onPath[next] = false;
        }
        return false;
    };
    // Each unmarked candidate starts its own search with onPath cleared, and only the first ring
    // found through it is marked.
    for (size_t i = 0; i < m.bonds.size(); ++i) {
        if (aromatic[i]) continue;
        const auto& b = m.bonds[i];
        if (std::find(around[b.a].begin(), around[b.a].end(), static_cast<int>(i)) == around[b.a].end()) continue;
        std::fill(onPath.begin(), onPath.end(), false);
        path.assign(1, static_cast<int>(i));
        onPath[b.a] = onPath[b.b] = true;
        if (search(search, b.a, b.b, b.kind, 1))
            for (int bi : path) aromatic[bi] = true;
    }
    // Kinds change only after every search, so all searches still see single and double bonds.
    for (size_t i = 0; i < m.bonds.size(); ++i)
        if (aromatic[i]) m.bonds[i].kind = kAromaticKind;
}

} // namespace

MolecularGraph Normalise(const Graph& graph) {
    MolecularGraph m;
    std::vector<int> atomOf(graph.vertices.size(), -1);
    std::vector<int> order = graph.Order();

    // Rows start at vertices with no left neighbour, in graph order, and follow right neighbours
    // for at most 64 vertices. Vertices past that get no atom, and arcs from them are dropped
    // below.
    for (int start : order) {
        const Vertex& s = graph.vertices[start];
        if (graph.FirstTarget(start, kAdjacentLeft) != kNone) continue; // not the first of its row
        std::vector<int> row;
        for (int v = start; v != kNone && row.size() < 64; v = graph.FirstTarget(v, kAdjacentRight)) row.push_back(v);
        std::string chars;
        bool oneColour = true;
        std::vector<int> ext(row.size(), 0);
        for (size_t k = 0; k < row.size(); ++k) {
            const Vertex& v = graph.vertices[row[k]];
            chars += isAddedHydrogen(v) ? 'H' : charOf(v.Code);
            // A row mixing colours is not read; like any unread row it becomes one opaque atom.
            oneColour = oneColour && v.Code / 512 == s.Code / 512;
            graph.ForEachArc(row[k], [&](int a) {
                // ext[k] sums the weight of the non-adjacency arcs on each symbol, which splitRow
                // assigns to atoms.
                if (!isAdjacency(graph.arcs[a].Kind)) ext[k] += bondWeight(graph.arcs[a].Kind);
            });
        }
        std::optional<RowReading> read = oneColour ? readRow(chars, ext) : std::nullopt;
        const int first = static_cast<int>(m.atoms.size());
        if (!read) {
            MolecularAtom atom;
            atom.element = chars;
            atom.opaque = true;
            // The colour is that of the row's first symbol, for read and unread rows alike.
            atom.colour = static_cast<int16_t>(s.Code / 512);
            atom.vertices = row;
            m.atoms.push_back(atom);
            for (int v : row) atomOf[v] = first;
            continue;
        }
        for (const RowAtom& ra : read->atoms) {
            MolecularAtom atom;
            atom.element = ra.element;
            atom.hydrogens = ra.hydrogens;
            atom.charge = ra.charge;
            atom.colour = static_cast<int16_t>(s.Code / 512);
            m.atoms.push_back(atom);
        }
        for (size_t k = 0; k < row.size(); ++k) {
            // atomOf maps every vertex of the row to its atom, so the bond pass below can place
            // arcs.
            atomOf[row[k]] = first + read->atomOfChar[k];
            m.atoms[atomOf[row[k]]].vertices.push_back(row[k]);
        }
        for (const MolecularBond& b : read->bonds) m.bonds.push_back({first + b.a, first + b.b, b.kind});
    }

    for (int v : order) {
        graph.ForEachArc(v, [&](int a) {
            const Arc& arc = graph.arcs[a];
            // Of a partnered pair only the arc with the lower index is taken; arcs without a
            // partner are always taken.
            if (isAdjacency(arc.Kind) || (arc.Partner != kNone && arc.Partner < a)) return;
            int x = atomOf[v], y = atomOf[arc.Target];
            // Arcs between symbols of one atom add no bond, nor do arcs to vertices without an
            // atom.
            if (x < 0 || y < 0 || x == y) return;
            // Kinds from 297 up are stored from the target to v with the kind negated, the arrow
            // form of MolecularBond.
            if (arc.Kind >= 297) m.bonds.push_back({y, x, static_cast<int16_t>(-arc.Kind)});
            else m.bonds.push_back({x, y, arc.Kind});
        });
    }
    // separateCharges turns one N=O of a nitro group single before perceiveAromaticRings counts
    // double bonds per atom.
    foldHydrogens(m);
    separateCharges(m);
    perceiveAromaticRings(m);
    return m;
}

MolecularGraph NormaliseEntries(storage::EngineState& state, const std::vector<PictureEntry>& entries, bool* ok) {
    // The engine's own readers, kept quiet: the answer's messages were shown
    // when it was read for the engine's comparison.
    const bool messages = state.MessagesOn;
    storage::EngineDisplay* display = state.Display;
    storage::EngineGrid* grid = state.AnswerGrid;
    storage::MessageSink* sink = state.sink;
    state.MessagesOn = false;
    state.Display = nullptr;
    state.AnswerGrid = nullptr;
    state.sink = nullptr;
    // Restore puts the four saved fields back whichever way the function leaves, an exception
    // included.
    struct Restore {
        storage::EngineState& s;
        bool messages;
        storage::EngineDisplay* display;
        storage::EngineGrid* grid;
        storage::MessageSink* sink;
        ~Restore() {
            s.MessagesOn = messages;
            s.Display = display;
            s.AnswerGrid = grid;
            s.sink = sink;
        }
    } restore{state, messages, display, grid, sink};

    StructureReading r = RecogniseEntries(state, entries);
    // ConnectSegments runs only when recognition succeeded; ok reports both.
    bool read = r.ok && ConnectSegments(state, r.graph, r.segments);
    if (ok) *ok = read;
    // An unread picture yields an empty molecule.
    if (!read) return {};
    LinkAdjacent(r.graph);
    ExpandSuperPoints(r.graph);
    return Normalise(r.graph);
}

std::vector<int> ValenceFaults(const MolecularGraph& m) {
    std::vector<int> faults;
    std::vector<int> aromaticBonds(m.atoms.size(), 0);
    for (const auto& b : m.bonds)
        if (b.kind == kAromaticKind) ++aromaticBonds[b.a], ++aromaticBonds[b.b];
    for (size_t i = 0; i < m.atoms.size(); ++i) {
        const MolecularAtom& x = m.atoms[i];
        if (x.opaque) continue;
        const Element* e = findElement(x.element);
        if (!e) continue;
        // Two aromatic bonds stand for three, three for four.
        int used = x.hydrogens + bondSum(m, static_cast<int>(i)) + (aromaticBonds[i] ? aromaticBonds[i] + 1 : 0);
        // reading is false, so pentavalent N is a fault here. A benzene C with one H counts 1 + 0
        // + (2+1) = 4, which is allowed.
        std::vector<int> allowed = allowedValences(*e, x.charge, false);
        if (std::find(allowed.begin(), allowed.end(), used) == allowed.end()) faults.push_back(static_cast<int>(i));
    }
    return faults;
}

// The code is 100 plus the index of the first entry with equal element, opacity, colour, hydrogens
// and charge; an unseen atom appends one. For example, a CH3 gets 100, an O next 101, and another
// CH3 100 again.
int16_t AtomCoder::Code(const MolecularAtom& a) {
    for (size_t i = 0; i < entries_.size(); ++i) {
        const Entry& e = entries_[i];
        if (e.element == a.element && e.opaque == a.opaque && e.colour == a.colour && e.hydrogens == a.hydrogens &&
            e.charge == a.charge)
            return static_cast<int16_t>(100 + i);
    }
    entries_.push_back({a.element, a.opaque, a.colour, a.hydrogens, a.charge});
    return static_cast<int16_t>(100 + entries_.size() - 1);
}

Graph GraphOfMolecule(const MolecularGraph& m, AtomCoder& coder) {
    Graph g;
    g.vertices.reserve(m.atoms.size());
    g.arcs.reserve(2 * m.bonds.size());
    std::vector<int> id(m.atoms.size());
    // Atoms are added from last to first, and id maps each atom index to its vertex.
    for (size_t i = m.atoms.size(); i-- > 0;) id[i] = g.AddVertexAtHead(coder.Code(m.atoms[i]), 0, 0);
    for (const auto& b : m.bonds) {
        // Arrows (-297 and below) take the positive kind for the reverse direction; other bonds
        // use one kind both ways.
        int16_t back = b.kind <= -297 ? static_cast<int16_t>(-b.kind) : b.kind;
        g.AddBond(id[b.a], id[b.b], b.kind, back);
    }
    return g;
}

bool SameMolecule(const MolecularGraph& a, const MolecularGraph& b) {
    if (a.atoms.size() != b.atoms.size() || a.bonds.size() != b.bonds.size()) return false;
    // Sizes already match here, so two empty molecules are the same.
    if (a.atoms.empty()) return true;
    // One coder serves both graphs, so equal atoms get equal codes across them.
    AtomCoder coder;
    Graph p = GraphOfMolecule(a, coder);
    Graph q = GraphOfMolecule(b, coder);
    // Atom and bond histograms first: most different molecules stop here.
    auto histogram = [](const Graph& g) {
        std::vector<int> codes;
        for (int v = g.Head; v != kNone; v = g.vertices[v].Next) codes.push_back(g.vertices[v].Code);
        std::sort(codes.begin(), codes.end());
        return codes;
    };
    if (histogram(p) != histogram(q)) return false;
    std::vector<int16_t> ka, kb;
    for (const auto& x : a.bonds) ka.push_back(x.kind);
    for (const auto& x : b.bonds) kb.push_back(x.kind);
    std::sort(ka.begin(), ka.end());
    std::sort(kb.begin(), kb.end());
    if (ka != kb) return false;
    // The full comparison runs only when counts, sorted atom codes and sorted bond kinds all
    // agree.
    return CompareStructures(p, q, nullptr).equal;
}

} // namespace vexlon::structure
