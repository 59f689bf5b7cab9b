/*
 * Carries out the user's attachment actions as tasks on the main executor, each getting the local
 * copy and passing it to the preview, the desktop or the clipboard. The public methods do what
 * needs no waiting, such as moving the focus, then spawn a static coroutine that owns the file and
 * the shared parts, so the AttachmentActions object may go away first. Focus and preview live in
 * AttachmentTransfers and can change during a wait, so a preview checks the focus again after its
 * fetch. Opening judges risk both before and after the fetch, and both routes end in previewRisky.
 */
#include "ui/reading/attachment_actions.hpp"

#include <algorithm>
#include <exception>
#include <utility>

#include "core/content/attachment_file_name.hpp"
#include "core/sync/attachment_safety.hpp"
#include "platform/async/run_on.hpp"
#include "platform/async/task.hpp"
#include "platform/clipboard/clipboard.hpp"
#include "ui/reading/attachment_saving.hpp"
#include "ui/reading/attachment_transfers.hpp"
#include "ui/reading/thread_pane_model.hpp"

namespace velmo {

// Const once built and shared by the running tasks. `pane.transfers` and `pane.fetch` are used
// without a check and must be set; `pane.files` and the members of the desktop may be empty.
struct AttachmentActions::Parts {
    Pane pane;
    AttachmentDesktop desktop;

    [[nodiscard]] const asio::any_io_executor& fileExecutor() const {
        return desktop.files ? desktop.files : pane.main;
    }
    // Judges the copy under its own file name, which can differ from the declared one. The content
    // check runs only when name and type raise no concern and the desktop supplies one.
    [[nodiscard]] bool isRiskyCopy(const std::filesystem::path& local, const AttachmentSummary& file) const {
        if (AttachmentSafety::isRisky(local.filename().string(), file.mimeType)) return true;
        return desktop.isRiskyContent && desktop.isRiskyContent(local);
    }
};

namespace {

// File managers paste a copied file from this list; plain text readers get the path.
constexpr const char* kAttachmentGnomeCopiedFiles = "x-special/gnome-copied-files";
constexpr const char* kAttachmentURIList = "text/uri-list";

// Keeps "/" so the path retains its separators. "%" is not in the set and becomes "%25", so a name
// that holds "%20" is not read back as a space.
bool attachmentUnreservedInPath(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~' || c == '/';
}

// A copy off the main thread: true when the file landed.
asio::awaitable<bool> attachmentSaveOne(std::filesystem::path local, std::filesystem::path destination) {
    // A failure becomes false instead of leaving the coroutine, so the caller's task goes on. The
    // paths are taken by value because the coroutine may run after the caller's variables are
    // gone.
    try {
        AttachmentSaving::copy(local, destination);
        co_return true;
    } catch (const std::exception&) {
        co_return false;
    }
}

asio::awaitable<bool> attachmentExportOne(std::filesystem::path local, AttachmentSummary file,
                                          std::filesystem::path folder) {
    // As in attachmentSaveOne, a failure turns into false, which lets runSaveAll carry on with the
    // remaining files. Here only the folder is given; the name in it is derived from the file's
    // name and type.
    try {
        AttachmentSaving::exportFile(local, file.filename, file.mimeType, folder);
        co_return true;
    } catch (const std::exception&) {
        co_return false;
    }
}

}  // namespace

std::string attachmentFileURI(const std::filesystem::path& file) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string uri = "file://";
    for (const char raw : file.string()) {
        // Where char is signed, a byte above 127 would be negative and index outside kHex. A
        // space, 0x20, gives digits 2 and 0, so "%20"; a two-byte UTF-8 letter such as 0xC3 0xAB
        // becomes "%C3%AB".
        const auto c = static_cast<unsigned char>(raw);
        if (attachmentUnreservedInPath(c)) {
            uri += raw;
        } else {
            uri += '%';
            uri += kHex[c >> 4];
            uri += kHex[c & 0xF];
        }
    }
    return uri;
}

