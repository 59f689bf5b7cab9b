/*
 * Turns a planned space into the line that describes it and into and out of its stored JSON. The
 * source variant drives both: std::visit picks text or payload by the alternative's type, while
 * the JSON key comes from the alternative's index. Writing looks that index up in kSourceCases and
 * reading switches on it, so the variant, the table and the switch in readSource must keep one
 * order. The icon is held as text and resolved when asked for.
 */
#include "ui/onboarding/planned_space.hpp"

#include <array>
#include <type_traits>
#include <utility>
#include <variant>

#include <nlohmann/json.hpp>

#include "core/store/json_fields.hpp"
#include "platform/enums/raw_text_json.hpp"
#include "ui/onboarding/detail/case_texts.hpp"

namespace velmo {
namespace {

// Ends "Mail from people and senders around ..." and "The addresses you use for ...".
constexpr std::string_view kPurposePhrases[] = {"work", "clients", "your company", "your own life", "your studies",
                                                "side projects"};
constexpr std::string_view kCategoryDetails[] = {
    "Newsletters and offers you subscribed to", "Receipts, invoices and statements", "Notifications from the tools you use",
    "Mail from your clients",                   "Mail from the people you work with", "Invitations and the replies to them",
    "Tickets, bookings and itineraries",
};
// Rows follow SpaceIdea: family, finance, shopping, school. A new idea needs its row at the same
// place.
constexpr std::string_view kIdeaDetails[] = {"Mail from the people closest to you", "Banks, insurance and taxes",
                                             "Orders, deliveries and returns", "Courses, classes and the people in them"};

// In the order of the source's alternatives.
constexpr std::array<std::string_view, 5> kSourceCases = {"purpose", "category", "custom", "idea", "label"};

// Custom matches no branch and keeps the empty object made here, so it is written as
// {"custom":{}}; a default-constructed json would have given null instead.
nlohmann::json sourcePayload(const PlannedSpace::Source& source) {
    auto payload = nlohmann::json::object();
    std::visit(
        [&](const auto& value) {
            using Case = std::decay_t<decltype(value)>;
            // The branches must be `if constexpr`: the lambda is instantiated once per
            // alternative, and a plain `if` would not compile where, say, Label has no byAccount.
            if constexpr (std::is_same_v<Case, PlannedSpace::Purpose>) {
                payload["_0"] = std::string(rawValue(value.purpose));
                payload["byAccount"] = value.byAccount;
            } else if constexpr (std::is_same_v<Case, PlannedSpace::Category>) {
                payload["_0"] = std::string(rawValue(value.category));
            } else if constexpr (std::is_same_v<Case, PlannedSpace::Idea>) {
                payload["_0"] = std::string(rawValue(value.idea));
            } else if constexpr (std::is_same_v<Case, PlannedSpace::Label>) {
                payload["_0"] = value.name;
            }
        },
        source);
    return payload;
}

// Reads {"idea":{"_0":"shopping"}} as index 3 with the inner object as payload, which gives
// Idea{shopping}.
PlannedSpace::Source readSource(const nlohmann::json& json) {
    const auto found = JSONFields::caseMember(json, kSourceCases);
    // Checked before the switch, so Custom needs an object too although it reads nothing from it:
    // {"custom":[]} fails.
    const nlohmann::json& payload = JSONFields::object(*found.value);
    switch (found.index) {
        case 0:
            // Both members are required. A purpose stored without byAccount throws rather than
            // falling back to false.
            return PlannedSpace::Purpose{.purpose = readRawText<MailPurpose>(JSONFields::member(payload, "_0"), "mail purpose"),
                                         .byAccount = JSONFields::boolean(JSONFields::member(payload, "byAccount"))};
        case 1:
            return PlannedSpace::Category{
                .category = readRawText<OnboardingMailCategory>(JSONFields::member(payload, "_0"), "mail category")};
        case 2: return PlannedSpace::Custom{};
        case 3: return PlannedSpace::Idea{.idea = readRawText<SpaceIdea>(JSONFields::member(payload, "_0"), "space idea")};
        // Takes index 4, the label. A sixth case name without a branch of its own would also end
        // here and be read as a label.
        default: return PlannedSpace::Label{.name = JSONFields::string(JSONFields::member(payload, "_0"))};
    }
}

}  // namespace

PlannedSpace PlannedSpace::make(std::string id, std::string name, Icon icon, Source source) {
    return PlannedSpace{.id = std::move(id), .name = std::move(name), .iconName = std::string(rawValue(icon)), .source = std::move(source)};
}

// iconName itself stays as it is, so an unknown name shows as the label icon yet is written back
// unchanged.
Icon PlannedSpace::icon() const noexcept { return fromRaw<Icon>(iconName).value_or(Icon::label); }

void PlannedSpace::setIcon(Icon icon) { iconName = std::string(rawValue(icon)); }

std::string PlannedSpace::detail() const {
    return std::visit(
        [](const auto& value) -> std::string {
            using Case = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<Case, Purpose>) {
                const std::string_view phrase = detail::caseText(kPurposePhrases, value.purpose);
                // The phrase becomes a std::string first because a string literal and a
                // string_view cannot be joined with +. With byAccount set, work gives "The
                // addresses you use for work".
                return (value.byAccount ? "The addresses you use for " : "Mail from people and senders around ") +
                       std::string(phrase);
            } else if constexpr (std::is_same_v<Case, Category>) {
                return std::string(detail::caseText(kCategoryDetails, value.category));
            } else if constexpr (std::is_same_v<Case, Idea>) {
                return std::string(detail::caseText(kIdeaDetails, value.idea));
            } else if constexpr (std::is_same_v<Case, Label>) {
                return "Gmail label " + value.name;
            } else {
                // Reached by Custom, and by an alternative added later without a branch, which
                // would compile and show this text.
                return "Threads you add with the space bar";
            }
        },
        source);
}

void to_json(nlohmann::json& json, const PlannedSpace& space) {
    auto object = nlohmann::json::object();
    object["id"] = space.id;
    object["name"] = space.name;
    object["iconName"] = space.iconName;
    // The inner braces hold a pair that starts with a string, which nlohmann turns into an object
    // with one key rather than an array.
    object["source"] = nlohmann::json{{std::string(kSourceCases[space.source.index()]), sourcePayload(space.source)}};
    json = std::move(object);
}

// The new value is complete before it is assigned, so a missing or mistyped field throws and
// leaves `space` as it was.
void from_json(const nlohmann::json& json, PlannedSpace& space) {
    space = PlannedSpace{
        .id = JSONFields::string(JSONFields::member(json, "id")),
        .name = JSONFields::string(JSONFields::member(json, "name")),
        .iconName = JSONFields::string(JSONFields::member(json, "iconName")),
        .source = readSource(JSONFields::member(json, "source")),
    };
}

}  // namespace velmo
