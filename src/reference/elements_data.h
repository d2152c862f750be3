#pragma once
// The reference data built into the program: the periodic table and the
// physical constants. Plain tables without Qt, so that the command line and
// the tests read them as the window's models do.
#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vexlon::reference {

// The numeric properties of an element, in the order of the table's columns.
enum class ElementProperty {
    Density,
    AtomWeight,
    MeltingPoint,
    BondingRadius,
    BoilingPoint,
    AtomRadius,
    HeatOfVapor,
    IonizationPot,
    HeatOfFusion,
    ElectroNeg,
    SpecificHeat,
};
inline constexpr int kElementPropertyCount = 11;

struct ElementRecord {
    std::string symbol;  // ELEMENT
    int number = 0;      // ATOMNUMBER
    // An unknown value is empty, never zero.
    std::array<std::optional<double>, kElementPropertyCount> values;
    std::string oxide;           // "The oxide is amphoteric."
    std::string crystals;        // "Crystals are hexagonal."
    std::string electronConfig;  // "[Ar] 3d6 4s2"
    std::string title;           // "Iron"

    std::optional<double> Value(ElementProperty p) const { return values[static_cast<int>(p)]; }
};

// The field name ("DENSITY") and the unit ("g/mL") of a numeric property.
std::string_view PropertyField(ElementProperty p);
std::string_view PropertyUnit(ElementProperty p);
// The unit field name of a property, "DENSITY_UNIT".
std::string PropertyUnitField(ElementProperty p);

// A number as the reference pages show it: at most six decimals, trailing
// zeros dropped, the thousands before the last three integer digits set
// apart by a blank ("4 100", "14.025", "0.001429"); an empty value shows
// nothing.
std::string FormatReferenceNumber(std::optional<double> value);

// The group an element's button places it in, with the button's colour.
struct ElementGroup {
    std::string_view text;  // "Transition Metal"
    int red = 0, green = 0, blue = 0;
};
// Null for a symbol in no group.
const ElementGroup* GroupOf(std::string_view symbol);

// The hint of an element's button: "Iron, Transition Metal", then
// "Atomic Number:26" and "Atomic Weight:55.845" on their own lines.
std::string ElementHint(const ElementRecord& element);

// cdsPeriodic: one record per element, ordered by symbol (the table's index).
class PeriodicTable {
public:
    // The built-in table.
    static const PeriodicTable& BuiltIn();
    // A table from the tab-separated text of data/elements.tsv; throws
    // std::runtime_error naming the line of a malformed record.
    static PeriodicTable FromTsv(std::string_view text);

    const std::vector<ElementRecord>& Records() const { return records_; }
    int Count() const { return static_cast<int>(records_.size()); }
    const ElementRecord& At(int row) const { return records_.at(row); }

    // Exact symbol ("Fe"); null when there is none.
    const ElementRecord* BySymbol(std::string_view symbol) const;
    // Symbol without regard to case and surrounding blanks (" v " finds V),
    // as an element button's caption is looked up.
    const ElementRecord* FindSymbol(std::string_view caption) const;
    const ElementRecord* ByNumber(int number) const;
    // Name without regard to case ("iron").
    const ElementRecord* ByName(std::string_view name) const;
    // The row of a record in index order, -1 when absent.
    int RowOf(std::string_view symbol) const;

private:
    const ElementRecord* FirstWhere(const std::function<bool(const ElementRecord&)>& match) const;
    std::vector<ElementRecord> records_;
};

// cdsConst: NAME and VALUE, in stored order.
struct ConstantRecord {
    std::string name;
    std::string value;
};

class ConstantsTable {
public:
    static const ConstantsTable& BuiltIn();
    const std::vector<ConstantRecord>& Records() const { return records_; }
    int Count() const { return static_cast<int>(records_.size()); }
    const ConstantRecord& At(int row) const { return records_.at(row); }

private:
    std::vector<ConstantRecord> records_;
};

// The data module: both tables, opened at start.
class TElementsData {
public:
    TElementsData();
    const PeriodicTable& cdsPeriodic() const { return *periodic_; }
    const ConstantsTable& cdsConst() const { return *constants_; }

private:
    const PeriodicTable* periodic_;
    const ConstantsTable* constants_;
};

}  // namespace vexlon::reference