AttachmentActions::Pane AttachmentActions::of(const std::shared_ptr<ThreadPaneModel>& pane) {
    // The tasks own the parts and the parts own these functions, so a strong pointer here would
    // keep a closed pane alive for as long as the actions exist.
    const std::weak_ptr<ThreadPaneModel> weak = pane;
    Pane made;
    made.transfers = pane->transfers;
    made.main = pane->mainExecutor();
    made.fetch = [weak](AttachmentSummary file) -> asio::awaitable<std::optional<std::filesystem::path>> {
        // The strong pointer lives in the coroutine frame, so a pane that is still there when the
        // fetch starts stays alive until its download ends.
        const auto held = weak.lock();
        if (!held) co_return std::nullopt;
        co_return co_await held->download(std::move(file));
    };
    made.files = [weak] {
        const auto held = weak.lock();
        return held ? held->files(std::nullopt) : std::vector<AttachmentSummary>{};
    };
    return made;
}

AttachmentActions::AttachmentActions(Pane pane, AttachmentDesktop desktop)
    : parts_(std::make_shared<const Parts>(Parts{std::move(pane), std::move(desktop)})) {}

bool AttachmentActions::isRisky(const AttachmentSummary& file) const {
    if (AttachmentSafety::isRisky(file.filename, file.mimeType)) return true;
    const auto& transfers = parts_->pane.transfers->transfers();
    const auto found = transfers.find(file.id());
    if (found == transfers.end()) return false;
    // Null unless the transfer has finished, so a file that is still downloading or has failed is
    // judged by name and type alone.
    const auto* ready = std::get_if<AttachmentTransfers::Transfer::Ready>(&found->second.value);
    return ready != nullptr && parts_->isRiskyCopy(ready->url, file);
}

void AttachmentActions::preview(const AttachmentSummary& file) const {
    auto& transfers = *parts_->pane.transfers;
    transfers.setFocused(file.id());
    // Asking for the file already on show closes it, and nothing is fetched. The focus stays on
    // the file either way.
    if (const auto& shown = transfers.preview(); shown && shown->fileID == file.id()) {
        transfers.setPreview(std::nullopt);
        return;
    }
    // The lambda is not a coroutine itself: it passes copies into runPreview's parameters, which
    // live in the coroutine frame until the task ends.
    auto body = [parts = parts_, file] { return runPreview(parts, file); };
    Task::spawn(parts_->pane.main, std::move(body));
}

asio::awaitable<void> AttachmentActions::runPreview(std::shared_ptr<const Parts> parts, AttachmentSummary file) {
    const std::optional<std::filesystem::path> local = co_await parts->pane.fetch(file);
    if (!local) co_return;
    auto& transfers = *parts->pane.transfers;
    // The focus may have moved during the fetch. If file A is slow and the user previews B
    // meanwhile, A's late copy is dropped and B stays on show.
    if (!AttachmentChipRule::previewWins(transfers.focused(), file.id())) co_return;
    transfers.setPreview(AttachmentPreview{file.id(), *local});
}

void AttachmentActions::previewRisky(const std::shared_ptr<const Parts>& parts, const AttachmentSummary& file) {
    const auto& shown = parts->pane.transfers->preview();
    // preview() toggles, so without this check opening a risky file a second time would close its
    // preview.
    if (shown && shown->fileID == file.id()) return;
    // The temporary object builds its own Parts from copies, and the task it spawns shares them,
    // so it may be destroyed at once.
    AttachmentActions(parts->pane, parts->desktop).preview(file);
}

void AttachmentActions::open(const AttachmentSummary& file) const {
    parts_->pane.transfers->setFocused(file.id());
    // Already known risk skips the open task. A file not yet fetched can only be judged by name
    // and type here, which is why runOpen asks again.
    if (isRisky(file)) {
        previewRisky(parts_, file);
        return;
    }
    auto body = [parts = parts_, file] { return runOpen(parts, file); };
    Task::spawn(parts_->pane.main, std::move(body));
}

