#pragma once
#include <cstddef>
#include <functional>
#include <string_view>
#include <utility>

#include "platform/enums/raw_value.hpp"

namespace velmo {

// The prepared states of the practice mailbox, chosen by raw text at launch. Raw texts are the case
// names; the table's order is the declaration order.
enum class InboxScenario {
    standard, small, rowStates, empty, firstSync, loadingMore, partial, offline, error, reauth, longText,
    largeThread, endOfList, threads,
};

template <>
struct RawNames<InboxScenario> {
    static constexpr std::pair<InboxScenario, std::string_view> table[] = {
        {InboxScenario::standard, "standard"},
        {InboxScenario::small, "small"},
        {InboxScenario::rowStates, "rowStates"},
        {InboxScenario::empty, "empty"},
        {InboxScenario::firstSync, "firstSync"},
        {InboxScenario::loadingMore, "loadingMore"},
        {InboxScenario::partial, "partial"},
        {InboxScenario::offline, "offline"},
        {InboxScenario::error, "error"},
        {InboxScenario::reauth, "reauth"},
        {InboxScenario::longText, "longText"},
        {InboxScenario::largeThread, "largeThread"},
        {InboxScenario::endOfList, "endOfList"},
        {InboxScenario::threads, "threads"},
    };
};

// The scenario's display title, "Standard, 50,000 threads" for `standard`.
[[nodiscard]] std::string_view title(InboxScenario scenario) noexcept;

// The scenarios whose subject is the one thread at index 0, which the application opens at start.
[[nodiscard]] constexpr bool opensFirstThread(InboxScenario scenario) noexcept {
    return scenario == InboxScenario::largeThread || scenario == InboxScenario::partial;
}

[[nodiscard]] constexpr bool isEndOfList(InboxScenario scenario) noexcept {
    return scenario == InboxScenario::endOfList;
}

}  // namespace velmo

template <>
struct std::hash<velmo::InboxScenario> : velmo::RawValueHash<velmo::InboxScenario> {};
