/*
 * Loads the periodic table from embedded tab-separated text and answers lookups on it: by symbol,
 * number, name or sorted row. It also formats reference numbers, puts elements into display groups
 * and holds a fixed list of physical constants. FromTsv reads the first non-empty line as the
 * header and requires every named column. It turns each later line into a record and stops with
 * std::runtime_error at the first bad line. The records are then sorted by symbol. BuiltIn parses
 * the embedded text once, on first use, and every later lookup scans that shared table.
 */
#include "reference/elements_data.h"

#include <algorithm>
#include <charconv>
#include <stdexcept>
#include <unordered_map>

namespace vexlon::reference {

// The text of data/elements.tsv, embedded by the build.
extern const std::string_view kBuiltInElementsTsv;

namespace {

// A property's column name in the text, and the unit shown with it; it is empty for a unitless
// value.
struct PropertyInfo {
    std::string_view field;
    std::string_view unit;
};

// Indexed by the ElementProperty value, so the order here must follow that enum. The field names
// must also match the header columns of the text.
constexpr std::array<PropertyInfo, kElementPropertyCount> kProperties{{
    {"DENSITY", "g/mL"},
    {"ATOMWEIGHT", "u"},
    {"MELTINGPOINT", "K"},
    {"BONDINGRADIUS", "Å"},
    {"BOILINGPOINT", "K"},
    {"ATOMRADIUS", "Å"},
    {"HEATOFVAPOR", "kJ/mol"},
    {"IONIZATIONPOT", "V"},
    {"HEATOFFUSION", "kJ/mol"},
    {"ELECTRONEG", ""},
    {"SPECIFICHEAT", "J/(g·K)"},
}};

// Only ASCII letters are lowered; other bytes, such as those in "Å", compare unchanged.
char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return LowerAscii(x) == LowerAscii(y); });
}

// Only blanks and tabs are trimmed. A string made only of them gives an empty view.
std::string_view TrimBlanks(std::string_view s) {
    const auto first = s.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    const auto last = s.find_last_not_of(" \t");
    return s.substr(first, last - first + 1);
}

// n tabs give n+1 cells, and empty cells are kept: "a\t\tb" gives "a", "", "b". An empty line
// gives one empty cell.
std::vector<std::string_view> SplitTabs(std::string_view line) {
    std::vector<std::string_view> cells;
    size_t start = 0;
    for (;;) {
        const auto tab = line.find('\t', start);
        cells.push_back(line.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start));
        if (tab == std::string_view::npos) return cells;
        start = tab + 1;
    }
}

// The message names the line, counted from 1 and including blank lines, so it matches the line in
// the file.
[[noreturn]] void Malformed(int lineNumber, const std::string& what) {
    throw std::runtime_error("elements table, line " + std::to_string(lineNumber) + ": " + what);
}

std::optional<double> ParseNumber(std::string_view cell, int lineNumber) {
    // An empty cell means no value. Any other cell must be a number in full: "1.5x" or " 1.5"
    // throws, because from_chars accepts no trailing text or leading blanks.
    if (cell.empty()) return std::nullopt;
    double value = 0;
    const auto [end, error] = std::from_chars(cell.data(), cell.data() + cell.size(), value);
    if (error != std::errc() || end != cell.data() + cell.size())
        Malformed(lineNumber, "not a number: " + std::string(cell));
    return value;
}

}  // namespace

std::string_view PropertyField(ElementProperty p) { return kProperties[static_cast<int>(p)].field; }
std::string_view PropertyUnit(ElementProperty p) { return kProperties[static_cast<int>(p)].unit; }
// Example: the density property gives "DENSITY_UNIT".
std::string PropertyUnitField(ElementProperty p) { return std::string(PropertyField(p)) + "_UNIT"; }

// Example: 1234.5 becomes "1234.500000", then "1234.5", then "1 234.5". A value of 12 becomes
// "12.000000", then "12.", then "12". An empty optional gives empty text.
std::string FormatReferenceNumber(std::optional<double> value) {
    if (!value) return {};
    char buffer[64];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, *value, std::chars_format::fixed, 6);
    if (error != std::errc()) return {};
    std::string text(buffer, end);
    // "### ##0.######": optional decimals, so trailing zeros go.
    text.erase(text.find_last_not_of('0') + 1);
    if (text.back() == '.') text.pop_back();
    const bool negative = text.front() == '-';
    if (negative) text.erase(0, 1);
    if (text == "0") return text;  // no "-0" for a tiny negative value
    const auto integerDigits = std::min(text.find('.'), text.size());
    // Only one blank is inserted, three digits before the point or the end.
    if (integerDigits > 3) text.insert(integerDigits - 3, " ");
    return negative ? "-" + text : text;
}

