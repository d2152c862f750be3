/*
 * Checks the built-in periodic table and constants that TElementsData serves, and the text helpers
 * that present them. Lookups go through the small Element helper, which throws for an unknown
 * symbol so a test fails with a message rather than a null dereference. The cases pin down which
 * properties are present, how numbers are shown, how a table is parsed from tab-separated text,
 * and which derived constants must agree with the exact SI values. Property values are optionals
 * throughout, and an empty optional, never a zero, marks an unknown figure.
 */
#include "reference/elements_data.h"

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>
#include <string>
#include <tuple>

using namespace vexlon::reference;

namespace {

const PeriodicTable& Table() { return TElementsData().cdsPeriodic(); }

// Looks up by exact symbol through BySymbol, so a caller must pass the stored spelling, such as
// "Fe" and not "fe".
const ElementRecord& Element(std::string_view symbol) {
    const auto* record = Table().BySymbol(symbol);
    if (!record) throw std::runtime_error("no element " + std::string(symbol));
    return *record;
}

}  // namespace

// Besides the count, the sets catch a duplicated number or symbol, and the first and last set
// entries prove the numbers run exactly from 1 to 118.
TEST(PeriodicTable, HoldsAll118ElementsOnceInSymbolOrder) {
    const auto& table = Table();
    ASSERT_EQ(table.Count(), 118);
    std::set<int> numbers;
    std::set<std::string> symbols;
    for (const auto& r : table.Records()) {
        numbers.insert(r.number);
        symbols.insert(r.symbol);
        EXPECT_FALSE(r.title.empty()) << r.symbol;
    }
    EXPECT_EQ(numbers.size(), 118u);
    EXPECT_EQ(*numbers.begin(), 1);
    EXPECT_EQ(*numbers.rbegin(), 118);
    EXPECT_EQ(symbols.size(), 118u);
    // Rows are ordered by symbol, not by atomic number, so "Ac" comes before "Ag"; the strict
    // comparison also rules out two rows with one symbol.
    for (int row = 1; row < table.Count(); ++row) EXPECT_LT(table.At(row - 1).symbol, table.At(row).symbol);
}

// Values are compared exactly, so each stored weight must carry the same digits as the case, for
// example 238.02891 for U.
TEST(PeriodicTable, CurrentStandardAtomicWeights) {
    struct Case {
        const char* symbol;
        double weight;
    } cases[] = {{"H", 1.008}, {"C", 12.011}, {"N", 14.007}, {"O", 15.999}, {"Cl", 35.45},
                 {"Fe", 55.845}, {"Zr", 91.222}, {"Pb", 207.2}, {"U", 238.02891}};
    for (const auto& c : cases) {
        const auto weight = Element(c.symbol).Value(ElementProperty::AtomWeight);
        ASSERT_TRUE(weight.has_value()) << c.symbol;
        EXPECT_DOUBLE_EQ(*weight, c.weight) << c.symbol;
    }
    // No standard atomic weight without stable isotopes or a characteristic
    // terrestrial composition: the value stays empty.
    for (const char* symbol : {"Tc", "Pm", "Po", "Np", "Og"})
        EXPECT_FALSE(Element(symbol).Value(ElementProperty::AtomWeight).has_value()) << symbol;
}

