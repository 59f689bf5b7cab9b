/*
 * Checks the header's look through its public functions, starting from one sample header that each
 * test alters. The groups cover the spoken label, the dot and fold marks, the row height, the
 * archive-all button, and when a count may animate. Most checks call StackHeaderLook::of, whose
 * flags come in the order selected, ring, archive action, pointer. The last test also changes the
 * shared motion settings and puts them back.
 */
#include "ui/trays/stack_header_look.hpp"

#include <gtest/gtest.h>

#include <unordered_set>

#include "ui/design/motion.hpp"

namespace velmo {
namespace {

// The sample is a folding stack, left unfolded, with a default query as its place. The place is
// needed by the CountIdentity test, where a header without one is a different identity.
ListSectionHeader mustSeeHeader(ThreadSlice::Index count) {
    ListSectionHeader header{.id = ThreadSection::ID::stack(StackKind::mustSee), .title = "Must see"};
    header.count = count;
    header.isCollapsible = true;
    header.place = ThreadQuery{};
    return header;
}

// The full header shows every part in order and 1234 without a separator. One thread takes the
// singular, and a section that cannot fold says nothing about folding.
TEST(StackHeaderLook, SpeaksTitleUngroupedCountFiltersStatusAndFold) {
    auto full = mustSeeHeader(1234);
    full.isCollapsed = true;
    full.filterSummary = "Unread, From Ann";
    full.status = "Up to date";
    auto single = mustSeeHeader(1);
    single.isCollapsible = false;
    auto empty = mustSeeHeader(0);
    const struct {
        const char* name;
        ListSectionHeader header;
        const char* label;
    } cases[] = {
        {"every part", full, "Must see, 1234 threads. Unread, From Ann. Up to date. Collapsed"},
        {"one thread, no fold", single, "Must see, 1 thread"},
        {"none, unfolded", empty, "Must see, 0 threads. Expanded"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(StackHeaderLook::accessibleLabelOf(c.header), c.label);
        // The look must carry the same label, so both ways of getting it are held to one expected
        // text.
        EXPECT_EQ(StackHeaderLook::of(c.header, false, false, true, false).accessibleLabel, c.label);
    }
}

// The headers are copies of the sample with another id, so they keep its title and count. This
// shows that the dot follows the id and the chevron and hint follow the fold flags.
TEST(StackHeaderLook, OnlyStacksHaveADotAndOnlyFoldingSectionsAChevronAndEnterHint) {
    auto later = mustSeeHeader(3);
    later.id = ThreadSection::ID::later();
    auto results = later;
    results.id = ThreadSection::ID::results();
    results.isCollapsible = false;
    auto fyi = mustSeeHeader(3);
    fyi.id = ThreadSection::ID::stack(StackKind::fyi);
    fyi.isCollapsed = true;

    EXPECT_EQ(StackHeaderLook::of(mustSeeHeader(3), false, false, false, false).dot, ColorToken::stackMustSee);
    EXPECT_EQ(StackHeaderLook::of(fyi, false, false, false, false).dot, ColorToken::stackFYI);
    EXPECT_EQ(StackHeaderLook::of(later, false, false, false, false).dot, std::nullopt);
    EXPECT_EQ(StackHeaderLook::of(results, true, true, false, false).dot, std::nullopt);

    EXPECT_EQ(StackHeaderLook::of(fyi, false, false, false, false).chevron, MorphGlyph::chevronRight);
    EXPECT_EQ(StackHeaderLook::of(later, false, false, false, false).chevron, MorphGlyph::chevronDown);
    EXPECT_FALSE(StackHeaderLook::of(later, false, false, false, false).showsEnterHint);
    EXPECT_TRUE(StackHeaderLook::of(later, true, false, false, false).showsEnterHint);
    // Selected and with the ring on, so only the missing ability to fold can be what hides the
    // chevron and the hint.
    const auto fixed = StackHeaderLook::of(results, true, true, false, false);
    EXPECT_FALSE(fixed.showsChevron);
    EXPECT_FALSE(fixed.showsEnterHint);
}

TEST(StackHeaderLook, IsTallerWithAStatusLine) {
    auto header = mustSeeHeader(3);
    EXPECT_EQ(StackHeaderLook::of(header, false, false, false, false).rowHeight, 56);
    header.status = "Up to date";
    EXPECT_EQ(StackHeaderLook::of(header, false, false, false, false).rowHeight, 76);
}

// Showing needs the pointer or an effective ring, while offering needs only threads and an action.
// That is why "not hovered" hides the button but still offers it to assistive technologies and the
// context menu. The last two rows turn on selection, ring and pointer together, leaving the zero
// count or the missing action as the one reason to hide it.
TEST(StackHeaderLook, ArchiveAllShowsWithThreadsUnderThePointerOrTheRingAndNeverWithoutItsAction) {
    const struct {
        const char* name;
        ThreadSlice::Index count;
        bool selected, ring, action, pointer;
        bool shows, offers;
    } cases[] = {
        {"hovered", 5, false, false, true, true, true, true},
        {"not hovered", 5, false, false, true, false, false, true},
        {"selected without the ring", 5, true, false, true, false, false, true},
        {"selected with the ring", 5, true, true, true, false, true, true},
        {"the ring alone is not a selection", 5, false, true, true, false, false, true},
        {"no threads, hovered", 0, true, true, true, true, false, false},
        {"no action", 5, true, true, false, true, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto look = StackHeaderLook::of(mustSeeHeader(c.count), c.selected, c.ring, c.action, c.pointer);
        EXPECT_EQ(look.showsArchiveAll, c.shows);
        EXPECT_EQ(look.offersArchiveAllAction, c.offers);
        // Holds for the empty section too: the button keeps its place there although it is neither
        // shown nor offered.
        EXPECT_EQ(look.hasArchiveAll, c.action);
        EXPECT_EQ(look.showsArchiveAllKey, c.selected);
        // The ring is wanted in the row "the ring alone is not a selection", yet it is not drawn
        // because the row is not selected.
        EXPECT_EQ(look.showsFocusRing, c.selected && c.ring);
    }
}

TEST(CountIdentity, TheCountRollsOnlyWithinOneSectionOfOneQuery) {
    const auto header = mustSeeHeader(3);
    const CountIdentity shown = CountIdentity::of(header);
    ThreadQuery otherSpace;
    otherSpace.spaceID = "s1";
    ThreadQuery unreadOnly;
    unreadOnly.filters.unreadOnly = true;
    const CountIdentity fyi{ThreadSection::ID::stack(StackKind::fyi), ThreadQuery{}};
    // An absent place is not the same as a default query, so this differs from the sample's
    // identity.
    const CountIdentity noPlace{header.id, std::nullopt};

    EXPECT_EQ(StackHeaderLook::countAnimation(shown, 3, shown, 4, false), Motion::row.animation(false));
    EXPECT_EQ(StackHeaderLook::countAnimation(shown, 3, shown, 3, false), std::nullopt);
    EXPECT_EQ(StackHeaderLook::countAnimation(shown, 3, shown, 4, true), std::nullopt);
    // The number goes from 3 to 4 in each round, as in the animated case above, so only the
    // changed identity can be what stops the animation.
    for (const auto& other : {CountIdentity{header.id, otherSpace}, CountIdentity{header.id, unreadOnly}, fyi, noPlace}) {
        EXPECT_NE(other, shown);
        EXPECT_EQ(StackHeaderLook::countAnimation(shown, 3, other, 4, false), std::nullopt);
    }
    // These settings outlive the test, so the old ones are saved first and restored below. Without
    // that, later tests in the same process would run with reduced motion.
    const MotionSettings before = Motion::settings();
    Motion::setSettings({.reducesMotion = true});
    // The argument asks for full motion, but the global setting alone is enough to drop the
    // animation.
    EXPECT_EQ(StackHeaderLook::countAnimation(shown, 3, shown, 4, false), std::nullopt);
    Motion::setSettings(before);

    // Four entries give three elements because the second equals the first. This needs the hash
    // and the equality to agree.
    const std::unordered_set<CountIdentity> identities{shown, CountIdentity::of(header), fyi, noPlace};
    EXPECT_EQ(identities.size(), 3u);
}

}  // namespace
}  // namespace velmo
