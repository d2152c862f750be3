#!/usr/bin/python3
"""Writes data/elements.tsv, the element table built into VeXlon.

Run by hand after a change of sources (not by the build):
    apt-get install bodr python3-periodictable libelemental-dev g++ pkg-config
    /usr/bin/python3 scripts/make_elements.py > data/elements.tsv

Sources (see data/README.md): Blue Obelisk (bodr) for names, melting and
boiling points, ionization energies, Pauling electronegativities and electron
configurations; python3-periodictable for densities, covalent radii and
crystal structures; libelemental (read by scripts/elemental_values.cpp) for
atomic radii, heats of vaporization and fusion and specific heats; the IUPAC
standard atomic weights and CRC gas densities below for what those lack or
hold in an older edition.
"""
import os
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

import periodictable

BODR = "/usr/share/bodr/elements.xml"
CML = "{http://www.xml-cml.org/schema}"

# Standard atomic weights, IUPAC/CIAAW 2021 table with the 2024 revisions of
# Zr, Gd and Lu; conventional values where the table gives an interval.
# Elements without a standard atomic weight are absent (shown empty).
IUPAC_WEIGHTS = {
    1: "1.008", 2: "4.002602", 3: "6.94", 4: "9.0121831", 5: "10.81",
    6: "12.011", 7: "14.007", 8: "15.999", 9: "18.998403162", 10: "20.1797",
    11: "22.98976928", 12: "24.305", 13: "26.9815384", 14: "28.085",
    15: "30.973761998", 16: "32.06", 17: "35.45", 18: "39.95", 19: "39.0983",
    20: "40.078", 21: "44.955907", 22: "47.867", 23: "50.9415", 24: "51.9961",
    25: "54.938043", 26: "55.845", 27: "58.933194", 28: "58.6934",
    29: "63.546", 30: "65.38", 31: "69.723", 32: "72.630", 33: "74.921595",
    34: "78.971", 35: "79.904", 36: "83.798", 37: "85.4678", 38: "87.62",
    39: "88.905838", 40: "91.222", 41: "92.90637", 42: "95.95", 44: "101.07",
    45: "102.90549", 46: "106.42", 47: "107.8682", 48: "112.414",
    49: "114.818", 50: "118.710", 51: "121.760", 52: "127.60",
    53: "126.90447", 54: "131.293", 55: "132.90545196", 56: "137.327",
    57: "138.90547", 58: "140.116", 59: "140.90766", 60: "144.242",
    62: "150.36", 63: "151.964", 64: "157.249", 65: "158.925354",
    66: "162.500", 67: "164.930329", 68: "167.259", 69: "168.934219",
    70: "173.045", 71: "174.96669", 72: "178.486", 73: "180.94788",
    74: "183.84", 75: "186.207", 76: "190.23", 77: "192.217", 78: "195.084",
    79: "196.966570", 80: "200.592", 81: "204.38", 82: "207.2",
    83: "208.98040", 90: "232.0377", 91: "231.03588", 92: "238.02891",
}

# Densities of the gases at 0 °C and 101.325 kPa (CRC Handbook), g/mL;
# the periodictable package holds the liquid at its boiling point instead.
GAS_DENSITIES = {
    "H": "0.00008988", "He": "0.0001786", "N": "0.0012506", "O": "0.001429",
    "F": "0.001696", "Ne": "0.0009002", "Cl": "0.003214", "Ar": "0.001784",
    "Kr": "0.003749", "Xe": "0.005894", "Rn": "0.00973",
}

# Values where the Blue Obelisk file holds an outdated figure (CRC Handbook).
CRC_OVERRIDES = {
    ("Fe", "BOILINGPOINT"): "3134",
    ("Nb", "ELECTRONCONFIG"): "[Kr] 4d4 5s1",
    ("Tc", "ELECTRONCONFIG"): "[Kr] 4d5 5s2",
}

# libelemental gives the heats of the diatomic elements per mole of molecules
# (H2, N2, ...); the table holds every element per mole of atoms.
DIATOMIC = {"H", "N", "O", "F", "Cl", "Br", "I"}

# Graphite sublimes at ordinary pressure: it has no heat of fusion there.
NO_FUSION = {"C"}

NOBLE_CORES = {"[He]": 2, "[Ne]": 10, "[Ar]": 18, "[Kr]": 36, "[Xe]": 54, "[Rn]": 86}


def electron_count(config):
    count = 0
    for part in config.split():
        count += NOBLE_CORES[part] if part in NOBLE_CORES else int(part[2:])
    return count

# Names of the elements named after the Blue Obelisk release (IUPAC 2011, 2016).
NEW_NAMES = {
    110: "Darmstadtium", 111: "Roentgenium", 112: "Copernicium",
    113: "Nihonium", 114: "Flerovium", 115: "Moscovium", 116: "Livermorium",
    117: "Tennessine", 118: "Oganesson",
}

# Acid-base character of the element's usual oxide (the highest common
# oxidation state for the non-metals and the acid-forming metals).
OXIDES = {
    "strongly basic": "Li Na K Rb Cs Fr Mg Ca Sr Ba Ra La Tl",
    "mildly basic": "Y Ce Pr Nd Pm Sm Eu Gd Tb Dy Ho Er Tm Yb Lu Ac Th Ni Cu "
                    "Pd Ag Cd Pt Hg Bi",
    "amphoteric": "H Be Al Sc Ti V Fe Co Zn Ga Ge Zr Rh In Sn Sb Hf Au Pb Po "
                  "Pa U Np Pu Am",
    "neutral": "O",
    "mildly acidic": "B C Si P As Te Nb Ru Ta W Os",
    "strongly acidic": "N S Cl Se Br I Cr Mn Mo Tc Re",
}

