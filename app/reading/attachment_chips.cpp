/*
 * Draws a message's attachments as a wrapping row of chips and a download button, and turns
 * clicks, menu choices, drags and keys into actions on the pane. The row observes the pane's
 * transfers; a change refreshes the chips, the button and the preview window in that order. A chip
 * computes a complete look from the transfer state, its hover state and its risk, and touches its
 * widgets only when that look differs from the last. User actions do not alter the widgets
 * directly: they go to the pane or its attachment actions, and the result comes back through the
 * observed transfers.
 */
#include "app/reading/attachment_chips.hpp"

#include <gdk/gdkkeysyms.h>
#include <giomm/menu.h>
#include <giomm/menuitem.h>
#include <giomm/simpleactiongroup.h>
#include <gtk/gtk.h>
#include <gtkmm/dragsource.h>
#include <gtkmm/eventcontrollerkey.h>
#include <gtkmm/eventcontrollermotion.h>
#include <gtkmm/gestureclick.h>
#include <gtkmm/snapshot.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

#include "app/design/drag_preview_card.hpp"
#include "app/design/flow_layout.hpp"
#include "app/design/focus_ring_drawing.hpp"
#include "app/design/inline_hint.hpp"
#include "app/design/styled_button.hpp"
#include "app/design/symbol_view.hpp"
#include "app/design/text_fonts.hpp"
#include "app/design/token_colors.hpp"
#include "app/gtk/context_menu.hpp"
#include "app/reading/attachment_desktop.hpp"
#include "app/reading/attachment_drag_item.hpp"
#include "app/reading/attachment_preview_window.hpp"
#include "core/content/attachment_file_name.hpp"
#include "platform/async/async_runtime.hpp"
#include "ui/design/drag_preview_lines.hpp"
#include "ui/design/gtk_token_sheet.hpp"
#include "ui/design/key_hint_style.hpp"
#include "ui/design/spacing.hpp"
#include "ui/design/text_style.hpp"
#include "ui/reading/attachment_kind.hpp"
#include "ui/reading/attachment_transfers.hpp"
#include "ui/reading/attachment_wording.hpp"
#include "ui/reading/thread_pane_model.hpp"
#include "ui/reading/thread_toolbar.hpp"
#include "ui/window/key_event.hpp"