asio::awaitable<void> AttachmentActions::runOpen(std::shared_ptr<const Parts> parts, AttachmentSummary file) {
    const std::optional<std::filesystem::path> local = co_await parts->pane.fetch(file);
    if (!local) co_return;
    // The local copy's name and bytes are checked again: the sender chose the declared type.
    if (parts->isRiskyCopy(*local, file)) {
        previewRisky(parts, file);
        co_return;
    }
    // Closes whatever preview is showing, even another file's, before the file goes to its
    // application.
    parts->pane.transfers->setPreview(std::nullopt);
    if (parts->desktop.open) parts->desktop.open(*local);
}

void AttachmentActions::copy(const AttachmentSummary& file) const {
    auto body = [parts = parts_, file] { return runCopy(parts, file); };
    Task::spawn(parts_->pane.main, std::move(body));
}

asio::awaitable<void> AttachmentActions::runCopy(std::shared_ptr<const Parts> parts, AttachmentSummary file) {
    const std::optional<std::filesystem::path> local = co_await parts->pane.fetch(file);
    // The clipboard is looked at only after the fetch, so a copy without one still downloads the
    // file.
    if (!local || !parts->desktop.clipboard) co_return;
    const std::string uri = attachmentFileURI(*local);
    // RFC 2483 section 5: a URI list's lines end in CRLF.
    std::vector<ClipboardItem> items{{kAttachmentURIList, uri + "\r\n"}, {kAttachmentGnomeCopiedFiles, "copy\n" + uri}};
    parts->desktop.clipboard->setContent(local->string(), std::move(items));
}

void AttachmentActions::save(const AttachmentSummary& file) const {
    auto body = [parts = parts_, file] { return runSave(parts, file); };
    Task::spawn(parts_->pane.main, std::move(body));
}

asio::awaitable<void> AttachmentActions::runSave(std::shared_ptr<const Parts> parts, AttachmentSummary file) {
    const std::optional<std::filesystem::path> local = co_await parts->pane.fetch(file);
    // The fetch comes before the dialog, so a file that cannot be had never asks the user for a
    // place.
    if (!local || !parts->desktop.chooseFile) co_return;
    const std::string name = AttachmentFileName::safeName(file.filename, file.mimeType);
    const std::optional<std::filesystem::path> chosen = co_await parts->desktop.chooseFile(name);
    if (!chosen) co_return;
    // A failed copy is dropped: nothing is shown for a single save.
    auto copying = [from = *local, to = *chosen] { return attachmentSaveOne(from, to); };
    co_await runOn(parts->fileExecutor(), std::move(copying));
}

void AttachmentActions::saveAll(std::vector<AttachmentSummary> files, std::optional<std::string> messageID) const {
    // No message ID becomes the empty string, which then serves as the key for the saving marks.
    auto body = [parts = parts_, files = std::move(files), key = messageID.value_or("")] {
        return runSaveAll(parts, files, key);
    };
    Task::spawn(parts_->pane.main, std::move(body));
}

asio::awaitable<void> AttachmentActions::runSaveAll(std::shared_ptr<const Parts> parts,
                                                    std::vector<AttachmentSummary> files, std::string key) {
    // Unlike a single save, the folder is asked for before any fetch, so cancelling downloads
    // nothing and sets no mark.
    if (!parts->desktop.chooseFolder) co_return;
    const std::optional<std::filesystem::path> folder = co_await parts->desktop.chooseFolder();
    if (!folder) co_return;
    // From here the message shows as saving until the closing markSaving call, which clears that
    // mark and sets the saved one only if nothing failed.
    parts->pane.transfers->markSaving(key, true, false);
    bool allSaved = true;
    // One file at a time: the next fetch starts after the previous copy has ended. A failed file
    // lowers `allSaved` for good but does not stop the rest.
    for (const auto& file : files) {
        const std::optional<std::filesystem::path> local = co_await parts->pane.fetch(file);
        if (!local) {
            allSaved = false;
            continue;
        }
        auto copying = [from = *local, file, to = *folder] { return attachmentExportOne(from, file, to); };
        const bool copied = co_await runOn(parts->fileExecutor(), std::move(copying));
        allSaved = allSaved && copied;
    }
    parts->pane.transfers->markSaving(key, false, allSaved);
}

