#pragma once
// One choice of a picker in a settings pane: the label shown and the value it stands for.
#include <string>

namespace qb {

template <class Value>
struct PickerOption {
    std::string label;
    Value value;
    bool operator==(const PickerOption&) const = default;
};

} // namespace qb