// Each case allows a tolerance fitted to the precision of the older figure, so 55.847 for Fe
// passes against a stored 55.845 within 0.003.
TEST(PeriodicTable, AgreesWithTheOlderHandbookRowsWithinTheirPrecision) {
    // The telling rows of the program's original table, against today's
    // measurements; fields where the old figures were outdated are left out.
    struct Case {
        // Cases name the element, the property, the older figure and how far the stored value may
        // differ from it.
        const char* symbol;
        ElementProperty property;
        double old;
        double tolerance;
    } cases[] = {
        {"H", ElementProperty::Density, 8.987e-05, 1e-7},   {"H", ElementProperty::AtomWeight, 1.0079, 0.001},
        {"H", ElementProperty::MeltingPoint, 14.025, 0.1},  {"H", ElementProperty::BoilingPoint, 20.268, 0.1},
        {"H", ElementProperty::IonizationPot, 13.598, 0.001}, {"H", ElementProperty::ElectroNeg, 2.2, 1e-9},
        {"H", ElementProperty::BondingRadius, 0.32, 0.02},  {"C", ElementProperty::AtomWeight, 12.011, 0.001},
        {"C", ElementProperty::IonizationPot, 11.26, 0.01}, {"C", ElementProperty::ElectroNeg, 2.55, 1e-9},
        {"O", ElementProperty::Density, 0.001429, 1e-6},    {"O", ElementProperty::AtomWeight, 15.9994, 0.001},
        {"O", ElementProperty::BoilingPoint, 90.18, 0.1},   {"O", ElementProperty::IonizationPot, 13.618, 0.001},
        {"O", ElementProperty::ElectroNeg, 3.44, 1e-9},     {"Fe", ElementProperty::AtomWeight, 55.847, 0.003},
        {"Fe", ElementProperty::MeltingPoint, 1809, 2},     {"Fe", ElementProperty::BoilingPoint, 3135, 2},
        {"Fe", ElementProperty::IonizationPot, 7.87, 0.05}, {"Fe", ElementProperty::ElectroNeg, 1.83, 1e-9},
        {"Fe", ElementProperty::Density, 7.86, 0.02},
        // Heats per mole of atoms (half the figure for H2 and O2).
        {"H", ElementProperty::HeatOfVapor, 0.44936, 0.005}, {"H", ElementProperty::HeatOfFusion, 0.05868, 0.001},
        {"H", ElementProperty::SpecificHeat, 14.304, 0.05},  {"C", ElementProperty::SpecificHeat, 0.71, 0.005},
        {"O", ElementProperty::HeatOfVapor, 3.4099, 0.005},  {"O", ElementProperty::HeatOfFusion, 0.22259, 0.001},
        {"O", ElementProperty::SpecificHeat, 0.92, 0.005},   {"Fe", ElementProperty::HeatOfVapor, 349.6, 10},
        {"Fe", ElementProperty::HeatOfFusion, 13.8, 0.05},   {"Fe", ElementProperty::SpecificHeat, 0.44, 0.01},
    };
    // Atomic radii are today's empirical radii (H 0.25 A), not the calculated
    // radii of the old table (H 0.79 A): a different quantity, so only their
    // order is compared.
    EXPECT_LT(*Element("O").Value(ElementProperty::AtomRadius), *Element("C").Value(ElementProperty::AtomRadius));
    // Only the order O < C < Fe is checked here, because the stored radius is a different quantity
    // from the older figure.
    EXPECT_LT(*Element("C").Value(ElementProperty::AtomRadius), *Element("Fe").Value(ElementProperty::AtomRadius));
    for (const auto& c : cases) {
        const auto value = Element(c.symbol).Value(c.property);
        // ASSERT_TRUE stops the test before the dereference below when a value is missing, and
        // PropertyField names the field in the failure message.
        ASSERT_TRUE(value.has_value()) << c.symbol << " " << PropertyField(c.property);
        EXPECT_NEAR(*value, c.old, c.tolerance) << c.symbol << " " << PropertyField(c.property);
    }
    // Text fields are compared whole, including the trailing full stop of each oxide and crystal
    // sentence.
    struct Texts {
        const char* symbol;
        int number;
        const char* oxide;
        const char* crystals;
        const char* title;
    } texts[] = {
        {"H", 1, "The oxide is amphoteric.", "Crystals are hexagonal.", "Hydrogen"},
        {"C", 6, "The oxide is mildly acidic.", "Crystals are hexagonal.", "Carbon"},
        {"O", 8, "The oxide is neutral.", "Crystals are cubic.", "Oxygen"},
        {"Fe", 26, "The oxide is amphoteric.", "Crystals are body centered cubic.", "Iron"},
    };
    for (const auto& t : texts) {
        const auto& e = Element(t.symbol);
        EXPECT_EQ(e.number, t.number);
        EXPECT_EQ(e.oxide, t.oxide);
        EXPECT_EQ(e.crystals, t.crystals);
        EXPECT_EQ(e.title, t.title);
    }
    // Carbon has no heat of fusion here, while its other heats are present.
    EXPECT_FALSE(Element("C").Value(ElementProperty::HeatOfFusion).has_value());
}

