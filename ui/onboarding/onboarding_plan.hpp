#pragma once
// The starting structure the first run proposes from the answers: spaces ticked at first, further
// spaces the user may tick, and defaults for the inbox with two lines that explain it in the
// user's own terms.
#include <cstddef>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/enums/raw_value.hpp"
#include "ui/commands/key_stroke.hpp"
#include "ui/commands/shortcut_action.hpp"
#include "ui/commands/shortcuts.hpp"
#include "ui/design/layout.hpp"
#include "ui/onboarding/gmail_label_offer.hpp"
#include "ui/onboarding/onboarding_answers.hpp"
#include "ui/onboarding/planned_space.hpp"
#include "ui/commands/key_stroke.hpp"
#include "ui/commands/shortcut_action.hpp"
#include "ui/commands/shortcuts.hpp"
#include "ui/mailbox/thread_summary.hpp"

namespace velmo {

// How prominently key hints show; `plain` for those who mostly use the pointer.
enum class KeyHintProminence { chip, plain };

template <>
struct RawNames<KeyHintProminence> {
    static constexpr std::pair<KeyHintProminence, std::string_view> table[] = {
        {KeyHintProminence::chip, "chip"},
        {KeyHintProminence::plain, "plain"},
    };
};

// The settings the plan proposes, kept as the texts they are stored in; a default-made value is
// `standard`.
struct PlannedDefaults {
    // Where the archive and snooze keys of the two lines are looked up; the shortcut table unless
    // a test binds otherwise. An action without a stroke puts the empty text in its place.
    using StrokeLookup = Shortcuts::StrokeLookup;

    std::string density = "twoLine";       // a row density's raw text
    std::set<std::string> folded = {"low"};  // raw texts of the stacks shown folded
    KeyHintProminence keyHints = KeyHintProminence::chip;
    NotificationLevel notifications = NotificationLevel::mustSee;
    std::optional<bool> images{};
    std::optional<bool> writing{};
    std::optional<std::string> translation{};  // the previous mail app's words in ours
    std::optional<std::string> habitNote{};

    PlannedDefaults() = default;
    explicit PlannedDefaults(const OnboardingAnswers& answers, StrokeLookup lookup = nullptr);

    static const PlannedDefaults standard;

    // The line that says the previous mail app's concepts in this one's; none for `other`.
    [[nodiscard]] static std::optional<std::string> translationText(PreviousApp app, StrokeLookup lookup = nullptr);

    // `compact` only for the text "compact".
    [[nodiscard]] Layout::RowDensity rowDensity() const noexcept;
    void setRowDensity(Layout::RowDensity density);
    // Texts that name no stack are skipped.
    [[nodiscard]] std::set<StackKind> foldedStacks() const;
    void setFoldedStacks(const std::set<StackKind>& stacks);
    // Pictures load only when asked for; writing help is offered unless turned off.
    [[nodiscard]] bool loadsImages() const noexcept { return images == true; }
    void setLoadsImages(bool loads) { images = loads; }
    [[nodiscard]] bool offersWritingHelp() const noexcept { return writing != false; }
    void setOffersWritingHelp(bool offers) { writing = offers; }

    bool operator==(const PlannedDefaults&) const = default;
};

struct OnboardingPlan {
    static constexpr std::size_t spaceLimit = 7;        // the most spaces the answers give
    static constexpr std::size_t suggestionLimit = 10;  // the most suggestions, label spaces aside
    static constexpr std::size_t nameLimit = 60;        // characters of a space name
    static constexpr std::size_t tickLimit = 12;

    std::vector<PlannedSpace> spaces{};  // in display order
    PlannedDefaults defaults{};
    std::optional<std::vector<PlannedSpace>> more{};  // none rather than empty
    std::optional<std::set<std::string>> ticks{};    // none: exactly the entries of `spaces` are ticked

