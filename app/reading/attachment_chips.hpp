#pragma once
// The attachments under an open message card: a wrapping row of chips, one per file, then one
// download button for the message. A click previews a file in our own preview window, a double
// click opens it (a risky file is previewed instead), a drag hands it out, and the secondary
// click offers Open, Preview, Save… and Copy. Everything a chip shows comes from the pane's
// `AttachmentTransfers`; the views keep only their hover state. Main thread only.
#include <glibmm/extraclassinit.h>
#include <gtkmm/box.h>
#include <gtkmm/label.h>
#include <gtkmm/popovermenu.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/gtk/single_child_widget.hpp"
#include "ui/observation/observable.hpp"
#include "ui/reading/attachment_chip_rule.hpp"
#include "ui/reading/model_changes.hpp"
#include "ui/reading/thread_wording.hpp"
#include "ui/mailbox/thread_detail.hpp"

namespace Gio {
class SimpleActionGroup;
}

namespace velmo {

class AttachmentPreviewWindow;
class FlowContainer;
class InlineHintSource;
class StyledButton;
class SymbolView;
class ThreadPaneModel;
struct KeyEvent;

// The download ring: a full track and the progress from twelve o'clock, clockwise, in the place
// of the 16-point kind icon. Unheard: the chip's label carries the progress.
class FileProgressRing : public Gtk::Widget {
public:
    explicit FileProgressRing(double fraction);

    void setFraction(double fraction);
    // The part of the circle drawn: never less than a short arc.
    [[nodiscard]] double trim() const noexcept;

protected:
    void measure_vfunc(Gtk::Orientation orientation, int forSize, int& minimum, int& natural, int& minimumBaseline,
                       int& naturalBaseline) const override;
    void snapshot_vfunc(const Glib::RefPtr<Gtk::Snapshot>& snapshot) override;

private:
    double fraction_ = 0;
};

class AttachmentChip : public Glib::ExtraClassInit, public SingleChildWidget {
public:
    AttachmentChip(AttachmentSummary file, std::shared_ptr<ThreadPaneModel> pane, ThreadWording wording);
    ~AttachmentChip() override;
    AttachmentChip(const AttachmentChip&) = delete;
    AttachmentChip& operator=(const AttachmentChip&) = delete;

    // Draws the chip again from the pane's state.
    void refresh();

    [[nodiscard]] const AttachmentSummary& file() const noexcept { return file_; }
    [[nodiscard]] const AttachmentChipLook& look() const noexcept { return look_; }
    [[nodiscard]] bool isRisky() const;
    [[nodiscard]] Gtk::Label& nameLabel() noexcept { return name_; }
    [[nodiscard]] Gtk::Label& detailLabel() noexcept { return detail_; }
    [[nodiscard]] StyledButton& retryButton() noexcept { return *retry_; }
    // The context menu's items, as shown now: title and whether it is enabled.
    [[nodiscard]] std::vector<std::pair<std::string, bool>> menuItems();
    void setHovered(bool hovered);
    // What the gestures do.
    void click(int count);
    void openMenu();

protected:
    Gtk::SizeRequestMode get_request_mode_vfunc() const override;
    void measure_vfunc(Gtk::Orientation orientation, int forSize, int& minimum, int& natural, int& minimumBaseline,
                       int& naturalBaseline) const override;
    void snapshot_vfunc(const Glib::RefPtr<Gtk::Snapshot>& snapshot) override;

private:
    void installMenu();
    void installDrag();

    AttachmentSummary file_;
    std::shared_ptr<ThreadPaneModel> pane_;
    ThreadWording wording_;
    bool isHovered_ = false;
    // The risk is worked out again only when the local copy changes: its bytes are read for it.
    mutable std::optional<std::filesystem::path> riskCopy_;
    mutable std::optional<bool> risky_;
    AttachmentChipLook look_;
    Gtk::Box stack_;
    std::unique_ptr<SymbolView> icon_;
    std::unique_ptr<FileProgressRing> ring_;
    Gtk::Label name_;
    Gtk::Label detail_;
    Gtk::Label retryLabel_;
    std::unique_ptr<StyledButton> retry_;
    std::unique_ptr<InlineHintSource> hint_;
    Glib::RefPtr<Gio::SimpleActionGroup> actions_;
    Gtk::PopoverMenu menu_;
};

class AttachmentRow : public Glib::ExtraClassInit, public SingleChildWidget {
public:
    AttachmentRow(std::vector<AttachmentSummary> files, std::shared_ptr<ThreadPaneModel> pane, ThreadWording wording,
                  std::string messageID);
    ~AttachmentRow() override;
    AttachmentRow(const AttachmentRow&) = delete;
    AttachmentRow& operator=(const AttachmentRow&) = delete;

    [[nodiscard]] const std::vector<std::unique_ptr<AttachmentChip>>& chips() const noexcept { return chips_; }
    [[nodiscard]] StyledButton& downloadButton() noexcept { return *download_; }
    [[nodiscard]] const AttachmentDownloadButton& downloadLook() const noexcept { return downloadLook_; }
    // The preview window this row shows, when the previewed file is one of its own.
    [[nodiscard]] AttachmentPreviewWindow* previewWindow() const noexcept { return preview_.get(); }

private:
    void refresh();
    void refreshPreview();
    [[nodiscard]] bool holds(const std::string& fileID) const;

    std::vector<AttachmentSummary> files_;
    std::shared_ptr<ThreadPaneModel> pane_;
    std::string messageID_;
    std::unique_ptr<FlowContainer> flow_;
    std::vector<std::unique_ptr<AttachmentChip>> chips_;
    Gtk::Label downloadTitle_;
    std::unique_ptr<StyledButton> download_;
    std::unique_ptr<InlineHintSource> downloadHint_;
    AttachmentDownloadButton downloadLook_;
    std::unique_ptr<AttachmentPreviewWindow> preview_;
    std::string previewID_;
    ModelChanges::Subscription subscription_;
};

// The focused chip's keys on the open thread's pane, from the main window's keyboard monitor; true when
// consumed.
bool handleAttachmentKey(const KeyEvent& event, const std::shared_ptr<ThreadPaneModel>& pane);

}  // namespace velmo