// Zero is a real number in some fields, so an unknown figure must be an empty optional; any stored
// zero would be shown as a measured value.
TEST(PeriodicTable, UnknownValuesStayEmptyNeverZero) {
    for (const auto& r : Table().Records())
        for (int i = 0; i < kElementPropertyCount; ++i)
            if (r.values[i]) {
                // ElementProperty(i) turns the loop index back into the enum only to name the
                // field in the message.
                EXPECT_NE(*r.values[i], 0.0) << r.symbol << " " << PropertyField(ElementProperty(i));
            }
    const auto& og = Element("Og");
    EXPECT_FALSE(og.Value(ElementProperty::Density).has_value());
    EXPECT_FALSE(og.Value(ElementProperty::MeltingPoint).has_value());
    // FormatReferenceNumber shows an empty optional as an empty string, so a missing density shows
    // up as a blank cell.
    EXPECT_EQ(FormatReferenceNumber(og.Value(ElementProperty::Density)), "");
}

// FindSymbol trims spaces and ignores case, while BySymbol matches exactly; ByName ignores case
// but needs the whole name, so "Iro" finds nothing.
TEST(PeriodicTable, LookupsBySymbolNumberAndName) {
    const auto& table = Table();
    EXPECT_EQ(table.FindSymbol(" V ")->title, "Vanadium");
    EXPECT_EQ(table.FindSymbol("fe")->symbol, "Fe");
    EXPECT_EQ(table.BySymbol("fe"), nullptr);
    EXPECT_EQ(table.ByNumber(26)->symbol, "Fe");
    EXPECT_EQ(table.ByNumber(118)->symbol, "Og");
    EXPECT_EQ(table.ByNumber(0), nullptr);
    EXPECT_EQ(table.ByNumber(119), nullptr);
    EXPECT_EQ(table.ByName("iron")->number, 26);
    EXPECT_EQ(table.ByName("Oganesson")->symbol, "Og");
    EXPECT_EQ(table.ByName("Iro"), nullptr);
    EXPECT_EQ(table.FindSymbol(""), nullptr);
    // RowOf gives the row index that At expects, and -1 for an unknown symbol.
    EXPECT_EQ(table.At(table.RowOf("H")).symbol, "H");
    EXPECT_EQ(table.RowOf("Xx"), -1);
}