void AttachmentActions::saveAttachments(std::vector<AttachmentSummary> files,
                                        std::optional<std::string> messageID) const {
    // Only exactly one file takes the save dialog; any other count goes through the folder
    // chooser.
    if (files.size() == 1) {
        save(files.front());
        return;
    }
    saveAll(std::move(files), std::move(messageID));
}

bool AttachmentActions::handleKey(const AttachmentKeyPress& press, bool hasTextFocus) const {
    auto& transfers = *parts_->pane.transfers;
    // A copy, because the calls below change the focus while its old value is still needed for the
    // lookup.
    const std::optional<std::string> focused = transfers.focused();
    if (!focused) return false;
    if (hasTextFocus) {
        transfers.setFocused(std::nullopt);
        return false;
    }
    const auto files = parts_->pane.files ? parts_->pane.files() : std::vector<AttachmentSummary>{};
    const auto file = std::find_if(files.begin(), files.end(), [&](const auto& f) { return f.id() == *focused; });
    // The focused file is no longer in the thread, so the stale focus is dropped and the key is
    // left to others.
    if (file == files.end()) {
        transfers.setFocused(std::nullopt);
        return false;
    }
    const AttachmentKeyEffect effect = AttachmentChipRule::keyEffect(press);
    switch (effect) {
        case AttachmentKeyEffect::preview: preview(*file); break;
        case AttachmentKeyEffect::open: open(*file); break;
        case AttachmentKeyEffect::copy: copy(*file); break;
        case AttachmentKeyEffect::escape:
            // Escape works in two steps: the first press closes an open preview and keeps the
            // focus, the next one clears the focus.
            if (transfers.preview()) {
                transfers.setPreview(std::nullopt);
            } else {
                transfers.setFocused(std::nullopt);
            }
            break;
        case AttachmentKeyEffect::clearFocus: transfers.setFocused(std::nullopt); break;
    }
    return AttachmentChipRule::consumes(effect);
}

void AttachmentActions::showcase(std::string_view mode) const {
    const auto files = parts_->pane.files ? parts_->pane.files() : std::vector<AttachmentSummary>{};
    auto& transfers = *parts_->pane.transfers;
    for (std::size_t index = 0; index < files.size(); ++index) {
        const AttachmentSummary& file = files[index];
        auto fetching = [parts = parts_, file] { return runFetch(parts, file); };
        if (mode == "fetch") {
            Task::spawn(parts_->pane.main, std::move(fetching));
            continue;
        }
        // The position picks the state, so files 0 to 3 show the four cases and file 4 starts
        // again with remote.
        switch (index % 4) {
            case 0: transfers.setState(AttachmentChipState::remote(), file); break;
            case 1: transfers.setState(AttachmentChipState::downloading(0.42), file); break;
            case 2: Task::spawn(parts_->pane.main, std::move(fetching)); break;
            default: transfers.setState(AttachmentChipState::failed(AttachmentFailure::Case::failed), file); break;
        }
    }
}

asio::awaitable<void> AttachmentActions::runFetch(std::shared_ptr<const Parts> parts, AttachmentSummary file) {
    // The path is ignored; the fetch runs only for its effect on the pane's transfers.
    co_await parts->pane.fetch(std::move(file));
}

}  // namespace velmo
