#pragma once
#include <cstddef>
#include <functional>
#include <string_view>
#include <utility>

#include "platform/enums/raw_value.hpp"

namespace velmo {

// The reading pane's commands. The raw texts, the case names, are the stable keys of toolbar
// items and of sets of available actions; `allCases<ThreadPaneAction>()` lists them in order.
enum class ThreadPaneAction {
    archive,
    trash,
    toggleRead,
    snooze,
    addToSpace,
    todo,
    reply,
    replyAll,
    forward,
    downloadAttachments,
    sendReadReceipt,
    previous,
    next,
    expand,
};

template <>
struct RawNames<ThreadPaneAction> {
    using A = ThreadPaneAction;
    static constexpr std::pair<A, std::string_view> table[] = {
        {A::archive, "archive"},
        {A::trash, "trash"},
        {A::toggleRead, "toggleRead"},
        {A::snooze, "snooze"},
        {A::addToSpace, "addToSpace"},
        {A::todo, "todo"},
        {A::reply, "reply"},
        {A::replyAll, "replyAll"},
        {A::forward, "forward"},
        {A::downloadAttachments, "downloadAttachments"},
        {A::sendReadReceipt, "sendReadReceipt"},
        {A::previous, "previous"},
        {A::next, "next"},
        {A::expand, "expand"},
    };
};

}  // namespace velmo

template <>
struct std::hash<velmo::ThreadPaneAction> : velmo::RawValueHash<velmo::ThreadPaneAction> {};
