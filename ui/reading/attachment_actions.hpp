#pragma once
// What a user does with the attachments of the open thread: preview, open, copy, save one file or
// all files of a message, and the focused chip's keys. Every action first asks the pane for the
// file's local copy (downloading it when needed) and then hands it to the desktop. A risky file is
// never given to the desktop to open, whichever route asks: it is previewed instead.
//
// Main thread only; the actions that wait run as main-thread tasks that are never kept or
// cancelled, so a task whose chip went away still finishes.
#include <asio/any_io_executor.hpp>
#include <asio/awaitable.hpp>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/reading/attachment_chip_rule.hpp"
#include "ui/mailbox/thread_detail.hpp"

namespace velmo {

class AttachmentTransfers;
class Clipboard;
class ThreadPaneModel;

// What the actions need of the desktop.
struct AttachmentDesktop {
    using Choice = asio::awaitable<std::optional<std::filesystem::path>>;

    // Hands a file to its default application; its outcome is not looked at.
    std::function<void(const std::filesystem::path&)> open{};
    // A save dialog offering the name; the chosen path, or none when cancelled.
    std::function<Choice(std::string name)> chooseFile{};
    // A folder chooser for saving several files; the folder, or none when cancelled.
    std::function<Choice()> chooseFolder{};
    std::shared_ptr<Clipboard> clipboard{};
    // True when a fetched file's own bytes make it risky (a program, a script, a launcher).
    std::function<bool(const std::filesystem::path&)> isRiskyContent{};
    // Where the blocking file copies run; on the main executor when empty.
    asio::any_io_executor files{};
};

class AttachmentActions {
public:
    // What the actions use of the reading pane.
    struct Pane {
        std::shared_ptr<AttachmentTransfers> transfers;
        // The file's local copy, or none when it cannot be had.
        std::function<asio::awaitable<std::optional<std::filesystem::path>>(AttachmentSummary)> fetch;
        // Every file of the open thread, in message order.
        std::function<std::vector<AttachmentSummary>()> files;
        asio::any_io_executor main;
    };

    // The pane is held weakly: a fetch after it went gives no file.
    [[nodiscard]] static Pane of(const std::shared_ptr<ThreadPaneModel>& pane);

    AttachmentActions(Pane pane, AttachmentDesktop desktop);

    // Risky by the name and the declared type, or, once fetched, by the file's own bytes.
    [[nodiscard]] bool isRisky(const AttachmentSummary& file) const;

    // Focuses the file and shows it in the preview window, or closes the window when it shows it.
    void preview(const AttachmentSummary& file) const;
    // Focuses the file and opens it with its default application; a risky file is previewed.
    void open(const AttachmentSummary& file) const;
    // Puts the file on the clipboard as a file list.
    void copy(const AttachmentSummary& file) const;
    // Saves one file where the user chooses, offering its safe name.
    void save(const AttachmentSummary& file) const;
    // Saves the files into a folder the user chooses, each under a free safe name; `messageID`
    // (empty when none) is marked saving, then saved when every file was copied.
    void saveAll(std::vector<AttachmentSummary> files, std::optional<std::string> messageID) const;
    // The pane's saving handler: one file through `save`, several through `saveAll`.
    void saveAttachments(std::vector<AttachmentSummary> files, std::optional<std::string> messageID) const;

    // The focused chip's keys; true when the key was consumed. A text field holding the keyboard
    // keeps every key, and any key the chip does not take clears its focus.
    bool handleKey(const AttachmentKeyPress& press, bool hasTextFocus) const;

    // A debugging aid over every file of the open thread: "fetch" downloads them all; any other
    // mode shows the chip states in turn (as the file says, downloading at 42 %, downloading for
    // real, failed).
    void showcase(std::string_view mode) const;

private:
    struct Parts;
    static asio::awaitable<void> runPreview(std::shared_ptr<const Parts> parts, AttachmentSummary file);
    static asio::awaitable<void> runOpen(std::shared_ptr<const Parts> parts, AttachmentSummary file);
    static asio::awaitable<void> runCopy(std::shared_ptr<const Parts> parts, AttachmentSummary file);
    static asio::awaitable<void> runSave(std::shared_ptr<const Parts> parts, AttachmentSummary file);
    static asio::awaitable<void> runSaveAll(std::shared_ptr<const Parts> parts, std::vector<AttachmentSummary> files,
                                            std::string key);
    static asio::awaitable<void> runFetch(std::shared_ptr<const Parts> parts, AttachmentSummary file);
    static void previewRisky(const std::shared_ptr<const Parts>& parts, const AttachmentSummary& file);

    std::shared_ptr<const Parts> parts_;
};

// A local file as a "file://" URI (RFC 8089), its path percent-encoded.
[[nodiscard]] std::string attachmentFileURI(const std::filesystem::path& file);

}  // namespace velmo
