#pragma once
// The eight ring templates that come with the program.
#include "grid/moving_object.h"

#include <optional>
#include <string>
#include <vector>

namespace vexlon::grid {

struct StoredPart {
    MovingList items; // head first, as a loaded part
    CellPos anchor;   // the start cell by which the part is placed
};

// "THREE", "FOUR", "FIVE", "SIX", "SEVEN", "EIGHT", "FIVEDBL", "SIXDBL".
const std::vector<std::string>& RingTemplateNames();
std::optional<StoredPart> RingTemplate(const std::string& name);

} // namespace vexlon::grid
