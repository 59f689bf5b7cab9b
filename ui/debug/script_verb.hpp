/*
 * Defines the closed set of verbs for script steps and ties each to its spelling through a
 * `RawNames` specialization. The enum gives code a value to switch on, while the table holds the
 * text that scripts use.
 */
#pragma once
#include <optional>
#include <string_view>
#include <utility>

#include "platform/enums/raw_value.hpp"

namespace velmo {

// The verbs a script step may name, in the order the driver matches them (exact and
// case-sensitive). A step whose verb is none of these does nothing in its slot.
enum class ScriptVerb {
    // Each enumerator has one row in the table below, in the same order. A new verb needs both:
    // the array takes its length from its rows, so a forgotten row is not a compile error in this
    // header.
    key, release, text, click, doubleclick, rightclick, press, lift, hover, resize, sweep, drag, activate, dump, pane, swipe,
    compose, todo, search, icon, update, fake, account, sim, settings, labels, menu, archiveall, act, tour, well, drop,
    flash, settingsscroll, scroll, walk,
};

// A specialization must be declared before anything uses `RawNames<ScriptVerb>`, so it stands
// right beside the enum.
template <>
struct RawNames<ScriptVerb> {
    // Being a constexpr static member it is implicitly inline, so several sources can include this
    // header. The views point at string literals, which live as long as the program.
    static constexpr std::pair<ScriptVerb, std::string_view> table[] = {
        {ScriptVerb::key, "key"},           {ScriptVerb::release, "release"},
        {ScriptVerb::text, "text"},         {ScriptVerb::click, "click"},
        {ScriptVerb::doubleclick, "doubleclick"},
        {ScriptVerb::rightclick, "rightclick"},
        {ScriptVerb::press, "press"},
        {ScriptVerb::lift, "lift"},         {ScriptVerb::hover, "hover"},
        {ScriptVerb::resize, "resize"},     {ScriptVerb::sweep, "sweep"},
        {ScriptVerb::drag, "drag"},
        {ScriptVerb::activate, "activate"},
        {ScriptVerb::dump, "dump"},
        {ScriptVerb::pane, "pane"},         {ScriptVerb::swipe, "swipe"},
        {ScriptVerb::compose, "compose"},
        {ScriptVerb::todo, "todo"},
        {ScriptVerb::search, "search"},
        {ScriptVerb::icon, "icon"},         {ScriptVerb::update, "update"},
        {ScriptVerb::fake, "fake"},
        {ScriptVerb::account, "account"},
        {ScriptVerb::sim, "sim"},
        {ScriptVerb::settings, "settings"},
        {ScriptVerb::labels, "labels"},
        {ScriptVerb::menu, "menu"},
        {ScriptVerb::archiveall, "archiveall"},
        {ScriptVerb::act, "act"},
        {ScriptVerb::tour, "tour"},         {ScriptVerb::well, "well"},
        {ScriptVerb::drop, "drop"},
        {ScriptVerb::flash, "flash"},       {ScriptVerb::settingsscroll, "settingsscroll"},
        {ScriptVerb::scroll, "scroll"},
        {ScriptVerb::walk, "walk"},
    };
};

}  // namespace velmo