    OnboardingPlan() = default;
    // The answers' spaces; the label spaces of the offers and the suggestions left once those
    // repeat no label space, as the further spaces; the answers' defaults.
    OnboardingPlan(const OnboardingAnswers& answers, const std::vector<GmailLabelOffer>& labels);
    // An empty `more` leaves `more` and `ticks` unset; otherwise the ticks are the ids of `spaces`.
    OnboardingPlan(std::vector<PlannedSpace> spaces, PlannedDefaults defaults, std::vector<PlannedSpace> more);

    // Spaces for the purposes (only for two or more), then the categories, the categories first
    // for every habit but sorting into folders; at most `spaceLimit`.
    [[nodiscard]] static std::vector<PlannedSpace> answerSpaces(const OnboardingAnswers& answers);
    // The idea and category spaces the answers suggest, leaving out those among `besides` and
    // repeats; at most `suggestionLimit`.
    [[nodiscard]] static std::vector<PlannedSpace> suggestions(const OnboardingAnswers& answers,
                                                               const std::vector<PlannedSpace>& besides);

    // `spaces`, then the suggestions.
    [[nodiscard]] std::vector<PlannedSpace> allSpaces() const;
    // `more`, or an empty list when there is none.
    [[nodiscard]] const std::vector<PlannedSpace>& suggestions() const noexcept;
    // With explicit ticks whether they hold the id, else whether a space of `spaces` has it.
    [[nodiscard]] bool isTicked(std::string_view id) const;
    // The ticked entries of `spaces`, then of `more`.
    [[nodiscard]] std::vector<PlannedSpace> tickedSpaces() const;
    // The ticked entries as the spaces, with the same defaults and no suggestions: what the
    // practice inbox stages and what is finally adopted.
    [[nodiscard]] OnboardingPlan applied() const;
    // False once `spaces` holds 12 entries or 12 are ticked.
    [[nodiscard]] bool canTickMore() const;
    [[nodiscard]] bool containsSpace(std::string_view id) const;

    // The words of a name joined by single blanks, cut to its first 60 characters (grapheme
    // clusters, so an emoji or a letter with its marks counts once); white space only cleans to "".
    [[nodiscard]] static std::string cleanName(std::string_view name);

    // The edits of the structure card. Each looks up the first entry with the id, `spaces` before
    // `more`, and changes nothing for an id that no entry has.
    // Unticks a ticked entry or ticks it while fewer than 12 are ticked; the ticks are explicit
    // afterwards. Answers whether the entry is now ticked.
    bool toggleTick(std::string_view id);
    // A name that cleans to nothing changes nothing; the icon, source and tick stay.
    void rename(std::string_view id, std::string_view name);
    // Appends a ticked custom space with the first free "custom-N" id and answers that id; none
    // once no more can be ticked.
    std::optional<std::string> addCustomSpace(std::string_view name);
    // A space swaps with the one `offset` places away within `spaces`; a suggestion swaps within
    // the suggestions and, moved up from the first place, joins the end of `spaces`. A move past
    // either end changes nothing.
    void moveBy(std::string_view id, std::ptrdiff_t offset);
    // Takes the entry out and puts it into `spaces` at `position`, clamped to their ends; the
    // ticks stay as they are.
    void moveTo(std::string_view id, std::ptrdiff_t position);
    // Brings the label suggestions in line with the labels offered now, keeping what the user did:
    // an earlier label suggestion keeps its edits, a ticked one stays though its label went, and an
    // unticked ordinary suggestion goes when an offered label repeats it. Ticks of entries no
    // longer in the plan go too.
    void merge(const std::vector<GmailLabelOffer>& labels);

    bool operator==(const OnboardingPlan&) const = default;
};

// The stored forms: every field by its name; the optional ones only when set (`ticks` and `folded`
// as arrays in any order). Reading fails with the JSON library's exception on a missing required
// field, a value of the wrong kind or a raw text that names no case; other keys are ignored.
void to_json(nlohmann::json& json, const PlannedDefaults& defaults);
void from_json(const nlohmann::json& json, PlannedDefaults& defaults);
void to_json(nlohmann::json& json, const OnboardingPlan& plan);
void from_json(const nlohmann::json& json, OnboardingPlan& plan);

}  // namespace velmo
