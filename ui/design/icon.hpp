#pragma once
#include <array>
#include <cstddef>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "platform/enums/raw_value.hpp"

namespace velmo {

// The icon set. The raw text is the icon's asset base name in kebab case; stored space icons are
// these texts, and a text that names no icon gives none.
enum class Icon {
    all, inbox, archive, mailbox, mail, mailRead, mailNew, mailIncoming, mailRemove, mailBlock,
    mailNotification, mailAdd, mailSettings, mailAlt, send, sendAlt, folderUpload, attachment,
    attachmentAlt, writingHelp, notifications, trash, snooze, reply, forward, search, compose, undo,
    label, settings, copy, done, expand, collapse, file, fileText, filePDF, fileImage, fileVideo,
    fileAudio, fileZip, fileTable, today, todo,
};

template <>
struct RawNames<Icon> {
    static constexpr std::pair<Icon, std::string_view> table[] = {
        {Icon::all, "all"},
        {Icon::inbox, "inbox"},
        {Icon::archive, "archive"},
        {Icon::mailbox, "mailbox"},
        {Icon::mail, "mail"},
        {Icon::mailRead, "mail-read"},
        {Icon::mailNew, "mail-new"},
        {Icon::mailIncoming, "mail-incoming"},
        {Icon::mailRemove, "mail-remove"},
        {Icon::mailBlock, "mail-block"},
        {Icon::mailNotification, "mail-notification"},
        {Icon::mailAdd, "mail-add"},
        {Icon::mailSettings, "mail-settings"},
        {Icon::mailAlt, "mail-alt"},
        {Icon::send, "send"},
        {Icon::sendAlt, "send-alt"},
        {Icon::folderUpload, "folder-upload"},
        {Icon::attachment, "attachment"},
        {Icon::attachmentAlt, "attachment-alt"},
        {Icon::writingHelp, "writing-help"},
        {Icon::notifications, "notifications"},
        {Icon::trash, "trash"},
        {Icon::snooze, "snooze"},
        {Icon::reply, "reply"},
        {Icon::forward, "forward"},
        {Icon::search, "search"},
        {Icon::compose, "compose"},
        {Icon::undo, "undo"},
        {Icon::label, "label"},
        {Icon::settings, "settings"},
        {Icon::copy, "copy"},
        {Icon::done, "done"},
        {Icon::expand, "expand"},
        {Icon::collapse, "collapse"},
        {Icon::file, "file"},
        {Icon::fileText, "file-text"},
        {Icon::filePDF, "file-pdf"},
        {Icon::fileImage, "file-image"},
        {Icon::fileVideo, "file-video"},
        {Icon::fileAudio, "file-audio"},
        {Icon::fileZip, "file-zip"},
        {Icon::fileTable, "file-table"},
        {Icon::today, "today"},
        {Icon::todo, "todo"},
    };
};

// The icon's name for the user and for the icon picker's search: the raw text with every "-" a
// space ("mail read").
[[nodiscard]] std::string title(Icon icon);

// Icons drawn only as outlines: asked for filled, they still give the outlined image.
[[nodiscard]] constexpr bool isOutlineOnly(Icon icon) noexcept {
    switch (icon) {
        case Icon::all: case Icon::attachment: case Icon::reply: case Icon::forward: case Icon::search:
        case Icon::undo: case Icon::copy: case Icon::done: case Icon::expand: case Icon::collapse:
            return true;
        default:
            return false;
    }
}

// The image asset an icon draws: "icon." + raw text + ".filled" or ".outlined".
[[nodiscard]] std::string assetName(Icon icon, bool filled);

// The icon a planned space gets when its icon name is no known raw text.
inline constexpr Icon fallbackIcon = Icon::label;

// The icons of attachment types, in this order.
inline constexpr std::array<Icon, 8> fileIcons{Icon::file,      Icon::fileText,  Icon::filePDF, Icon::fileImage,
                                               Icon::fileVideo, Icon::fileAudio, Icon::fileZip, Icon::fileTable};

// The icons offered for spaces, in case order: every icon but the views' own (all, reply,
// forward, search, undo) and those from copy onward. Made once.
[[nodiscard]] std::span<const Icon> spaceChoices();

// Icon sides, in points.
struct IconSize {
    static constexpr double regular = 20;
    static constexpr double sidebar = 18;
    static constexpr double inlineSize = 16;  // "inline" is a keyword
    static constexpr double chevron = 10;

    struct Named {
        std::string_view styleSheetName;
        double points;
    };
    // The style sheets' icon sizes, in their order.
    static constexpr std::array<Named, 4> exported{{
        {"icon-regular", regular},
        {"icon-sidebar", sidebar},
        {"icon-inline", inlineSize},
        {"icon-chevron", chevron},
    }};
};

}  // namespace velmo

template <>
struct std::hash<velmo::Icon> : velmo::RawValueHash<velmo::Icon> {};