// GroupOf maps a single symbol to its group text and display colour; each case fixes both, and the
// loop below requires a group for every element.
TEST(PeriodicTable, EveryElementHasOneGroup) {
    struct Case {
        const char* symbol;
        const char* group;
        int red, green, blue;
    } cases[] = {{"H", "Non-Metal", 68, 58, 239},          {"Og", "Noble Gase", 255, 0, 0},
                 {"Ts", "Halogen", 191, 0, 191},          {"Se", "Non-Metal", 68, 58, 239},
                 {"Te", "Metalloid", 0, 128, 0},          {"Po", "Metal", 0, 185, 0},
                 {"Fr", "Alkali", 255, 128, 0},           {"Ra", "Alkali Earth", 255, 255, 128},
                 {"La", "Transition Metal", 142, 249, 106}, {"Cn", "Transition Metal", 142, 249, 106},
                 {"Lu", "Actinide/Lanthanide", 85, 170, 255}, {"Lr", "Actinide/Lanthanide", 85, 170, 255}};
    for (const auto& c : cases) {
        const auto* group = GroupOf(c.symbol);
        ASSERT_NE(group, nullptr) << c.symbol;
        EXPECT_EQ(group->text, c.group) << c.symbol;
        EXPECT_EQ(std::tie(group->red, group->green, group->blue), std::tie(c.red, c.green, c.blue)) << c.symbol;
    }
    for (const auto& r : Table().Records()) EXPECT_NE(GroupOf(r.symbol), nullptr) << r.symbol;
    // A string holding two symbols, an empty string and an unknown symbol all give null.
    EXPECT_EQ(GroupOf("C N"), nullptr);
    EXPECT_EQ(GroupOf(""), nullptr);
    EXPECT_EQ(GroupOf("Xx"), nullptr);
    // The hint is title and group, then the atomic number, then the weight through
    // FormatReferenceNumber, so Tc, which has no weight, ends with an empty value after the colon.
    EXPECT_EQ(ElementHint(Element("Fe")), "Iron, Transition Metal\nAtomic Number:26\nAtomic Weight:55.845");
    EXPECT_EQ(ElementHint(Element("Tc")), "Technetium, Transition Metal\nAtomic Number:43\nAtomic Weight:");
}

// ElectroNeg has no unit, so its unit text is empty; PropertyUnitField gives the field name under
// which a unit is stored.
TEST(PeriodicTable, UnitsOfTheProperties) {
    EXPECT_EQ(PropertyUnit(ElementProperty::Density), "g/mL");
    EXPECT_EQ(PropertyUnit(ElementProperty::AtomWeight), "u");
    EXPECT_EQ(PropertyUnit(ElementProperty::BondingRadius), "Å");
    EXPECT_EQ(PropertyUnit(ElementProperty::IonizationPot), "V");
    EXPECT_EQ(PropertyUnit(ElementProperty::ElectroNeg), "");
    EXPECT_EQ(PropertyUnitField(ElementProperty::SpecificHeat), "SPECIFICHEAT_UNIT");
}

// The header lists every column that FromTsv needs; an empty cell becomes an empty optional, as
// the density of the one-row table shows.
TEST(PeriodicTable, RefusesMalformedText) {
    const std::string header =
        "ELEMENT\tATOMNUMBER\tDENSITY\tATOMWEIGHT\tMELTINGPOINT\tBONDINGRADIUS\tBOILINGPOINT\tATOMRADIUS\t"
        "HEATOFVAPOR\tIONIZATIONPOT\tHEATOFFUSION\tELECTRONEG\tSPECIFICHEAT\tOXIDE\tCRYSTALS\tELECTRONCONFIG\tTITLE\n";
    const std::string hydrogen = "H\t1\t\t1.008\t\t\t\t\t\t\t\t\t\t\t\t\tHydrogen\n";
    const auto one = PeriodicTable::FromTsv(header + hydrogen);
    ASSERT_EQ(one.Count(), 1);
    EXPECT_FALSE(one.At(0).Value(ElementProperty::Density).has_value());
    // A second row with the same symbol is refused, as are a non-numeric cell, a row with too few
    // cells and a header that lacks columns.
    EXPECT_THROW(PeriodicTable::FromTsv(header + hydrogen + hydrogen), std::runtime_error);
    EXPECT_THROW(PeriodicTable::FromTsv(header + "H\t1\tlight\t1.008\t\t\t\t\t\t\t\t\t\t\t\t\tHydrogen\n"),
                 std::runtime_error);
    EXPECT_THROW(PeriodicTable::FromTsv(header + "H\t1\t1.008\n"), std::runtime_error);
    EXPECT_THROW(PeriodicTable::FromTsv("ELEMENT\tTITLE\nH\tHydrogen\n"), std::runtime_error);
}