# Lattice of the solid at ordinary pressure, named as in the crystal sentence.
LATTICES = {
    "hcp": "hexagonal", "fcc": "face centered cubic",
    "BCC": "body centered cubic", "SC": "cubic", "Cubic": "cubic",
    "Diamond": "cubic", "Tetragonal": "tetragonal",
    "Orthorhombic": "orthorhombic", "Rhombohedral": "rhombohedral",
    "Monoclinic": "monoclinic",
}
# Solids the package lists as molecules or atoms, or as a less stable form
# (graphite is the stable form of carbon); CRC Handbook.
LATTICE_OVERRIDES = {
    "H": "hexagonal", "He": "hexagonal", "C": "hexagonal", "N": "hexagonal",
    "O": "cubic", "F": "monoclinic", "Rn": "face centered cubic",
    "Fr": "body centered cubic", "Ra": "body centered cubic",
    "Pm": "hexagonal", "Am": "hexagonal", "Cm": "hexagonal",
    "Bk": "hexagonal", "Cf": "hexagonal",
}

COLUMNS = ["ELEMENT", "ATOMNUMBER", "DENSITY", "ATOMWEIGHT", "MELTINGPOINT",
           "BONDINGRADIUS", "BOILINGPOINT", "ATOMRADIUS", "HEATOFVAPOR",
           "IONIZATIONPOT", "HEATOFFUSION", "ELECTRONEG", "SPECIFICHEAT",
           "OXIDE", "CRYSTALS", "ELECTRONCONFIG", "TITLE"]


def bodr_records():
    records = {}
    for atom in ET.parse(BODR).getroot().iter(CML + "atom"):
        rec = {}
        for child in atom:
            ref = child.get("dictRef", "")
            value = child.get("value") if child.tag == CML + "label" else child.text
            rec.setdefault(ref.removeprefix("bo:"), (value or "").strip())
        number = int(rec.get("atomicNumber", "0"))
        if number > 0:
            records[number] = rec
    return records


def elemental_values():
    """Atomic number -> (radius pm, vaporization, fusion, specific heat) texts."""
    source = os.path.join(os.path.dirname(os.path.abspath(__file__)), "elemental_values.cpp")
    flags = subprocess.run(["pkg-config", "--cflags", "--libs", "libelemental"], check=True,
                           capture_output=True, text=True).stdout.split()
    with tempfile.TemporaryDirectory() as folder:
        program = os.path.join(folder, "elemental_values")
        subprocess.run(["g++", "-std=c++17", "-w", source, "-o", program, *flags], check=True)
        lines = subprocess.run([program], check=True, capture_output=True, text=True).stdout
    values = {}
    for line in lines.splitlines():
        number, *fields = line.split("\t")
        values[int(number)] = fields
    return values


def per_atom(symbol, text):
    if text == "" or symbol not in DIATOMIC:
        return text
    return f"{float(text) / 2:.10g}"


def number_text(value):
    if value is None or value == "":
        return ""
    text = f"{float(value):.10g}"
    return "" if float(text) == 0 else text


def configuration(text):
    parts = text.split()
    if parts and parts[0] in ("He", "Ne", "Ar", "Kr", "Xe", "Rn"):
        parts[0] = f"[{parts[0]}]"
    return " ".join(parts)


def main():
    bodr = bodr_records()
    elemental = elemental_values()
    oxide_of = {sym: kind for kind, syms in OXIDES.items() for sym in syms.split()}
    out = sys.stdout
    out.write("\t".join(COLUMNS) + "\n")
    for number in range(1, 119):
        el = periodictable.elements[number]
        rec = bodr[number]
        symbol = el.symbol
        density = GAS_DENSITIES.get(symbol, number_text(el.density))
        lattice = LATTICE_OVERRIDES.get(symbol)
        crystal = getattr(el, "crystal_structure", None)
        if lattice is None and crystal:
            lattice = LATTICES.get(crystal["symmetry"])
        radius, vaporization, fusion, specific_heat = elemental.get(number, ["", "", "", ""])
        row = {
            "ELEMENT": symbol,
            "ATOMNUMBER": str(number),
            "DENSITY": density,
            "ATOMWEIGHT": IUPAC_WEIGHTS.get(number, ""),
            "MELTINGPOINT": number_text(rec.get("meltingpoint")),
            "BONDINGRADIUS": number_text(el.covalent_radius),
            "BOILINGPOINT": number_text(rec.get("boilingpoint")),
            "ATOMRADIUS": number_text(float(radius) / 100) if radius else "",
            "HEATOFVAPOR": number_text(per_atom(symbol, vaporization)),
            "IONIZATIONPOT": number_text(rec.get("ionization")),
            "HEATOFFUSION": "" if symbol in NO_FUSION else number_text(per_atom(symbol, fusion)),
            "ELECTRONEG": number_text(rec.get("electronegativityPauling")),
            "SPECIFICHEAT": number_text(specific_heat),
            "OXIDE": f"The oxide is {oxide_of[symbol]}." if symbol in oxide_of else "",
            "CRYSTALS": f"Crystals are {lattice}." if lattice else "",
            "ELECTRONCONFIG": configuration(rec.get("electronicConfiguration", "")),
            "TITLE": NEW_NAMES.get(number, rec.get("name", "")),
        }
        for (sym, key), value in CRC_OVERRIDES.items():
            if sym == symbol:
                row[key] = value
        config = row["ELECTRONCONFIG"]
        if config and electron_count(config) != number:
            raise SystemExit(f"{symbol}: {config} does not hold {number} electrons")
        for key, value in row.items():
            if "\t" in value or "\n" in value:
                raise SystemExit(f"{symbol} {key}: tab or line break in {value!r}")
        out.write("\t".join(row[c] for c in COLUMNS) + "\n")


if __name__ == "__main__":
    main()