const ElementGroup* GroupOf(std::string_view symbol) {
    struct Member {
        ElementGroup group;
        std::string_view symbols;  // blank-separated, with blanks at both ends
    };
    // Hydrogen is a non-metal, not a noble gas: the page must not teach
    // otherwise. The elements named since (113-118) join the groups below them.
    static const Member kMembers[] = {
        {{"Noble Gase", 255, 0, 0}, " He Ne Ar Kr Xe Rn Og "},
        {{"Halogen", 191, 0, 191}, " F Cl Br I At Ts "},
        {{"Non-Metal", 68, 58, 239}, " H C N O P S Se "},
        {{"Metalloid", 0, 128, 0}, " B Si Ge As Sb Te "},
        {{"Metal", 0, 185, 0}, " Al Ga In Sn Tl Pb Bi Po Nh Fl Mc Lv "},
        {{"Alkali", 255, 128, 0}, " Li Na K Rb Cs Fr "},
        {{"Alkali Earth", 255, 255, 128}, " Be Mg Ca Sr Ba Ra "},
        {{"Transition Metal", 142, 249, 106},
         " Sc Ti V Cr Mn Fe Co Ni Cu Zn Y Zr Nb Mo Tc Ru Rh Pd Ag Cd La Hf Ta W Re Os Ir Pt Au Hg Ac"
         " Rf Db Sg Bh Hs Mt Ds Rg Cn "},
        {{"Actinide/Lanthanide", 85, 170, 255},
         " Ce Pr Nd Pm Sm Eu Gd Tb Dy Ho Er Tm Yb Lu Th Pa U Np Pu Am Cm Bk Cf Es Fm Md No Lr "},
    };
    // A symbol with a blank is refused, since " He Ne " would otherwise match across two members.
    if (symbol.empty() || symbol.find(' ') != std::string_view::npos) return nullptr;
    // The blanks on both sides make " C " match only carbon, never the C inside " Cl " or " Ca ".
    // The match is case-sensitive.
    const std::string padded = " " + std::string(symbol) + " ";
    for (const auto& m : kMembers)
        if (m.symbols.find(padded) != std::string_view::npos) return &m.group;
    return nullptr;
}

std::string ElementHint(const ElementRecord& element) {
    const auto* group = GroupOf(element.symbol);
    // An element in no group still gets the comma after its title, followed by nothing. A missing
    // atomic weight leaves that line empty after the colon.
    std::string hint = element.title + ", " + std::string(group ? group->text : std::string_view());
    hint += "\nAtomic Number:" + std::to_string(element.number);
    hint += "\nAtomic Weight:" + FormatReferenceNumber(element.Value(ElementProperty::AtomWeight));
    return hint;
}

PeriodicTable PeriodicTable::FromTsv(std::string_view text) {
    PeriodicTable table;
    std::unordered_map<std::string_view, size_t> column;
    int lineNumber = 0;
    size_t start = 0;
    while (start < text.size()) {
        auto end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        ++lineNumber;
        // Lines ending in CR LF are read the same as lines ending in LF.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty()) continue;
        const auto cells = SplitTabs(line);
        // The first non-empty line is the header. Each name maps to its cell position, and later
        // lines are read by name, so column order is free.
        if (column.empty()) {
            for (size_t i = 0; i < cells.size(); ++i) column.emplace(cells[i], i);
            for (std::string_view name : {"ELEMENT", "ATOMNUMBER", "OXIDE", "CRYSTALS", "ELECTRONCONFIG", "TITLE"})
                if (!column.contains(name)) Malformed(lineNumber, "no column " + std::string(name));
            for (const auto& p : kProperties)
                if (!column.contains(p.field)) Malformed(lineNumber, "no column " + std::string(p.field));
            continue;
        }
        // Every data line must have exactly as many cells as the column map holds.
        if (cells.size() != column.size())
            Malformed(lineNumber, std::to_string(cells.size()) + " cells for " + std::to_string(column.size()) + " columns");
        const auto cell = [&](std::string_view name) { return cells[column.at(name)]; };
        ElementRecord record;
        record.symbol = std::string(cell("ELEMENT"));
        const auto number = ParseNumber(cell("ATOMNUMBER"), lineNumber);
        // The atomic number must be a whole number of at least 1: "6" passes, while "6.5", "0" or
        // an empty cell throws.
        if (record.symbol.empty() || !number || *number < 1 || *number != static_cast<int>(*number))
            Malformed(lineNumber, "no symbol or atomic number");
        record.number = static_cast<int>(*number);
        for (int i = 0; i < kElementPropertyCount; ++i) record.values[i] = ParseNumber(cell(kProperties[i].field), lineNumber);
        record.oxide = std::string(cell("OXIDE"));
        record.crystals = std::string(cell("CRYSTALS"));
        record.electronConfig = std::string(cell("ELECTRONCONFIG"));
        record.title = std::string(cell("TITLE"));
        // Checked against the records read so far, so the second line with a repeated symbol or
        // number is the one named.
        if (table.BySymbol(record.symbol) || table.ByNumber(record.number))
            Malformed(lineNumber, "element " + record.symbol + " twice");
        table.records_.push_back(std::move(record));
    }
    // The table's index orders the records by symbol.
    std::sort(table.records_.begin(), table.records_.end(),
              [](const ElementRecord& a, const ElementRecord& b) { return a.symbol < b.symbol; });
    return table;
}

