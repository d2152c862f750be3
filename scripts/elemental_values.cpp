// Prints the thermal data and atomic radii of libelemental (the data of the
// Debian package libelemental0, from gElemental) for scripts/make_elements.py:
// one line per element, tab-separated: atomic number, atomic radius (pm),
// heat of vaporization and heat of fusion (kJ/mol), specific heat (J/(g K)).
// An undefined value is an empty field.
#include <libelemental/table.hh> // brings the properties in

#include <cstdio>

int main() {
    using namespace Elemental;
    initialize();
    const auto field = [](const Float& value) {
        if (value.has_value()) std::printf("\t%.10g", value.value);
        else std::printf("\t");
    };
    for (const Element* e : get_table()) {
        std::printf("%u", e->number);
        field(e->get_property(P_ATOMIC_RADIUS));
        field(e->get_property(P_VAPORIZATION_HEAT));
        field(e->get_property(P_FUSION_HEAT));
        field(e->get_property(P_SPECIFIC_HEAT));
        std::printf("\n");
    }
}