namespace velmo {
namespace {

// Prefix of the menu's action names, as in "chip.open". The group is inserted and removed under
// this same name, and the items would find no action under another.
constexpr const char* kChipMenuGroup = "chip";

// GTK takes a default accessible role from the widget class, so it is set while the class is
// initialised and not on an instance.
void chipButtonClassInit(void* klass, void*) {
    gtk_widget_class_set_accessible_role(GTK_WIDGET_CLASS(klass), GTK_ACCESSIBLE_ROLE_BUTTON);
}

void rowGroupClassInit(void* klass, void*) {
    gtk_widget_class_set_accessible_role(GTK_WIDGET_CLASS(klass), GTK_ACCESSIBLE_ROLE_GROUP);
}

// CSS classes add up, so the earlier text colour has to go before the new one is added. A token
// outside these three would stay on the widget after the next call.
void chipPaint(Gtk::Widget& widget, ColorToken token) {
    for (const ColorToken other : {ColorToken::textPrimary, ColorToken::textSecondary, ColorToken::textTertiary}) {
        widget.remove_css_class(GtkTokenSheet::foregroundClass(other));
    }
    widget.add_css_class(GtkTokenSheet::foregroundClass(token));
}

// The -1 ends GTK's variable argument list of property and value pairs.
void chipAccessibleName(Gtk::Widget& widget, const std::string& name) {
    gtk_accessible_update_property(GTK_ACCESSIBLE(widget.gobj()), GTK_ACCESSIBLE_PROPERTY_LABEL, name.c_str(), -1);
}

// Hides the widget from assistive technology while it stays visible on screen.
void chipUnheard(Gtk::Widget& widget) {
    gtk_accessible_update_state(GTK_ACCESSIBLE(widget.gobj()), GTK_ACCESSIBLE_STATE_HIDDEN, TRUE, -1);
}

// The note is the one part that varies, which is why refresh() compares it alone to decide whether
// the hint must be rebuilt.
InlineHintLabel chipHint(const std::string& note) {
    return {std::string(AttachmentWording::preview), std::string(KeyHintLook::space), note};
}

}  // namespace

// Progress ring.

FileProgressRing::FileProgressRing(double fraction) : Glib::ObjectBase("VelmoFileProgressRing") {
    setFraction(fraction);
    chipUnheard(*this);
}

void FileProgressRing::setFraction(double fraction) {
    // NaN is caught first because std::clamp would hand it back unchanged, and as NaN never equals
    // itself the check below would then redraw on every call. Otherwise 1.4 becomes 1 and -0.2
    // becomes 0.
    const double clamped = std::isnan(fraction) ? 0 : std::clamp(fraction, 0.0, 1.0);
    if (clamped == fraction_) return;
    fraction_ = clamped;
    queue_draw();
}

// Raises only what is drawn; fraction_ keeps the real value, so a download at 0 still shows an
// arc.
double FileProgressRing::trim() const noexcept { return std::max(AttachmentChipRule::ringMinimumTrim, fraction_); }

void FileProgressRing::measure_vfunc(Gtk::Orientation, int, int& minimum, int& natural, int& minimumBaseline,
                                     int& naturalBaseline) const {
    // The orientation is ignored because the ring is square. A baseline of -1 tells GTK there is
    // none.
    minimum = natural = static_cast<int>(AttachmentChipRule::iconSide);
    minimumBaseline = naturalBaseline = -1;
}

void FileProgressRing::snapshot_vfunc(const Glib::RefPtr<Gtk::Snapshot>& snapshot) {
    const double side = AttachmentChipRule::iconSide;
    const Gdk::Rectangle bounds(0, 0, static_cast<int>(side), static_cast<int>(side));
    const auto cr = snapshot->append_cairo(bounds);
    const double centre = side / 2;
    // A stroke is centred on its path, so half the line width falls outside the radius; the inset
    // leaves room for it within the bounds.
    const double radius = centre - AttachmentChipRule::ringInset;
    cr->set_line_width(AttachmentChipRule::ringLineWidth);
    const Gdk::RGBA track = tokenColor(ColorToken::separator);
    cr->set_source_rgba(track.get_red(), track.get_green(), track.get_blue(), track.get_alpha());
    cr->set_line_cap(Cairo::Context::LineCap::BUTT);
    cr->arc(centre, centre, radius, 0, 2 * std::numbers::pi);
    cr->stroke();
    // From twelve o'clock, clockwise.
    const double start = -std::numbers::pi / 2;
    const Gdk::RGBA progress = tokenColor(ColorToken::textSecondary);
    cr->set_source_rgba(progress.get_red(), progress.get_green(), progress.get_blue(), progress.get_alpha());
    cr->set_line_cap(Cairo::Context::LineCap::ROUND);
    // Cairo's y axis points down, so growing angles turn clockwise. A trim of 0.25 runs from -π/2
    // to 0, from twelve to three o'clock.
    cr->arc(centre, centre, radius, start, start + 2 * std::numbers::pi * trim());
    cr->stroke();
}

// Chip.

AttachmentChip::AttachmentChip(AttachmentSummary file, std::shared_ptr<ThreadPaneModel> pane, ThreadWording wording)
    : Glib::ObjectBase("VelmoAttachmentChip"),
      Glib::ExtraClassInit(chipButtonClassInit),
      file_(std::move(file)),
      pane_(std::move(pane)),
      wording_(std::move(wording)),
      stack_(Gtk::Orientation::HORIZONTAL, static_cast<int>(AttachmentChipRule::spacing)),
      actions_(Gio::SimpleActionGroup::create()) {
    // The view points into file_, the chip's own member, and not into the constructor's argument,
    // which has been moved from.
    const std::optional<std::string_view> mime =
        file_.mimeType ? std::optional<std::string_view>(*file_.mimeType) : std::nullopt;
    // The kind is chosen once, as the file never changes during a chip's life; refresh() only
    // shows, hides or recolours the icon.
    icon_ = std::make_unique<SymbolView>(AttachmentKind::icon(file_.filename, mime), AttachmentChipRule::iconSide);
    icon_->set_valign(Gtk::Align::CENTER);
    ring_ = std::make_unique<FileProgressRing>(0);
    ring_->set_valign(Gtk::Align::CENTER);
    applyTextStyle(name_, TextStyle::metadata);
    chipPaint(name_, ColorToken::textPrimary);
    name_.set_text(file_.filename);
    name_.set_single_line_mode(true);
    name_.set_ellipsize(Pango::EllipsizeMode::MIDDLE);
    name_.set_xalign(0);
    applyTextStyle(detail_, TextStyle::metadata, true);
    chipPaint(detail_, ColorToken::textSecondary);
    detail_.set_single_line_mode(true);
    applyTextStyle(retryLabel_, TextStyle::metadata);
    chipPaint(retryLabel_, ColorToken::textPrimary);
    retryLabel_.set_text(std::string(ThreadWording::tryAgain));
    retry_ = std::make_unique<StyledButton>(BareButtonStyle{Radius::chip, std::nullopt, 0}, retryLabel_);
    retry_->set_valign(Gtk::Align::CENTER);
    retry_->signalClicked().connect([this] { pane_->retryDownload(file_); });
    // All parts go into the box now, and refresh() switches their visibility. The ring follows the
    // icon directly, so either one appears at the chip's leading edge.
    for (Gtk::Widget* part : std::initializer_list<Gtk::Widget*>{icon_.get(), ring_.get(), &name_, &detail_,
                                                                  retry_.get()}) {
        stack_.append(*part);
    }
    stack_.set_margin_start(static_cast<int>(AttachmentChipRule::horizontalPadding));
    stack_.set_margin_end(static_cast<int>(AttachmentChipRule::horizontalPadding));
    stack_.set_valign(Gtk::Align::CENTER);

    auto motion = Gtk::EventControllerMotion::create();
    motion->signal_enter().connect([this](double, double) { setHovered(true); });
    motion->signal_leave().connect([this] { setHovered(false); });
    add_controller(motion);
    // The double click arrives as the second press of the same gesture, after the single click.
    auto clicks = Gtk::GestureClick::create();
    // Leaves the secondary button to the context menu.
    clicks->set_button(GDK_BUTTON_PRIMARY);
    clicks->signal_pressed().connect([this](int count, double, double) { click(count); });
    add_controller(clicks);
    installMenu();
    installDrag();
    // Comes last because it fills the labels, sets the retry button and wraps the finished box in
    // the hint that becomes the chip's child.
    refresh();
}

// A GTK popover must be unparented before its parent goes. The child is then released before the
// hint that it points to is destroyed, the same order refresh() keeps.
AttachmentChip::~AttachmentChip() {
    menu_.unparent();
    insert_action_group(kChipMenuGroup, nullptr);
    setChild(nullptr);
    hint_.reset();
}

// Answers from a cache keyed by the path of the downloaded copy. Before any download the path is
// empty and equals the initial riskCopy_, so the test on risky_ is what makes the first call work
// the answer out. When a copy becomes ready the path differs and the risk is judged again; later
// refreshes with the same path reuse the result.
bool AttachmentChip::isRisky() const {
    std::optional<std::filesystem::path> copy;
    const auto& transfers = pane_->transfers->transfers();
    if (const auto found = transfers.find(file_.id()); found != transfers.end()) {
        if (const auto* ready = std::get_if<AttachmentTransfers::Transfer::Ready>(&found->second.value)) {
            copy = ready->url;
        }
    }
    if (!risky_ || copy != riskCopy_) {
        riskCopy_ = copy;
        risky_ = attachmentActions(pane_).isRisky(file_);
    }
    return *risky_;
}

void AttachmentChip::refresh() {
    const auto& transfers = *pane_->transfers;
    const bool isFocused = transfers.focused() == file_.id();
    auto look = AttachmentChipRule::look(file_, transfers.state(file_), isFocused, isHovered_, isRisky(), wording_,
                                         pane_->locale);
    // The test on hint_ lets the first call through even if the computed look equals a default
    // one; without it the chip could be left with no child.
    if (look == look_ && hint_) return;
    // Taken before look_ is overwritten, since afterwards the old note is gone.
    const bool noteChanged = !hint_ || look.hintNote != look_.hintNote;
    look_ = std::move(look);
    icon_->set_visible(look_.icon.has_value());
    if (look_.icon) chipPaint(*icon_, look_.iconColour);
    ring_->set_visible(look_.ringTrim.has_value());
    // Kept in a local because the pointer taken from it below points inside it.
    const AttachmentChipState state = transfers.state(file_);
    if (const auto* downloading = std::get_if<AttachmentChipState::Downloading>(&state.value)) {
        ring_->setFraction(downloading->progress);
    }
    detail_.set_visible(look_.detail.has_value());
    detail_.set_text(look_.detail.value_or(""));
    retry_->set_visible(look_.showsRetry);
    // The label goes on the inner button, the widget that assistive technology meets, and not on
    // its wrapper.
    chipAccessibleName(retry_->button(), look_.retryAccessibilityLabel);
    chipAccessibleName(*this, look_.accessibilityLabel);
    if (noteChanged) {
        // The old source lets the content go before the new one takes it.
        setChild(nullptr);
        hint_.reset();
        hint_ = std::make_unique<InlineHintSource>(stack_, chipHint(look_.hintNote), InlineHintEdge::aboveLeading,
                                                   false, true);
        setChild(hint_.get());
    }
    // The fill and the focus ring are painted by snapshot_vfunc from look_, so new label texts
    // alone would not be enough to bring them up to date.
    queue_draw();
}

void AttachmentChip::setHovered(bool hovered) {
    if (hovered == isHovered_) return;
    isHovered_ = hovered;
    refresh();
}

// A double click comes through here twice, with 1 and then 2, so the file is previewed and then
// opened. A third press in the same run has a count of 3 and does nothing.
void AttachmentChip::click(int count) {
    const auto actions = attachmentActions(pane_);
    if (count == 1) actions.preview(file_);
    if (count == 2) actions.open(file_);
}

// The actions are looked up from the pane at each activation, so none of them holds state from the
// time the menu was built. Inserting the group on the chip lets the popover, its child, resolve
// the "chip." names.
void AttachmentChip::installMenu() {
    actions_->add_action("open", [this] { attachmentActions(pane_).open(file_); });
    actions_->add_action("preview", [this] { attachmentActions(pane_).preview(file_); });
    actions_->add_action("save", [this] { attachmentActions(pane_).save(file_); });
    actions_->add_action("copy", [this] { attachmentActions(pane_).copy(file_); });
    insert_action_group(kChipMenuGroup, actions_);
    attachContextMenu(*this, menu_, [this] { openMenu(); });
}

// The order is tied to the entries table in openMenu(), which pairs titles with actions by index;
// a change here needs the same change there.
std::vector<std::pair<std::string, bool>> AttachmentChip::menuItems() {
    const bool risky = isRisky();
    return {{std::string(AttachmentWording::open), !risky},
            {std::string(AttachmentWording::preview), true},
            {std::string(AttachmentWording::save), true},
            {std::string(AttachmentWording::copy), true}};
}

void AttachmentChip::openMenu() {
    const auto items = menuItems();
    // A Gio menu item has no enabled flag of its own: GTK greys it out through its action. Open is
    // the only item whose state varies, so the first entry is enough.
    if (auto open = std::dynamic_pointer_cast<Gio::SimpleAction>(actions_->lookup_action("open"))) {
        open->set_enabled(items.front().second);
    }
    auto menu = Gio::Menu::create();
    const std::string group(kChipMenuGroup);
    // Read alongside menuItems(): index 0 gives the Open title the action "chip.open" and the key
    // Return, while index 2, Save, has no key.
    const std::pair<const char*, const char*> entries[] = {
        {"open", "Return"}, {"preview", "space"}, {"save", nullptr}, {"copy", "<Control>c"}};
    for (std::size_t k = 0; k < items.size(); ++k) {
        auto item = Gio::MenuItem::create(items[k].first, group + "." + entries[k].first);
        if (entries[k].second != nullptr) {
            // Shows the key beside the title. Key presses on a focused chip come in through
            // handleAttachmentKey().
            item->set_attribute_value("accel", Glib::Variant<Glib::ustring>::create(entries[k].second));
        }
        menu->append_item(item);
    }
    menu_.set_menu_model(menu);
    menu_.popup();
}

void AttachmentChip::installDrag() {
    auto drag = Gtk::DragSource::create();
    drag->set_actions(Gdk::DragAction::COPY);
    // The content is made when a drag is about to start, and the file itself is fetched through
    // the item's callback. The trailing false connects this ahead of the signal's default handler.
    drag->signal_prepare().connect(
        [this](double, double) {
            AttachmentDragItem item;
            item.filename = AttachmentFileName::safeName(file_.filename, file_.mimeType);
            // Holds the pane weakly and the file by value, as the fetch may run after the chip is
            // gone; it yields no path if the pane went too. Once locked, the pane stays alive
            // until the download ends. The coroutine reads its captures from the closure, so the
            // closure has to outlive it.
            item.fetch = [pane = std::weak_ptr<ThreadPaneModel>(pane_),
                          file = file_]() -> asio::awaitable<std::optional<std::filesystem::path>> {
                const auto held = pane.lock();
                if (!held) co_return std::nullopt;
                co_return co_await held->download(file);
            };
            return attachmentDragContent(std::move(item), pane_->mainExecutor(), AsyncRuntime::shared().blocking());
        },
        false);
    drag->signal_drag_begin().connect([this](const Glib::RefPtr<Gdk::Drag>& started) {
        // The card shows the name as the message gives it, while the dragged item carries the
        // cleaned one from safeName().
        showAsDragIcon(started, DragPreviewLines::files({file_.filename}, pane_->locale));
    });
    add_controller(drag);
}

// Width and height do not depend on each other, so GTK can measure each without a size for the
// other.
Gtk::SizeRequestMode AttachmentChip::get_request_mode_vfunc() const { return Gtk::SizeRequestMode::CONSTANT_SIZE; }

void AttachmentChip::measure_vfunc(Gtk::Orientation orientation, int forSize, int& minimum, int& natural,
                                   int& minimumBaseline, int& naturalBaseline) const {
    SingleChildWidget::measure_vfunc(orientation, forSize, minimum, natural, minimumBaseline, naturalBaseline);
    if (orientation == Gtk::Orientation::HORIZONTAL) {
        // The name gives way in the middle once the chip reaches its widest.
        const int cap = static_cast<int>(AttachmentChipRule::maximumWidth);
        // The minimum is capped first because std::clamp needs its lower bound to be no greater
        // than the upper, and GTK needs a natural size no smaller than the minimum. With a cap of
        // 200, sizes of 260 and 300 both become 200, while 60 and 90 stay as they are.
        minimum = std::min(minimum, cap);
        natural = std::clamp(natural, minimum, cap);
    } else {
        const int height = static_cast<int>(AttachmentChipRule::height);
        // The rule's height is a floor and not a fixed size, so larger text makes the chip taller
        // instead of being cut off.
        minimum = std::max(minimum, height);
        natural = std::max(natural, height);
    }
    minimumBaseline = naturalBaseline = -1;
}

void AttachmentChip::snapshot_vfunc(const Glib::RefPtr<Gtk::Snapshot>& snapshot) {
    graphene_rect_t bounds;
    graphene_rect_init(&bounds, 0, 0, static_cast<float>(get_width()), static_cast<float>(get_height()));
    GskRoundedRect shape;
    gsk_rounded_rect_init_from_rect(&shape, &bounds, static_cast<float>(AttachmentChipRule::radius));
    // The clip holds the ground only and is popped before the child and the ring are drawn. A ring
    // outside the edge would be cut away by it. Every push needs its pop before the snapshot ends.
    gtk_snapshot_push_rounded_clip(snapshot->gobj(), &shape);
    const Gdk::RGBA ground = tokenColor(look_.fill);
    gtk_snapshot_append_color(snapshot->gobj(), ground.gobj(), &bounds);
    gtk_snapshot_pop(snapshot->gobj());
    if (child() != nullptr) snapshot_child(*child(), snapshot);
    focusRing(snapshot, get_width(), get_height(),
              FocusRing{.radius = AttachmentChipRule::radius, .isVisible = look_.showsFocusRing, .isInside = false});
}

// Row.

AttachmentRow::AttachmentRow(std::vector<AttachmentSummary> files, std::shared_ptr<ThreadPaneModel> pane,
                             ThreadWording wording, std::string messageID)
    : Glib::ObjectBase("VelmoAttachmentRow"),
      Glib::ExtraClassInit(rowGroupClassInit),
      files_(std::move(files)),
      pane_(std::move(pane)),
      messageID_(std::move(messageID)) {
    // Spacing between chips and between lines is the container's; the side padding is a margin on
    // the container itself.
    flow_ = std::make_unique<FlowContainer>(AttachmentChipRule::rowSpacing, AttachmentChipRule::rowLineSpacing);
    flow_->set_margin_start(static_cast<int>(AttachmentChipRule::rowSidePadding));
    flow_->set_margin_end(static_cast<int>(AttachmentChipRule::rowSidePadding));
    for (const auto& file : files_) {
        // Each chip takes its own copy of the file and the wording, and shares the pane.
        chips_.push_back(std::make_unique<AttachmentChip>(file, pane_, wording));
        flow_->append(*chips_.back());
    }
    applyTextStyle(downloadTitle_, TextStyle::metadata);
    downloadTitle_.set_single_line_mode(true);
    download_ = std::make_unique<StyledButton>(ContentButtonStyle{true}, downloadTitle_);
    download_->set_valign(Gtk::Align::CENTER);
    download_->signalClicked().connect([this] { pane_->perform(ThreadPaneAction::downloadAttachments, messageID_); });
    // The hint wraps the button, so the hint is what goes into the flow below.
    downloadHint_ = std::make_unique<InlineHintSource>(
        *download_, InlineHintLabel{std::string(ThreadToolbarItem::unavailableNote), std::nullopt, std::nullopt},
        InlineHintEdge::aboveLeading, false, false);
    flow_->append(*downloadHint_);
    setChild(flow_.get());
    // Subscribed only once the chips, button and hint exist, because refresh() uses them all. The
    // direct call that follows gives the first state, with no need to wait for a change.
    subscription_ = pane_->transfers->observe([this] { refresh(); });
    refresh();
}

AttachmentRow::~AttachmentRow() {
    // Ends the subscription first, so that nothing done during the teardown can call refresh() on
    // a half-dismantled row.
    subscription_ = {};
    preview_.reset();
    setChild(nullptr);
    // The chips belong to chips_ and not to the container, so they are taken out of it before
    // either is destroyed. The hint is released while the button it wraps still exists.
    for (const auto& chip : chips_) flow_->remove(*chip);
    flow_->remove(*downloadHint_);
    downloadHint_.reset();
}

bool AttachmentRow::holds(const std::string& fileID) const {
    return std::any_of(files_.begin(), files_.end(), [&](const auto& file) { return file.id() == fileID; });
}

void AttachmentRow::refresh() {
    // Runs on any change in the pane's transfers, including those of other messages; a chip whose
    // look is unchanged returns early.
    for (const auto& chip : chips_) chip->refresh();
    const auto& transfers = *pane_->transfers;
    const bool canDownload = pane_->canPerform(ThreadPaneAction::downloadAttachments);
    auto look = AttachmentChipRule::downloadButton(files_.size(), transfers.savingMessages().contains(messageID_),
                                                   transfers.savedMessages().contains(messageID_), canDownload);
    // The empty title marks the first run, when the computed look may equal the default one and
    // the label would otherwise stay blank.
    if (!(look == downloadLook_) || downloadTitle_.get_text().empty()) {
        downloadLook_ = std::move(look);
        downloadTitle_.set_text(downloadLook_.title);
        const ButtonStyle style = ContentButtonStyle{downloadLook_.isAvailable};
        // Compared on its own because the look can change, in its title for example, while the
        // style stays the same.
        if (!(download_->style() == style)) download_->setStyle(style);
        download_->set_sensitive(downloadLook_.isEnabled);
        downloadHint_->setEnabled(downloadLook_.showsUnavailableHint);
        chipAccessibleName(download_->button(), downloadLook_.accessibilityLabel);
    }
    refreshPreview();
}

// The pane has one preview at a time, shared by the rows that use it. When it moves to another
// message's file, this row drops its window and the row holding that file opens one.
void AttachmentRow::refreshPreview() {
    const auto& shown = pane_->transfers->preview();
    if (!shown || !holds(shown->fileID)) {
        preview_.reset();
        previewID_.clear();
        return;
    }
    // Progress and other transfer changes come through here as well, and without this check each
    // would build and present the window anew. A different local path for the same file does
    // replace the window.
    if (preview_ && previewID_ == shown->fileID && preview_->local() == shown->url) return;
    // Always finds the file, since holds() has just searched the same list, so the result is used
    // without a check against end().
    const auto file = std::find_if(files_.begin(), files_.end(), [&](const auto& f) { return f.id() == shown->fileID; });
    // The callback gets a weak pointer and copied ids, and never the row, so it can run after the
    // row is gone and does not keep the transfers alive.
    const std::weak_ptr<AttachmentTransfers> transfers = pane_->transfers;
    std::vector<std::string> ids;
    for (const auto& each : files_) ids.push_back(each.id());
    // Closing the window clears the preview only while it still shows one of this row's files.
    auto closed = [transfers, ids] {
        const auto held = transfers.lock();
        if (!held || !held->preview()) return;
        if (std::find(ids.begin(), ids.end(), held->preview()->fileID) != ids.end()) held->setPreview(std::nullopt);
    };
    preview_ = std::make_unique<AttachmentPreviewWindow>(*file, shown->url, pane_->wording().fileSize(file->size),
                                                         std::move(closed));
    previewID_ = shown->fileID;
    // The root is null while the row is outside a window; the preview then opens without a parent.
    if (auto* root = dynamic_cast<Gtk::Window*>(get_root())) preview_->set_transient_for(*root);
    preview_->present();
}

// Translates the window's key event into the form the attachment actions understand and returns
// their verdict on whether it was consumed. Key releases are left to others.
bool handleAttachmentKey(const KeyEvent& event, const std::shared_ptr<ThreadPaneModel>& pane) {
    if (event.type != KeyEvent::Type::keyDown) return false;
    // A modifier pressed alone arrives as a key that types nothing; it only changes the held
    // modifiers, so it leaves the focus alone (Ctrl+C begins with Ctrl by itself).
    if (event.key == KeyEvent::Key::other && event.characters.empty() && event.text.empty()) return false;
    AttachmentKeyPress press;
    switch (event.key) {
        case KeyEvent::Key::space: press.key = AttachmentKeyPress::Key::space; break;
        case KeyEvent::Key::return_: press.key = AttachmentKeyPress::Key::return_; break;
        case KeyEvent::Key::keypadEnter: press.key = AttachmentKeyPress::Key::keypadEnter; break;
        case KeyEvent::Key::escape: press.key = AttachmentKeyPress::Key::escape; break;
        default:
            // Both cases are accepted because Shift or Caps Lock changes the character. Any other
            // key keeps the press's default key and is still passed on, so handleKey() hears of it
            // too.
            if (event.characters == "c" || event.characters == "C") press.key = AttachmentKeyPress::Key::c;
            break;
    }
    press.shift = event.modifiers.shift;
    press.control = event.modifiers.control;
    press.alt = event.modifiers.alt;
    press.super = event.modifiers.super;
    // The text focus goes along so that the decision can take account of typing in a text field.
    return attachmentActions(pane).handleKey(press, event.hasTextFocus);
}

}  // namespace velmo
