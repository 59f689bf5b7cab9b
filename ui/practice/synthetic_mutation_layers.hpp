#pragma once
// The practice mailbox's mutations in two layers: what the engine's store held at the last overlay
// read, and over it what each action still being performed is expected to store. Every change
// names the indices it touched, so the mailbox's mutations are brought up to date there alone and
// the store's figures are kept as running counts: a ten-minute random-input run leaves over 11,000
// changed threads, and recomputing all of them on each change stalled the main loop.
#include <cstdint>
#include <map>
#include <unordered_map>
#include <vector>

#include "ui/practice/synthetic_inbox.hpp"

namespace velmo {

class SyntheticMutationLayers {
public:
    using Mutation = SyntheticInbox::Mutation;
    using Shown = std::unordered_map<int, Mutation>;

    // What the store holds against the generated mailbox: changed threads, those gone from the
    // inbox, those snoozed.
    struct Figures {
        long changed = 0;
        long gone = 0;
        long snoozed = 0;
        bool operator==(const Figures&) const = default;
    };

    SyntheticMutationLayers() = default;
    // Stored: the mutations a mailbox starts with.
    explicit SyntheticMutationLayers(const Shown& stored);
    // Moves keep the expectations' nodes, which the index of them points at; a copy would not.
    SyntheticMutationLayers(const SyntheticMutationLayers&) = delete;
    SyntheticMutationLayers& operator=(const SyntheticMutationLayers&) = delete;
    SyntheticMutationLayers(SyntheticMutationLayers&&) noexcept = default;
    SyntheticMutationLayers& operator=(SyntheticMutationLayers&&) noexcept = default;

    // The store's mutations as an overlay read them; the indices whose stored mutation changed,
    // ascending.
    std::vector<int> store(std::map<int, Mutation> stored);
    // Lays an action's expectation over the stored mutations, later ones over earlier ones; its
    // indices.
    std::vector<int> expect(std::uint64_t id, std::map<int, Mutation> expected);
    // The indices the expectation held; none for an id not laid.
    std::vector<int> forget(std::uint64_t id);

    // Brings `shown` up to date at the indices; whether that changed it.
    bool show(const std::vector<int>& indices, Shown& shown) const;
    // Every index recomputed: the stored mutations with each expectation laid over them in order.
    [[nodiscard]] Shown shown() const;
    [[nodiscard]] const Figures& figures() const noexcept { return figures_; }

private:
    void count(const Mutation& mutation, long sign) noexcept;

    std::map<int, Mutation> stored_{};
    std::map<std::uint64_t, std::map<int, Mutation>> expected_{};
    // The expectations of each expected index by id, pointing into `expected_`: an index finds its
    // latest one without a walk over every expectation in flight, of which a burst of keys on a
    // selection of thousands of threads lays many.
    std::unordered_map<int, std::map<std::uint64_t, const Mutation*>> byIndex_{};
    Figures figures_{};
};

}  // namespace velmo
