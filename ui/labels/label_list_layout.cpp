#include "ui/labels/label_list_layout.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>

#include "core/queries/label_overview.hpp"
#include "platform/text/text_collation.hpp"

namespace velmo {
namespace {

// A label with its name's sort key, made once per label for a whole sort rather than once per
// comparison.
struct KeyedLabel {
    const LabelOverview* label = nullptr;
    std::string nameKey;
};

KeyedLabel keyedLabel(const LabelOverview& label) { return KeyedLabel{&label, nameSortKey(label.name)}; }

bool precedesByThreads(const KeyedLabel& a, const KeyedLabel& b) {
    if (a.label->threadCount != b.label->threadCount) return a.label->threadCount > b.label->threadCount;
    return a.nameKey < b.nameKey;
}

bool precedesKeyed(const KeyedLabel& a, const KeyedLabel& b, LabelSort sort) {
    switch (sort) {
        case LabelSort::threads: return precedesByThreads(a, b);
        case LabelSort::name: return a.nameKey < b.nameKey;
        case LabelSort::lastActivity: {
            const auto activity = [](const LabelOverview& label) -> std::int64_t {
                return label.lastActivity ? label.lastActivity->milliseconds : -1;
            };
            const std::int64_t left = activity(*a.label);
            const std::int64_t right = activity(*b.label);
            if (left != right) return left > right;
            return a.nameKey < b.nameKey;
        }
        case LabelSort::manual: {
            const auto& left = a.label->position;
            const auto& right = b.label->position;
            if (left && right) {
                if (*left != *right) return *left < *right;
                return a.nameKey < b.nameKey;
            }
            if (left || right) return left.has_value();
            return precedesByThreads(a, b);
        }
    }
    return false;
}

void sortKeyed(std::vector<KeyedLabel>& labels, LabelSort sort) {
    std::stable_sort(labels.begin(), labels.end(),
                     [sort](const KeyedLabel& a, const KeyedLabel& b) { return precedesKeyed(a, b, sort); });
}

std::vector<LabelOverview> labelsOf(const std::vector<KeyedLabel>& keyed) {
    std::vector<LabelOverview> labels;
    labels.reserve(keyed.size());
    for (const KeyedLabel& one : keyed) labels.push_back(*one.label);
    return labels;
}

LabelListSection::Kind sectionKind(const LabelOverview& label) {
    if (label.inboxStack) return LabelListSection::Kind::inbox;
    if (label.hasSpace) return LabelListSection::Kind::spaces;
    return LabelListSection::Kind::unused;
}

}  // namespace

std::vector<LabelListSection> LabelListLayout::sections(const std::vector<LabelOverview>& labels, LabelSort sort) {
    constexpr auto kinds = allCases<LabelListSection::Kind>();
    std::array<std::vector<KeyedLabel>, kinds.size()> byKind;
    for (const LabelOverview& label : labels) {
        byKind[static_cast<std::size_t>(sectionKind(label))].push_back(keyedLabel(label));
    }
    std::vector<LabelListSection> result;
    for (const LabelListSection::Kind kind : kinds) {
        std::vector<KeyedLabel>& members = byKind[static_cast<std::size_t>(kind)];
        if (members.empty()) continue;
        sortKeyed(members, sort);
        result.push_back(LabelListSection{.kind = kind, .labels = labelsOf(members)});
    }
    return result;
}

std::vector<LabelOverview> LabelListLayout::sorted(const std::vector<LabelOverview>& labels, LabelSort by) {
    std::vector<KeyedLabel> keyed;
    keyed.reserve(labels.size());
    for (const LabelOverview& label : labels) keyed.push_back(keyedLabel(label));
    sortKeyed(keyed, by);
    return labelsOf(keyed);
}

bool LabelListLayout::precedes(const LabelOverview& a, const LabelOverview& b, LabelSort sort) {
    return precedesKeyed(keyedLabel(a), keyedLabel(b), sort);
}

}  // namespace velmo
