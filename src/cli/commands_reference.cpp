// vexlon-cli elements, constants: the reference tables built into the program.
#include "cli/command.h"
#include "cli/json.h"
#include "reference/elements_data.h"

#include <algorithm>
#include <charconv>
#include <iostream>

namespace vexlon::cli {

using namespace vexlon::reference;

namespace {

// The property panels of the periodic table page, in their order.
struct PanelLine {
    // The label printed before the value.
    const char* label;
    // Which stored value the line shows.
    ElementProperty property;
};
// PrintElement prints these lines in this order, one per entry, even when the value is absent.
constexpr PanelLine kPanelLines[] = {
    {"Atomic Weight (u):", ElementProperty::AtomWeight},
    {"Bonding Radius (A):", ElementProperty::BondingRadius},
    {"Atomic Radius (A):", ElementProperty::AtomRadius},
    {"Ionization Potential (V):", ElementProperty::IonizationPot},
    {"ElectroNegativity:", ElementProperty::ElectroNeg},
    {"Density (g/mL):", ElementProperty::Density},
    {"Melting Point (K):", ElementProperty::MeltingPoint},
    {"Boiling Point (K):", ElementProperty::BoilingPoint},
    {"Heat of Vaporiz. (kJ/mol):", ElementProperty::HeatOfVapor},
    {"Heat of Fusion (kJ/mol):", ElementProperty::HeatOfFusion},
    {"Specific Heat (J/gK):", ElementProperty::SpecificHeat},
};

// Shortest text that reads back as the same double.
std::string JsonNumber(double value) {
    // 32 characters hold the shortest round-trip form of any double, so to_chars does not fail for
    // lack of room.
    char buffer[32];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    return std::string(buffer, end);
}

// Writes one element as a JSON object: the symbol and number, then one key per property (null when
// the value is absent), then the three text fields (null when empty), then every property's unit
// field, and last the title.
void WriteElementJson(JsonWriter& j, const ElementRecord& e) {
    j.beginObject().field("ELEMENT", e.symbol).field("ATOMNUMBER", e.number);
    // Properties are visited by index 0..kElementPropertyCount-1, the same index used into
    // e.values.
    for (int i = 0; i < kElementPropertyCount; ++i) {
        j.key(std::string(PropertyField(ElementProperty(i))));
        if (e.values[i])
            j.number(JsonNumber(*e.values[i]));
        else
            j.null();
    }
    // An empty string is written as JSON null rather than "".
    const auto text = [&](const char* name, const std::string& value) {
        j.key(name);
        if (value.empty())
            j.null();
        else
            j.value(value);
    };
    text("OXIDE", e.oxide);
    text("CRYSTALS", e.crystals);
    text("ELECTRONCONFIG", e.electronConfig);
    // Unit fields follow all the values, one per property, each carrying the property's unit text.
    for (int i = 0; i < kElementPropertyCount; ++i)
        j.field(PropertyUnitField(ElementProperty(i)), std::string(PropertyUnit(ElementProperty(i))));
    j.field("TITLE", e.title).endObject();
}

// Prints the panel view: symbol, title and optional group, atomic number, then a labelled line per
// property; the three trailing text lines appear only when they are non-empty.
void PrintElement(const ElementRecord& e) {
    const auto* group = GroupOf(e.symbol);
    std::cout << e.symbol << "  " << e.title;
    if (group) std::cout << "  ( " << group->text << " )";
    std::cout << "\nAtomic Number: " << e.number << "\n";
    for (const auto& line : kPanelLines) {
        std::cout << line.label;
        const auto shown = FormatReferenceNumber(e.Value(line.property));
        // When FormatReferenceNumber yields empty text, the label stands alone on its line.
        if (!shown.empty()) std::cout << " " << shown;
        std::cout << "\n";
    }
    if (!e.oxide.empty()) std::cout << e.oxide << "\n";
    if (!e.crystals.empty()) std::cout << e.crystals << "\n";
    if (!e.electronConfig.empty()) std::cout << "Electron configuration: " << e.electronConfig << "\n";
}

// One element by symbol, or every element ordered by atomic number. JSON is always an array, a
// single choice gets the panel view, and several get one tab-separated line each with the atomic
// weight.
int cmdElements(const Args& a) {
    const auto& table = PeriodicTable::BuiltIn();
    std::vector<const ElementRecord*> chosen;
    if (!a.positional.empty()) {
        const auto* e = table.FindSymbol(a.positional[0]);
        // An unknown symbol is a usage error rather than an empty result.
        if (!e) throw UsageError("no element with the symbol " + a.positional[0]);
        chosen.push_back(e);
    } else {
        for (const auto& e : table.Records()) chosen.push_back(&e);
        // The listing order comes from this sort by atomic number, not from the order Records
        // returns.
        std::sort(chosen.begin(), chosen.end(), [](auto* x, auto* y) { return x->number < y->number; });
    }
    if (a.has("--json")) {
        JsonWriter j;
        j.beginArray();
        for (const auto* e : chosen) WriteElementJson(j, *e);
        j.endArray();
        std::cout << j.str() << "\n";
    } else if (chosen.size() == 1) {
        PrintElement(*chosen.front());
    } else {
        for (const auto* e : chosen)
            std::cout << e->number << "\t" << e->symbol << "\t" << e->title << "\t"
                      << FormatReferenceNumber(e->Value(ElementProperty::AtomWeight)) << "\n";
    }
    return kExitOk;
}

// Prints every built-in constant as a NAME/VALUE JSON object, or as a name-tab-value line.
int cmdConstants(const Args& a) {
    const auto& rows = ConstantsTable::BuiltIn().Records();
    if (a.has("--json")) {
        JsonWriter j;
        j.beginArray();
        for (const auto& r : rows) j.beginObject().field("NAME", r.name).field("VALUE", r.value).endObject();
        j.endArray();
        std::cout << j.str() << "\n";
        return kExitOk;
    }
    for (const auto& r : rows) std::cout << r.name << "\t" << r.value << "\n";
    return kExitOk;
}

} // namespace

std::vector<Command> ReferenceCommands() {
    return {
        {"elements", "elements [SYMBOL] [--json]",
         "the built-in periodic table: every element, or one element's properties", {"--json"}, {}, cmdElements},
        {"constants", "constants [--json]", "the built-in physical constants", {"--json"}, {}, cmdConstants},
    };
}

} // namespace vexlon::cli
