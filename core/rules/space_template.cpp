#include "core/rules/space_template.hpp"

namespace velmo {

std::string_view title(SpaceTemplate spaceTemplate) noexcept {
    switch (spaceTemplate) {
        case SpaceTemplate::myTeam:
            return "My team";
        case SpaceTemplate::vips:
            return "VIPs";
        case SpaceTemplate::fromTools:
            return "From tools";
    }
    return {};
}

}  // namespace velmo
