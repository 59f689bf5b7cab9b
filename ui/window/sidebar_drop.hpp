#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "ui/observation/observable.hpp"

namespace velmo {

// Which sidebar drop target shows its highlight while no drag is under way: the debug driver sets
// it so a highlighted target can be seen and checked without dragging anything. One instance for
// the process, made on first use; main thread only.
class SidebarDrop {
public:
    static constexpr std::string_view spacePrefix = "space:";
    static constexpr std::string_view todoPrefix = "todo:";

    [[nodiscard]] static SidebarDrop& shared();

    // "space:" and the space's id; "todo:" and the to-do place's identifier.
    [[nodiscard]] static std::string spaceTarget(std::string_view spaceID);
    [[nodiscard]] static std::string todoTarget(std::string_view placeIdentifier);

    // The key of the highlighted target; none highlights nothing. Writing the value it holds
    // tells nobody.
    Observable<std::optional<std::string>> shownTarget;

    // Whether a drop target with that key shows its highlight now.
    [[nodiscard]] bool shows(std::string_view target) const { return shownTarget.get() == target; }
};

}  // namespace velmo