const PeriodicTable& PeriodicTable::BuiltIn() {
    // Parsed once on the first call; later calls return the same table.
    static const PeriodicTable table = FromTsv(kBuiltInElementsTsv);
    return table;
}

const ElementRecord* PeriodicTable::FirstWhere(const std::function<bool(const ElementRecord&)>& match) const {
    // A linear scan returning the first match, or null.
    const auto it = std::find_if(records_.begin(), records_.end(), match);
    return it == records_.end() ? nullptr : &*it;
}

const ElementRecord* PeriodicTable::BySymbol(std::string_view symbol) const {
    // An exact, case-sensitive match. FindSymbol is the lenient form: "  fe " finds Fe.
    return FirstWhere([&](const ElementRecord& r) { return r.symbol == symbol; });
}

const ElementRecord* PeriodicTable::FindSymbol(std::string_view caption) const {
    const auto symbol = TrimBlanks(caption);
    return FirstWhere([&](const ElementRecord& r) { return EqualNoCase(r.symbol, symbol); });
}

const ElementRecord* PeriodicTable::ByNumber(int number) const {
    return FirstWhere([&](const ElementRecord& r) { return r.number == number; });
}

const ElementRecord* PeriodicTable::ByName(std::string_view name) const {
    const auto trimmed = TrimBlanks(name);
    // The name is trimmed and compared without case against each record's title.
    return FirstWhere([&](const ElementRecord& r) { return EqualNoCase(r.title, trimmed); });
}

int PeriodicTable::RowOf(std::string_view symbol) const {
    const auto* record = BySymbol(symbol);
    // The position in the symbol-sorted records, or -1 for an unknown symbol.
    return record ? static_cast<int>(record - records_.data()) : -1;
}

const ConstantsTable& ConstantsTable::BuiltIn() {
    // CODATA 2022; the SI defines NA, c, e and k exactly, so F, R and the
    // molar volume are exact too (shown to ten digits).
    static const ConstantsTable table = [] {
        ConstantsTable t;
        // A fixed list in display order. The gas constant appears three times, once for each unit.
        t.records_ = {
            {"Avogadro Constant (NA)", "6.022 140 76 × 10²³ mol⁻¹"},
            {"Faraday Constant", "96 485.332 12 C/mol"},
            {"Molar Gas Constant (R)", "8.314 462 618 J/(mol·K)"},
            {"Molar Gas Constant (R)", "8.314 462 618 m³·Pa/(mol·K)"},
            {"Molar Gas Constant (R)", "0.082 057 366 L·atm/(mol·K)"},
            {"Molar Volume of Gas at STP", "22.413 969 55 L/mol (0 °C, 101.325 kPa)"},
            {"Speed of Light Vacuo (c)", "299 792 458 m/s"},
            {"Mass of an Electron", "9.109 383 7139(28) × 10⁻³¹ kg"},
            {"Mass of a Neutron", "1.674 927 500 56(85) × 10⁻²⁷ kg"},
            {"Mass of a Proton", "1.672 621 925 95(52) × 10⁻²⁷ kg"},
        };
        return t;
    }();
    return table;
}

// Both pointers refer to the shared built-in tables, so every TElementsData sees the same data.
TElementsData::TElementsData() : periodic_(&PeriodicTable::BuiltIn()), constants_(&ConstantsTable::BuiltIn()) {}

}  // namespace vexlon::reference
