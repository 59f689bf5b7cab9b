#include "core/store/thread_protection.hpp"

#include <utility>

#include <nlohmann/json.hpp>

#include "core/store/json_column.hpp"
#include "core/store/label_role.hpp"
#include "core/store/mail_label.hpp"
#include "core/store/pending_action.hpp"
#include "core/store/system_labels.hpp"

namespace velmo {
namespace {

// The payload as a JSON object, or nothing. Only top-level members are read, so a payload is
// parsed rather than decoded whole: a member this build cannot read never hides the ones it can.
std::optional<nlohmann::json> payloadObject(const std::optional<std::string>& payload) {
    if (!payload) return std::nullopt;
    nlohmann::json json;
    try {
        json = columnReader().read(*payload);
    } catch (const nlohmann::json::parse_error&) {
        return std::nullopt;
    }
    if (!json.is_object()) return std::nullopt;
    return json;
}

// The member when it is an array of texts and nothing else.
std::optional<std::vector<std::string>> textArray(const nlohmann::json& object, const char* key) {
    const auto found = object.find(key);
    if (found == object.end() || !found->is_array()) return std::nullopt;
    std::vector<std::string> texts;
    texts.reserve(found->size());
    for (const nlohmann::json& element : *found) {
        if (!element.is_string()) return std::nullopt;
        texts.push_back(element.get<std::string>());
    }
    return texts;
}

std::set<std::string> labelIDsOf(const std::optional<nlohmann::json>& object) {
    std::set<std::string> ids;
    if (!object) return ids;
    if (auto listed = textArray(*object, "labelIDs")) ids.insert(listed->begin(), listed->end());
    const auto single = object->find("labelID");
    if (single != object->end() && single->is_string()) ids.insert(single->get<std::string>());
    return ids;
}

// The threads a label action planned to change: its "threadIDs" when the payload has the shape of
// a label action ("labelIDs" an array of texts, "threadIDs" one too or missing or null).
std::optional<std::vector<std::string>> labelActionThreadIDs(const std::optional<nlohmann::json>& object) {
    if (!object || !textArray(*object, "labelIDs")) return std::nullopt;
    return textArray(*object, "threadIDs");
}

// What the local change of a thread action protects: the flags it sets (each keeps its system
// label too, in the sync writer) and the labels its lists move. The change is the payload's
// "forward" member, the stored form of the action's ThreadPatch (core/actions/thread_patch.hpp).
// Absent when the payload holds no such change, or one that moves nothing the sync writes.
std::optional<ThreadProtection> forwardProtection(const std::optional<nlohmann::json>& object) {
    if (!object) return std::nullopt;
    const auto forward = object->find("forward");
    if (forward == object->end() || !forward->is_object()) return std::nullopt;
    const auto added = textArray(*forward, "addLabelIDs");
    const auto removed = textArray(*forward, "removeLabelIDs");
    if (!added || !removed) return std::nullopt;
    const auto setsFlag = [&forward](const char* key) {
        const auto flag = forward->find(key);
        return flag != forward->end() && flag->is_boolean();
    };
    ThreadProtection protection{.inbox = setsFlag("inInbox"), .unread = setsFlag("isUnread")};
    protection.labelIDs.insert(added->begin(), added->end());
    protection.labelIDs.insert(removed->begin(), removed->end());
    if (!protection.inbox && !protection.unread && protection.labelIDs.empty()) return std::nullopt;
    return protection;
}

// What an action of this kind protects when it names these labels.
std::optional<ThreadProtection> kindProtection(ActionKind kind, std::set<std::string> named,
                                               const SystemLabels& labels,
                                               const std::vector<std::string>& snoozedLabels) {
    switch (kind) {
    case ActionKind::archive:
    case ActionKind::label:
        return ThreadProtection{.inbox = true, .labelIDs = std::move(named)};
    case ActionKind::trash:
        return ThreadProtection{.inbox = true, .labelIDs = {labels.trash}};
    case ActionKind::markRead:
    case ActionKind::markUnread:
        return ThreadProtection{.unread = true};
    case ActionKind::addLabel:
    case ActionKind::removeLabel:
        // Without the label it changed, any label of the thread may be the one.
        if (named.empty()) return ThreadProtection{.inbox = true, .unread = true, .allLabels = true};
        return ThreadProtection{.inbox = named.contains(labels.inbox),
                                .unread = named.contains(labels.unread),
                                .labelIDs = std::move(named)};
    case ActionKind::snooze:
    case ActionKind::unsnooze:
        named.insert(snoozedLabels.begin(), snoozedLabels.end());
        return ThreadProtection{.inbox = true, .labelIDs = std::move(named)};
    case ActionKind::send:
        return std::nullopt;
    }
    return std::nullopt;
}

// What one action on one thread protects; nothing for a send. A thread action protects what its
// stored change changed; by its kind and the labels it names only when it stored none.
std::optional<ThreadProtection> protectionOf(ActionKind kind, const std::optional<nlohmann::json>& payload,
                                             const SystemLabels& labels,
                                             const std::vector<std::string>& snoozedLabels) {
    if (kind != ActionKind::send && kind != ActionKind::label) {
        if (std::optional<ThreadProtection> changed = forwardProtection(payload)) {
            // The change names only the snooze label the write found; while a snooze or unsnooze
            // is pending, every label of the snoozed role stays as stored, as its kind says.
            if (kind == ActionKind::snooze || kind == ActionKind::unsnooze) {
                changed->labelIDs.insert(snoozedLabels.begin(), snoozedLabels.end());
            }
            return changed;
        }
    }
    return kindProtection(kind, labelIDsOf(payload), labels, snoozedLabels);
}

// What the actions protect, thread by thread.
ThreadProtections protectionsOf(Connection& db, std::string_view accountID, const SystemLabels& labels,
                                const std::vector<PendingAction>& actions) {
    ThreadProtections protections;
    if (actions.empty()) return protections;
    const std::vector<std::string> snoozedLabels = snoozedLabelIDs(db, accountID);

    for (const PendingAction& action : actions) {
        const std::optional<nlohmann::json> payload = payloadObject(action.payload);
        if (action.threadID) {
            auto protection = protectionOf(action.kind, payload, labels, snoozedLabels);
            if (protection) protections[*action.threadID].merge(*protection);
        } else if (action.kind == ActionKind::label) {
            const auto threadIDs = labelActionThreadIDs(payload);
            if (!threadIDs) continue;
            const ThreadProtection protection{.inbox = true, .labelIDs = labelIDsOf(payload)};
            for (const std::string& threadID : *threadIDs) protections[threadID].merge(protection);
        }
    }
    return protections;
}

}  // namespace

void ThreadProtection::merge(const ThreadProtection& other) {
    inbox = inbox || other.inbox;
    unread = unread || other.unread;
    labelIDs.insert(other.labelIDs.begin(), other.labelIDs.end());
    allLabels = allLabels || other.allLabels;
}

ThreadProtections ThreadProtection::load(Connection& db, std::string_view accountID, const SystemLabels& labels) {
    return protectionsOf(db, accountID, labels, PendingAction::fetchOpen(db, accountID));
}

ThreadProtections ThreadProtection::loadCarried(Connection& db, std::string_view accountID, const SystemLabels& labels,
                                                Timestamp since) {
    return protectionsOf(db, accountID, labels, PendingAction::fetchDoneSince(db, accountID, since));
}

std::vector<std::string> snoozedLabelIDs(Connection& db, std::string_view accountID) {
    return MailLabel::idsWithRole(db, accountID, LabelRole::snoozed);
}

std::set<std::string> payloadLabelIDs(const std::optional<std::string>& payload) {
    return labelIDsOf(payloadObject(payload));
}

}  // namespace velmo
