/*
 * Turns a snapshot of the dictation state into the ordered items the composer's line shows,
 * keeping nothing between calls. The phase decides: the two phases that carry data, a download and
 * a failure, are answered first, then the plain ones through a switch, while idle falls through to
 * what the last passage left behind. Small helpers build the status texts, the buttons and the
 * language chooser, which adds one item or none.
 */
#include "ui/writinghelp/dictation_line_items.hpp"

#include <algorithm>
#include <iterator>

#include "ui/writinghelp/dictation_wording.hpp"

namespace velmo {
namespace {

using Item = DictationLineItem;
using Simple = DictationModel::Phase::Simple;

Item status(std::string text, Item::Tone tone = Item::Tone::secondary) {
    return Item{.kind = Item::Kind::status, .text = std::move(text), .tone = tone};
}

Item button(std::string title, Item::Action action, std::optional<std::string> key = std::nullopt) {
    return Item{.kind = Item::Kind::button, .text = std::move(title), .action = action, .key = std::move(key)};
}

// A chooser with nothing but the current language offers no choice and is left out.
std::vector<Item> chooser(const DictationLineState& state) {
    std::vector<DictationLanguage> offered;
    for (const DictationLanguage each : {DictationLanguage::german, DictationLanguage::english}) {
        if (offersDictationLanguage(state.modelStates, each)) offered.push_back(each);
    }
    // With both languages offered and English current, German differs and the chooser is built.
    // With German unsupported just English is left, nothing differs and the result is empty. If
    // English is current but unsupported, German alone still counts as a choice.
    if (std::none_of(offered.begin(), offered.end(), [&](DictationLanguage each) { return each != state.language; })) {
        return {};
    }
    return {Item{.kind = Item::Kind::languageChooser, .languages = std::move(offered)}};
}

}  // namespace

std::vector<DictationLineItem> dictationLineItems(const DictationLineState& state) {
    using W = DictationWording;
    const auto& phase = state.phase.value;
    if (const auto* downloading = std::get_if<DictationModel::Phase::Downloading>(&phase)) {
        Item progress = status(W::downloading(state.language, downloading->progress));
        progress.updatesFrequently = true;
        progress.equalWidthDigits = true;
        return {progress};
    }
    if (const auto* failed = std::get_if<DictationModel::Phase::Failed>(&phase)) {
        return {status(W::message(failed->error, state.language)), button(W::tryAgain, Item::Action::tryAgain)};
    }
    // Downloading and Failed have returned above, so the variant must hold Simple here; std::get
    // would throw for either of them.
    switch (std::get<Simple>(phase)) {
        case Simple::preparing:
            return {status(W::gettingReady, Item::Tone::tertiary)};
        case Simple::listening: {
            std::vector<Item> items;
            if (state.isQuiet) {
                Item quiet = status(W::tooQuiet);
                quiet.updatesFrequently = true;
                items.push_back(quiet);
            } else {
                items.push_back(status(W::listening));
                // The meter goes with the listening text; while it is quiet, the notice takes the
                // place of both.
                items.push_back(Item{.kind = Item::Kind::meter});
            }
            // The chooser is empty or a single item, so it can be appended without a test.
            std::ranges::move(chooser(state), std::back_inserter(items));
            items.push_back(Item{.kind = Item::Kind::polishHint, .text = W::polish});
            items.push_back(button(W::stop, Item::Action::stop, state.dictateKey));
            return items;
        }
        case Simple::finishing:
            return {status(W::settling, Item::Tone::tertiary)};
        case Simple::needsMicrophone:
            return {status(W::microphoneDenied), button(W::openSettings, Item::Action::openSettings)};
        case Simple::needsModel: {
            std::vector<Item> items{status(W::needsDownload(state.language)), button(W::download, Item::Action::download)};
            std::ranges::move(chooser(state), std::back_inserter(items));
            return items;
        }
        case Simple::unavailable: {
            std::vector<Item> items{status(W::unavailable(state.language))};
            std::ranges::move(chooser(state), std::back_inserter(items));
            return items;
        }
        case Simple::idle:
            break;
    }
    // Idle without a passage gives no items, which hides the line. A passage that is present but
    // empty still counts as one.
    if (!state.dictatedText) return {};
    std::vector<Item> items{status(W::dictated(W::wordCount(*state.dictatedText)), Item::Tone::tertiary)};
    // Polishing depends on the state, while keeping the words as spoken is offered either way.
    if (state.canPolish) items.push_back(button(W::polish, Item::Action::polish, state.rewriteKey));
    items.push_back(button(W::keepAsSpoken, Item::Action::keepAsSpoken));
    return items;
}

}  // namespace velmo
