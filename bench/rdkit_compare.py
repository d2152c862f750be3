#!/usr/bin/python3
"""Times RDKit on the molecules of structure_bench: one comparison is the
canonical SMILES of both molecules (atoms in another order each) compared.

Needs python3-rdkit (Debian); not part of ./test.
    /usr/bin/python3 bench/rdkit_compare.py   (the system Python holds Debian's rdkit)
"""
import itertools
import math
import random
import time
import timeit

from rdkit import Chem, RDLogger

RDLogger.DisableLog("rdApp.*")


def graph_mol(atoms, bonds):
    """A molecule of carbons (or the given elements) and bonds (a, b, order)."""
    m = Chem.RWMol()
    for element in atoms:
        m.AddAtom(Chem.Atom(element))
    kinds = {1: Chem.BondType.SINGLE, 2: Chem.BondType.DOUBLE, 3: Chem.BondType.TRIPLE}
    for a, b, order in bonds:
        m.AddBond(a, b, kinds[order])
    mol = m.GetMol()
    Chem.SanitizeMol(mol)
    return mol


def separate_rings(sizes):
    return Chem.MolFromSmiles(".".join("C1" + "C" * (n - 1) + "1" for n in sizes))


def acene(n):
    w = 2 * n + 1
    bonds = []
    for i in range(w - 1):
        bonds.append((i, i + 1, 2 if i % 2 == 0 else 1))
        bonds.append((w + i, w + i + 1, 2 if i % 2 == 0 else 1))
    for i in range(0, w, 2):
        bonds.append((i, w + i, 2 if i == w - 1 else 1))
    return graph_mol(["C"] * (2 * w), bonds)


def oligophenylene(n):
    return Chem.MolFromSmiles("".join("c1ccc(cc1)" if i + 1 < n else "c1ccccc1" for i in range(n)))


def fullerene():
    phi = (1 + math.sqrt(5)) / 2
    ico = []
    for s1, s2 in itertools.product((-1, 1), repeat=2):
        ico += [(0, s1, s2 * phi), (s1, s2 * phi, 0), (s2 * phi, 0, s1)]

    def near(a, b):
        return abs(sum((x - y) ** 2 for x, y in zip(ico[a], ico[b])) - 4) < 1e-6

    at = {}
    for a in range(12):
        for b in range(12):
            if near(a, b):
                at[a, b] = len(at)
    bonds = []
    for (a, b), i in at.items():
        if a < b:
            bonds.append((i, at[b, a], 2))
        for c in range(b + 1, 12):
            if (a, c) in at and near(b, c):
                bonds.append((i, at[a, c], 1))
    return graph_mol(["C"] * 60, bonds)


FIRST_YEAR = ["CCO", "CCO", "c1ccccc1", "Cc1ccccc1C", "c1ccncc1", "Cc1ccccn1", "c1ccc2ccccc2c1", "CCCC",
              "CC(C)C", "C=CCC", "CC=CC", "C=C(C)C", "C1CCCCC1", "C=CCCCC", "CCCCC", "CCCCCC", "CC(=O)O",
              "Cc1ccccc1", "Oc1ccccc1", "CCCN"]


def shuffled(mol, seed):
    order = list(range(mol.GetNumAtoms()))
    random.Random(seed).shuffle(order)
    return Chem.RenumberAtoms(mol, order)


def time_pairs(name, pairs, expected):
    """CPU microseconds per comparison, hydrogens explicit as the engine adds them."""
    prepared = [(shuffled(Chem.AddHs(a), 1), shuffled(Chem.AddHs(b), 2)) for a, b in pairs]

    def run():
        return [Chem.MolToSmiles(a) == Chem.MolToSmiles(b) for a, b in prepared]

    verdicts = run()
    if any(v != expected for v in verdicts):
        raise SystemExit(f"{name}: unexpected verdict {verdicts}")
    number = max(1, 2000 // (len(pairs) * max(1, prepared[0][0].GetNumAtoms() // 10)))
    seconds = min(timeit.repeat(run, number=number, repeat=3, timer=time.process_time)) / number / len(pairs)
    vertices = prepared[0][0].GetNumAtoms()
    print(f"{name:55s} {vertices:4d} vertices {seconds * 1e6:9.1f} us")


def main():
    for k in range(2, 9):
        a, b = separate_rings([6] + [3] * k), separate_rings([3] * (k + 2))
        time_pairs(f"cyclohexane + {k} cyclopropanes vs {k + 2} cyclopropanes", [(a, b)], False)
        time_pairs(f"{k + 2} cyclopropanes vs cyclohexane + {k} cyclopropanes", [(b, a)], False)
    time_pairs("cyclododecane + 4 cyclohexanes vs 6 cyclohexanes",
               [(separate_rings([12, 6, 6, 6, 6]), separate_rings([6] * 6))], False)
    c60 = fullerene()
    time_pairs("C60 (equal)", [(c60, shuffled(c60, 7))], True)
    for n in (10, 20, 30, 40):
        alkane = Chem.MolFromSmiles("C" * n)
        time_pairs(f"C{n}H{2 * n + 2} (equal)", [(alkane, alkane)], True)
    for n in range(2, 7):
        time_pairs(f"{n} rings, linearly fused (equal)", [(acene(n), acene(n))], True)
        time_pairs(f"{n} rings, para-linked (equal)", [(oligophenylene(n), oligophenylene(n))], True)
    first = [Chem.MolFromSmiles(s) for s in FIRST_YEAR]
    time_pairs("20 first-year molecules, each against itself", [(m, m) for m in first], True)


if __name__ == "__main__":
    main()
