#include "ui/window/sidebar_drop.hpp"

namespace velmo {

SidebarDrop& SidebarDrop::shared() {
    // Kept for the life of the process: drop targets of every window read the one key.
    static SidebarDrop* const instance = new SidebarDrop();
    return *instance;
}

std::string SidebarDrop::spaceTarget(std::string_view spaceID) {
    std::string key(spacePrefix);
    key += spaceID;
    return key;
}

std::string SidebarDrop::todoTarget(std::string_view placeIdentifier) {
    std::string key(todoPrefix);
    key += placeIdentifier;
    return key;
}

}  // namespace velmo
