#pragma once
#include <cstddef>
#include <functional>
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

}  // namespace velmo

template <>
struct std::hash<velmo::Icon> : velmo::RawValueHash<velmo::Icon> {};
