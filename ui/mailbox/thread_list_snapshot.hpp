#pragma once
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/hash/hash_fields.hpp"
#include "ui/search/search_summary.hpp"
#include "ui/mailbox/thread_query.hpp"
#include "ui/mailbox/thread_slice.hpp"

namespace velmo {

// One section of the list; identified by `id`. Holds row functions, so it has no equality.
struct ThreadSection {
    // Which section: one stack's, the snoozed threads', or the search results'.
    struct ID {
        struct OneStack {
            StackKind stack = StackKind::mustSee;
            bool operator==(const OneStack&) const = default;
        };
        struct Later {
            bool operator==(const Later&) const = default;
        };
        struct Results {
            bool operator==(const Results&) const = default;
        };

        std::variant<OneStack, Later, Results> value;

        [[nodiscard]] static ID stack(StackKind stack) { return {OneStack{stack}}; }
        [[nodiscard]] static ID later() { return {Later{}}; }
        [[nodiscard]] static ID results() { return {Results{}}; }

        bool operator==(const ID&) const = default;
    };

    ID id;
    std::string title{};  // the heading, given by the source
    ThreadSlice threads{};  // in display order
};

// A section's heading: "Must see", "FYI", "Low priority", "Later" or "Results".
[[nodiscard]] std::string_view title(const ThreadSection::ID& id) noexcept;

// The loading state of a list.
struct ListPhase {
    // The first sync has not yet brought mail to show.
    struct FirstSync {
        bool operator==(const FirstSync&) const = default;
    };
    // Rows are shown; `loadingMore` tells whether further rows are being fetched.
    struct Ready {
        bool loadingMore = false;
        bool operator==(const Ready&) const = default;
    };
    // Reading the list failed.
    struct Failed {
        bool operator==(const Failed&) const = default;
    };

    std::variant<FirstSync, Ready, Failed> value;

    [[nodiscard]] static ListPhase firstSync() { return {FirstSync{}}; }
    [[nodiscard]] static ListPhase ready(bool loadingMore) { return {Ready{loadingMore}}; }
    [[nodiscard]] static ListPhase failed() { return {Failed{}}; }

    bool operator==(const ListPhase&) const = default;
};

// One answer of a source for a query: its sections in display order, empty ones left out. Holds
// row functions, so it has no equality; the inbox model compares `query` with its current one.
struct ThreadListSnapshot {
    ThreadQuery query{};
    std::vector<ThreadSection> sections{};
    ListPhase phase = ListPhase::firstSync();
    std::optional<SearchSummary> search{};  // for search results only
};

}  // namespace velmo

template <>
struct std::hash<velmo::ThreadSection::ID> {
    std::size_t operator()(const velmo::ThreadSection::ID& id) const noexcept {
        if (const auto* one = std::get_if<velmo::ThreadSection::ID::OneStack>(&id.value)) {
            return velmo::hashFields(id.value.index(), velmo::rawValue(one->stack));
        }
        return velmo::hashFields(id.value.index());
    }
};

template <>
struct std::hash<velmo::ListPhase> {
    std::size_t operator()(const velmo::ListPhase& phase) const noexcept {
        const auto* ready = std::get_if<velmo::ListPhase::Ready>(&phase.value);
        return ready ? velmo::hashFields(phase.value.index(), ready->loadingMore)
                     : velmo::hashFields(phase.value.index());
    }
};
