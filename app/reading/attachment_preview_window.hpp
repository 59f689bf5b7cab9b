#pragma once
// Our own preview of a fetched attachment: an image drawn from the file's bytes, text read-only,
// anything else by its kind icon, name and size. Web pages and SVG drawings are shown as their
// text: nothing in a preview runs a script or fetches anything. Main thread only.
#include <gtkmm/box.h>
#include <gtkmm/window.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "ui/mailbox/thread_detail.hpp"

namespace velmo {

class AttachmentPreviewWindow : public Gtk::Window {
public:
    enum class Shows { image, text, summary };

    // `onClosed` runs when the user closes the window (the close button, Escape or Space); the
    // owner then lets it go.
    AttachmentPreviewWindow(const AttachmentSummary& file, const std::filesystem::path& local,
                            std::optional<std::string> sizeText, std::function<void()> onClosed);
    ~AttachmentPreviewWindow() override;

    [[nodiscard]] Shows shows() const noexcept { return shows_; }
    [[nodiscard]] const std::filesystem::path& local() const noexcept { return local_; }
    // The shown text, while the window shows text.
    [[nodiscard]] std::string shownText() const;

private:
    void showSummary(const AttachmentSummary& file, const std::optional<std::string>& sizeText);
    void userClosed();

    std::filesystem::path local_;
    std::function<void()> onClosed_;
    Shows shows_ = Shows::summary;
    std::unique_ptr<Gtk::Widget> content_;
    std::unique_ptr<Gtk::Box> summary_;
    std::vector<std::unique_ptr<Gtk::Widget>> parts_;
};

// How the preview shows a file of these bytes and name.
[[nodiscard]] AttachmentPreviewWindow::Shows attachmentPreviewKind(std::string_view head, const std::string& filename);

}  // namespace velmo
