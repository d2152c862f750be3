#pragma once
// Real molecules as atoms and bonds, carbons as super points unless said.
// Positions are placeholders: tests lay them out with Relayout.
#include "picture_builder.h"

#include <array>
#include <cmath>
#include <vector>

namespace vexlon::test::molecules {

inline Molecule Ring(int n, std::vector<int> kinds) {
    Molecule m;
    for (int i = 0; i < n; ++i) m.atom("~");
    for (int i = 0; i < n; ++i) m.bond(i, (i + 1) % n, kinds[i % kinds.size()]);
    return m;
}

inline Molecule Chain(std::vector<int> kinds) {
    Molecule m;
    for (size_t i = 0; i <= kinds.size(); ++i) m.atom("~");
    for (size_t i = 0; i < kinds.size(); ++i) m.bond(static_cast<int>(i), static_cast<int>(i) + 1, kinds[i]);
    return m;
}

// CH3-CH2-O-H with the hydroxyl hydrogen drawn as an atom of its own.
inline Molecule Ethanol() {
    Molecule m;
    int c1 = m.atom("~"), c2 = m.atom("~"), o = m.atom("O"), h = m.atom("H");
    m.chain({c1, c2, o, h});
    return m;
}

inline Molecule EthanolOfGroups() {
    Molecule m;
    int a = m.atom("CH3"), b = m.atom("CH2"), c = m.atom("OH");
    m.chain({a, b, c});
    return m;
}

inline Molecule Benzene(int phase) { return Ring(6, phase ? std::vector<int>{1, 2} : std::vector<int>{2, 1}); }

// 1,2-dimethylbenzene: the two Kekulé forms are different graphs.
inline Molecule OrthoXylene(int phase) {
    Molecule m = Benzene(phase);
    int a = m.atom("~"), b = m.atom("~");
    m.bond(0, a);
    m.bond(1, b);
    return m;
}

// Atom 0 is N in place of a carbon; a methyl on atom 1 (2-picoline) keeps
// the two forms apart as graphs.
inline Molecule Picoline(int phase) {
    Molecule m = Benzene(phase);
    m.atoms[0].text = "N";
    int c = m.atom("~");
    m.bond(1, c);
    return m;
}

inline Molecule Pyridine(int phase) {
    Molecule m = Benzene(phase);
    m.atoms[0].text = "N";
    return m;
}

// Naphthalene: perimeter 0..9, fused atoms 0 and 5. Forms 0 and 1 put the
// double bond of the fusion outside; form 2 puts it on the fusion.
inline Molecule Naphthalene(int form) {
    static const std::vector<int> perimeter[3] = {
        {2, 1, 2, 1, 2, 1, 2, 1, 2, 1},
        {1, 2, 1, 2, 1, 2, 1, 2, 1, 2},
        {1, 2, 1, 2, 1, 1, 2, 1, 2, 1},
    };
    Molecule m = Ring(10, perimeter[form]);
    m.bond(0, 5, form == 2 ? 2 : 1);
    return m;
}

inline Molecule Butane() { return Chain({1, 1, 1}); }
inline Molecule Isobutane() {
    Molecule m;
    int c = m.atom("~");
    for (int i = 0; i < 3; ++i) m.bond(c, m.atom("~"));
    return m;
}
inline Molecule But1ene() { return Chain({2, 1, 1}); }
inline Molecule But2ene() { return Chain({1, 2, 1}); }
inline Molecule Isobutene() {
    Molecule m;
    int c = m.atom("~");
    m.bond(c, m.atom("~"), 2);
    m.bond(c, m.atom("~"));
    m.bond(c, m.atom("~"));
    return m;
}
inline Molecule Cyclohexane() { return Ring(6, {1}); }
inline Molecule Hex1ene() { return Chain({2, 1, 1, 1, 1}); }
inline Molecule TwoCyclopropanes() {
    Molecule m = Ring(3, {1});
    for (int i = 0; i < 3; ++i) m.atom("~");
    for (int i = 0; i < 3; ++i) m.bond(3 + i, 3 + (i + 1) % 3);
    return m;
}

// Gonane, the steroid skeleton: rings A, B, C of six and D of five.
inline Molecule Steroid() {
    Molecule m;
    for (int i = 0; i < 17; ++i) m.atom("~");
    auto b = [&](int x, int y) { m.bond(x - 1, y - 1); };
    b(1, 2), b(2, 3), b(3, 4), b(4, 5), b(5, 10), b(10, 1);
    b(5, 6), b(6, 7), b(7, 8), b(8, 9), b(9, 10);
    b(8, 14), b(14, 13), b(13, 12), b(12, 11), b(11, 9);
    b(13, 17), b(17, 16), b(16, 15), b(15, 14);
    return m;
}

inline Molecule Cubane() {
    Molecule m;
    for (int i = 0; i < 8; ++i) m.atom("~");
    for (int i = 0; i < 8; ++i)
        for (int bit = 1; bit < 8; bit <<= 1)
            if ((i & bit) == 0) m.bond(i, i | bit);
    return m;
}

// The other cubic graph on eight vertices: a ring of eight with its long
// diagonals. Its refinement cannot tell it from cubane.
inline Molecule WagnerOctane() {
    Molecule m = Ring(8, {1});
    for (int i = 0; i < 4; ++i) m.bond(i, i + 4);
    return m;
}

inline Molecule Adamantane() {
    Molecule m;
    for (int i = 0; i < 4; ++i) m.atom("~"); // bridgeheads
    for (int i = 0; i < 4; ++i)
        for (int j = i + 1; j < 4; ++j) {
            int bridge = m.atom("~");
            m.bond(i, bridge);
            m.bond(bridge, j);
        }
    return m;
}

// Carbons written as "C" and every hydrogen drawn as an atom "H".
inline Molecule WithExplicitHydrogens(const Molecule& skeleton) {
    Molecule m = skeleton;
    std::vector<int> used(m.atoms.size(), 0);
    for (const auto& b : m.bonds) used[b.a] += std::abs(b.kind), used[b.b] += std::abs(b.kind);
    size_t n = m.atoms.size();
    for (size_t i = 0; i < n; ++i) {
        if (m.atoms[i].text != "~") continue;
        m.atoms[i].text = "C";
        for (int k = used[i]; k < 4; ++k) m.bond(static_cast<int>(i), m.atom("H"));
    }
    return m;
}

// Sixty atoms: the steroid skeleton with a pentyl chain on C17, all
// hydrogens drawn (C22H38).
inline Molecule PentylSteroidExplicit() {
    Molecule m = Steroid();
    int prev = 16;
    for (int i = 0; i < 5; ++i) {
        int c = m.atom("~");
        m.bond(prev, c);
        prev = c;
    }
    return WithExplicitHydrogens(m);
}

// Dodecahedrane C20H20: the dodecahedron as the generalised Petersen graph
// GP(10, 2), every vertex alike.
inline Molecule Dodecahedrane() {
    Molecule m;
    for (int i = 0; i < 20; ++i) m.atom("~");
    for (int i = 0; i < 10; ++i) {
        m.bond(i, (i + 1) % 10);
        m.bond(i, 10 + i);
        m.bond(10 + i, 10 + (i + 2) % 10);
    }
    return m;
}

inline Molecule Cycloalkane(int n) { return Ring(n, {1}); }

// Separate saturated rings of the given sizes in one drawing.
inline Molecule SeparateRings(std::vector<int> sizes) {
    Molecule m;
    for (int n : sizes) {
        int first = static_cast<int>(m.atoms.size());
        for (int i = 0; i < n; ++i) m.atom("~");
        for (int i = 0; i < n; ++i) m.bond(first + i, first + (i + 1) % n);
    }
    return m;
}

// Cyclohexane and k cyclopropanes: the same formula and key as k + 2
// cyclopropanes.
inline Molecule CyclohexaneAndCyclopropanes(int k) {
    std::vector<int> sizes{6};
    sizes.insert(sizes.end(), k, 3);
    return SeparateRings(sizes);
}
inline Molecule Cyclopropanes(int k) { return SeparateRings(std::vector<int>(k, 3)); }

inline Molecule Alkane(int n) { return Chain(std::vector<int>(n - 1, 1)); }

// n linearly fused benzene rings: a ladder of two rows of 2n + 1 atoms with
// rungs at every other place, in one Kekulé form.
inline Molecule Acene(int n) {
    Molecule m;
    int w = 2 * n + 1;
    for (int i = 0; i < 2 * w; ++i) m.atom("~");
    auto top = [](int i) { return i; };
    auto bottom = [w](int i) { return w + i; };
    for (int i = 0; i + 1 < w; ++i) {
        m.bond(top(i), top(i + 1), i % 2 == 0 ? 2 : 1);
        m.bond(bottom(i), bottom(i + 1), i % 2 == 0 ? 2 : 1);
    }
    for (int i = 0; i < w; i += 2) m.bond(top(i), bottom(i), i == w - 1 ? 2 : 1);
    return m;
}

// n benzene rings joined in para positions by single bonds.
inline Molecule Oligophenylene(int n) {
    Molecule m;
    for (int r = 0; r < n; ++r) {
        int first = static_cast<int>(m.atoms.size());
        for (int i = 0; i < 6; ++i) m.atom("~");
        for (int i = 0; i < 6; ++i) m.bond(first + i, first + (i + 1) % 6, i % 2 ? 1 : 2);
        if (r > 0) m.bond(first - 3, first);
    }
    return m;
}

// Buckminsterfullerene: one atom near each end of every edge of an
// icosahedron; the atoms around a corner make a five-ring and the two atoms
// of an edge a double bond (a Kekulé form with all five-ring bonds single).
inline Molecule Fullerene() {
    const double phi = (1 + std::sqrt(5.0)) / 2;
    std::vector<std::array<double, 3>> ico;
    for (int s1 : {-1, 1})
        for (int s2 : {-1, 1}) {
            ico.push_back({0, double(s1), s2 * phi});
            ico.push_back({double(s1), s2 * phi, 0});
            ico.push_back({s2 * phi, 0, double(s1)});
        }
    auto near = [&](int a, int b) {
        double d = 0;
        for (int k = 0; k < 3; ++k) d += (ico[a][k] - ico[b][k]) * (ico[a][k] - ico[b][k]);
        return std::abs(d - 4) < 1e-6;
    };
    Molecule m;
    std::vector<std::vector<int>> atomAt(12, std::vector<int>(12, -1));
    for (int a = 0; a < 12; ++a)
        for (int b = 0; b < 12; ++b)
            if (near(a, b)) atomAt[a][b] = m.atom("~");
    for (int a = 0; a < 12; ++a)
        for (int b = 0; b < 12; ++b) {
            if (atomAt[a][b] < 0) continue;
            if (a < b) m.bond(atomAt[a][b], atomAt[b][a], 2);
            for (int c = b + 1; c < 12; ++c)
                if (atomAt[a][c] >= 0 && near(b, c)) m.bond(atomAt[a][b], atomAt[a][c]);
        }
    return m;
}

// Molecules of a first course: small chains, rings and functional groups.
inline std::vector<Molecule> FirstYear() {
    std::vector<Molecule> out = {Ethanol(), EthanolOfGroups(), Benzene(0), OrthoXylene(0), Pyridine(0),
                                 Picoline(0), Naphthalene(0), Butane(), Isobutane(), But1ene(),
                                 But2ene(), Isobutene(), Cyclohexane(), Hex1ene(), Alkane(5), Alkane(6)};
    Molecule acid; // acetic acid
    int c1 = acid.atom("~"), c2 = acid.atom("~"), o1 = acid.atom("O"), o2 = acid.atom("O"), h = acid.atom("H");
    acid.bond(c1, c2), acid.bond(c2, o1, 2), acid.bond(c2, o2), acid.bond(o2, h);
    out.push_back(acid);
    Molecule toluene = Benzene(1);
    toluene.bond(0, toluene.atom("~"));
    out.push_back(toluene);
    Molecule phenol = Benzene(0);
    int o = phenol.atom("O");
    phenol.bond(0, o);
    phenol.bond(o, phenol.atom("H"));
    out.push_back(phenol);
    Molecule amine = Alkane(3); // propylamine
    int n = amine.atom("N");
    amine.bond(2, n);
    amine.bond(n, amine.atom("H"));
    amine.bond(n, amine.atom("H"));
    out.push_back(amine);
    return out;
}

} // namespace vexlon::test::molecules