// The cases fix the display rule: round to six decimals, drop trailing zeros and the point, group
// the integer digits by three with spaces. So 999.9999999 rounds to 1000 and shows as "1 000",
// 8.987e-05 becomes 0.000090 and then "0.00009", and -1e-9 shows as "0" with no minus sign.
TEST(ReferenceFormat, ShowsNumbersAsThePagesDo) {
    struct Case {
        std::optional<double> value;
        const char* shown;
    } cases[] = {
        {std::nullopt, ""},   {4100.0, "4 100"},      {14.025, "14.025"},   {0.001429, "0.001429"},
        {8.987e-05, "0.00009"}, {1.0079, "1.0079"},   {2.2, "2.2"},         {12.0, "12"},
        {355.8, "355.8"},     {123456.25, "123 456.25"}, {1e-9, "0"},       {-1e-9, "0"},
        {-3.5, "-3.5"},       {-1234.5, "-1 234.5"},  {0.1234567, "0.123457"}, {999.9999999, "1 000"},
    };
    // The message prints -1 for the empty case, since an empty optional has no value to print.
    for (const auto& c : cases) EXPECT_EQ(FormatReferenceNumber(c.value), c.shown) << (c.value ? *c.value : -1);
}

// Rows are checked by position, so the order of the ten constants is part of the contract, with
// the three gas constant rows kept together.
TEST(Constants, TenRowsWithTodaysValues) {
    const auto& constants = TElementsData().cdsConst();
    ASSERT_EQ(constants.Count(), 10);
    const char* expected[][2] = {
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
    for (int row = 0; row < 10; ++row) {
        EXPECT_EQ(constants.At(row).name, expected[row][0]) << row;
        EXPECT_EQ(constants.At(row).value, expected[row][1]) << row;
    }
}

// The leading number of a shown value, digit groups joined: "96 485.332 12 C/mol" -> 96485.33212.
static double LeadingNumber(const std::string& shown) {
    // Spaces inside the number are skipped and reading stops at the first other character that is
    // neither a digit nor a point, so "22.413 969 55 L/mol" gives 22.41396955.
    std::string digits;
    for (char c : shown) {
        if (c == ' ') continue;
        if ((c < '0' || c > '9') && c != '.') break;
        digits += c;
    }
    // std::stod throws if the value does not begin with a digit.
    return std::stod(digits);
}

TEST(Constants, DerivedValuesFollowFromTheExactSiConstants) {
    // F = NA·e, R = NA·k and the molar volume RT/p are exact; the shown
    // digits must be those of the products, rounded to the last one shown.
    const auto& rows = ConstantsTable::BuiltIn().Records();
    // NA, e and k are the exact SI defining values, so each product below is the true value that
    // the shown digits must round from.
    const double na = 6.02214076e23, e = 1.602176634e-19, k = 1.380649e-23;
    const double r = na * k;
    // The tolerance is half a unit of the last shown digit: 96 485.332 12 has five decimals, so it
    // must lie within 5e-6 of NA·e.
    EXPECT_NEAR(LeadingNumber(rows[1].value), na * e, 5e-6);
    EXPECT_NEAR(LeadingNumber(rows[2].value), r, 5e-10);
    EXPECT_NEAR(LeadingNumber(rows[3].value), r, 5e-10);
    // R/101.325 gives R in L·atm/(mol·K), since one atmosphere is 101.325 kPa.
    EXPECT_NEAR(LeadingNumber(rows[4].value), r / 101.325, 5e-10);
    // At 273.15 K and 101.325 kPa, R·T/p is about 8.314462618·273.15/101.325, or 22.41396955
    // L/mol, checked to half of the eighth decimal.
    EXPECT_NEAR(LeadingNumber(rows[5].value), r * 273.15 / 101.325, 5e-9);
    EXPECT_EQ(LeadingNumber(rows[6].value), 299792458.0);
}
