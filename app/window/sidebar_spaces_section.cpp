#include "app/window/sidebar_spaces_section.hpp"

#include <gtk/gtk.h>
#include <gtkmm/label.h>
#include <gtkmm/overlay.h>

#include <algorithm>
#include <utility>

#include "app/design/key_hint.hpp"
#include "app/design/text_fonts.hpp"
#include "app/gtk/frame_animator.hpp"
#include "app/threadlist/thread_drag_view.hpp"
#include "app/trays/tray_triggers.hpp"
#include "app/window/detail/sidebar_parts.hpp"
#include "app/window/sidebar_context_menu.hpp"
#include "app/window/sidebar_marks.hpp"
#include "app/window/sidebar_row.hpp"
#include "ui/design/gtk_token_sheet.hpp"
#include "ui/design/text_style.hpp"
#include "ui/inbox/inbox_model.hpp"

namespace velmo {

using detail::PublishedHint;

// "All" or one space, in both forms; the form not drawn stays hidden.
struct SidebarSpacesSection::SpaceRowView {
    SpaceRowView(const SidebarSpaceRow& shown, std::weak_ptr<InboxModel> model)
        : spaceID(shown.spaceID),
          nameLabel(Gtk::Orientation::HORIZONTAL, detail::kSidebarLabelSpacing),
          name(shown.name, false),
          nameButton(nameLabel, {}),
          compactMark(shown.icon, false, false, shown.tint),
          unreadDot(false),
          compactButton(compactLabel, {}) {
        if (spaceID) {
            const std::string id = *spaceID;
            iconButton = std::make_unique<sidebar::IconButtonStyle>(shown.icon, false, shown.tint, [model, id] {
                if (const auto held = model.lock()) held->trays.toggleTray(spaceIconTray(id));
            });
            iconButton->set_valign(Gtk::Align::CENTER);
            iconButton->button().set_tooltip_text(std::string(SidebarSpaces::changeIconTooltip));
            row.content().append(*iconButton);
            // The icon and editor trays of the space open beside its row; the icon tray beside
            // whichever button the form draws (set in `show`).
            addTrayTrigger(row, removeSpaceTray(id));
            addTrayTrigger(row, spaceEditorTray(id));
        } else {
            allIcon = std::make_unique<IconMark>(Icon::all, false, false, SpaceTint::none);
            row.content().append(*allIcon);
        }
        name.set_valign(Gtk::Align::CENTER);
        nameLabel.append(name);
        detail::makeSidebarSpacer(spacer);
        nameLabel.append(spacer);
        applyTextStyle(count, TextStyle::metadata, true);
        count.add_css_class(GtkTokenSheet::foregroundClass(ColorToken::textTertiary));
        count.set_valign(Gtk::Align::CENTER);
        nameLabel.append(count);
        row.content().append(nameButton);

        compactLabel.set_child(compactMark);
        compactLabel.add_overlay(unreadDot);
        compactLabel.set_size_request(-1, detail::kSidebarLabelHeight);
        row.content().append(compactButton);
        // Threads dragged from the list are dropped on space rows.
        if (spaceID) {
            drop = std::make_unique<ThreadDropController>(row, spaceID, model,
                                                          [this](bool on) { row.setDropHighlighted(on); });
        }
    }

    void show(const SidebarSpaceRow& shown, bool isCompact) {
        const bool formChanged = !isFormKnown || isCompact != wasCompact;
        isFormKnown = true;
        wasCompact = isCompact;
        row.setSelected(shown.isSelected);

        if (iconButton) iconButton->setStyle(shown.icon, shown.isSelected, shown.tint);
        if (allIcon) allIcon->setMark(Icon::all, shown.isSelected, shown.isSelected, SpaceTint::none);
        name.setName(shown.name, shown.isSelected);
        count.set_text(shown.countText.value_or(""));
        count.set_visible(shown.countText.has_value());
        if (shown.key != (key ? std::optional<std::string>(key->key()) : std::nullopt)) {
            if (key) nameLabel.remove(*key);
            key.reset();
            if (shown.key) {
                key = std::make_unique<KeyHint>(*shown.key, KeyHint::Style::quiet);
                key->set_valign(Gtk::Align::CENTER);
                nameLabel.append(*key);
            }
        }
        detail::shapeSidebarLabel(nameButton, nameLabel, false);
        detail::setSidebarTooltip(nameButton, shown.name);
        nameButton.setAccessible(shown.accessibilityLabel, "");
        nameButton.setAccessibleSelected(shown.isSelected);
        if (iconButton && iconLabel != *shown.iconAccessibilityLabel) {
            iconLabel = *shown.iconAccessibilityLabel;
            gtk_accessible_update_property(GTK_ACCESSIBLE(iconButton->button().gobj()), GTK_ACCESSIBLE_PROPERTY_LABEL,
                                           iconLabel.c_str(), -1);
        }

        compactMark.setMark(shown.icon, shown.isSelected, shown.isSelected, shown.tint);
        unreadDot.set_visible(shown.unread >= 1);
        detail::shapeSidebarLabel(compactButton, compactLabel, true);
        compactButton.setAccessible(shown.accessibilityLabel, "");
        compactButton.setAccessibleSelected(shown.isSelected);
        hint.show(compactButton, shown.hint, isCompact);

        if (iconButton) iconButton->set_visible(!isCompact);
        if (allIcon) allIcon->set_visible(!isCompact);
        nameButton.set_visible(!isCompact);
        compactButton.set_visible(isCompact);
        row.content().set_halign(isCompact ? Gtk::Align::CENTER : Gtk::Align::FILL);
        if (formChanged && spaceID) {
            // The drawn button is the icon tray's anchor; the hidden one must not stand for it.
            Gtk::Widget& anchor = isCompact ? static_cast<Gtk::Widget&>(compactButton) : *iconButton;
            Gtk::Widget& other = isCompact ? static_cast<Gtk::Widget&>(*iconButton) : compactButton;
            clearTrayTriggers(other);
            trayTrigger(anchor, spaceIconTray(*spaceID));
        }
    }

    std::optional<std::string> spaceID;
    SidebarRow row;
    std::unique_ptr<sidebar::IconButtonStyle> iconButton;
    std::string iconLabel;
    std::unique_ptr<IconMark> allIcon;
    Gtk::Box nameLabel;
    SidebarName name;
    Gtk::Box spacer;
    Gtk::Label count;
    std::unique_ptr<KeyHint> key;
    SidebarLabel nameButton;
    Gtk::Overlay compactLabel;
    IconMark compactMark;
    SidebarUnreadMark unreadDot;
    SidebarLabel compactButton;
    PublishedHint hint;
    bool isFormKnown = false;
    bool wasCompact = false;
    std::unique_ptr<ThreadDropController> drop;
};

// "New space": a plus and, in the full form, its name.
struct SidebarSpacesSection::NewSpaceView {
    explicit NewSpaceView(std::weak_ptr<InboxModel> model)
        : label(Gtk::Orientation::HORIZONTAL, detail::kSidebarLabelSpacing),
          plus(Glyph::plus),
          name(std::string(SidebarNewSpaceRow::title), false),
          button(label, [model = std::move(model)] {
              if (const auto held = model.lock()) held->triageModel.toggleNewSpaceEditor();
          }) {
        label.append(plus);
        name.set_valign(Gtk::Align::CENTER);
        label.append(name);
        detail::makeSidebarSpacer(spacer);
        label.append(spacer);
        row.content().append(button);
        button.setAccessible(std::string(SidebarNewSpaceRow::title), "");
        addTrayTrigger(row, spaceEditorTray(std::nullopt));
    }

    void show(const SidebarNewSpaceRow& shown, bool isCompact) {
        name.setName(std::string(SidebarNewSpaceRow::title), shown.isEditorOpen);
        name.set_visible(!isCompact);
        spacer.set_visible(!isCompact);
        detail::shapeSidebarLabel(button, label, isCompact);
        row.content().set_halign(isCompact ? Gtk::Align::CENTER : Gtk::Align::FILL);
        hint.show(button, shown.hint, shown.isHintEnabled);
    }

    SidebarRow row;
    Gtk::Box label;
    FootSymbol plus;
    SidebarName name;
    Gtk::Box spacer;
    SidebarLabel button;
    PublishedHint hint;
};

SidebarSpacesSection::SidebarSpacesSection(const std::shared_ptr<InboxModel>& model, SidebarContextMenu& menu)
    : Glib::ObjectBase("VelmoSidebarSpacesSection"),
      Gtk::Box(Gtk::Orientation::VERTICAL, detail::kSidebarRowGap),
      model_(model),
      menu_(menu) {
    newSpace_ = std::make_unique<NewSpaceView>(model_);
    newSpace_->row.set_visible(false);
    append(newSpace_->row);
}

SidebarSpacesSection::~SidebarSpacesSection() {
    rows_.clear();
    newSpace_.reset();
}

SidebarSpacesSection::SpaceRowView* SidebarSpacesSection::find(const std::optional<std::string>& spaceID) const {
    for (const auto& view : rows_) {
        if (view->spaceID == spaceID) return view.get();
    }
    return nullptr;
}

void SidebarSpacesSection::show(const SidebarSpaces& spaces, bool isCompact) {
    isCompact_ = isCompact;
    std::vector<std::unique_ptr<SpaceRowView>> kept;
    kept.reserve(spaces.rows.size());
    for (const SidebarSpaceRow& shown : spaces.rows) {
        std::unique_ptr<SpaceRowView> view;
        const auto found = std::find_if(rows_.begin(), rows_.end(),
                                        [&](const auto& candidate) { return candidate && candidate->spaceID == shown.spaceID; });
        if (found != rows_.end()) {
            view = std::move(*found);
        } else {
            view = std::make_unique<SpaceRowView>(shown, model_);
            const auto show = [model = model_, id = shown.spaceID] {
                const auto held = model.lock();
                if (!held) return;
                withoutAnimation([&] { held->showSpace(id); });
            };
            view->nameButton.setAction(show);
            view->compactButton.setAction(show);
            menu_.attach(view->row, [id = shown.spaceID]() -> std::optional<SidebarMenu::Target> {
                return id ? SidebarMenu::Target::space(*id) : SidebarMenu::Target::all();
            });
            append(view->row);
        }
        view->show(shown, isCompact);
        kept.push_back(std::move(view));
    }
    for (auto& gone : rows_) {
        if (gone) remove(gone->row);
    }
    rows_ = std::move(kept);
    // The rows in the sidebar's order, "New space" after them.
    Gtk::Widget* previous = nullptr;
    for (const auto& view : rows_) {
        if (previous) {
            reorder_child_after(view->row, *previous);
        } else {
            reorder_child_at_start(view->row);
        }
        previous = &view->row;
    }
    if (previous) reorder_child_after(newSpace_->row, *previous);

    newSpace_->row.set_visible(spaces.newSpace.has_value());
    if (spaces.newSpace) newSpace_->show(*spaces.newSpace, isCompact);
}

SidebarRow* SidebarSpacesSection::row(const std::optional<std::string>& spaceID) {
    SpaceRowView* view = find(spaceID);
    return view ? &view->row : nullptr;
}

SidebarLabel* SidebarSpacesSection::nameButton(const std::optional<std::string>& spaceID) {
    SpaceRowView* view = find(spaceID);
    return view ? &view->nameButton : nullptr;
}

SidebarLabel* SidebarSpacesSection::compactButton(const std::optional<std::string>& spaceID) {
    SpaceRowView* view = find(spaceID);
    return view ? &view->compactButton : nullptr;
}

std::optional<std::string> SidebarSpacesSection::iconLabel(const std::string& spaceID) const {
    const SpaceRowView* view = find(spaceID);
    if (!view || !view->iconButton) return std::nullopt;
    return view->iconLabel;
}

sidebar::IconButtonStyle* SidebarSpacesSection::iconButton(const std::string& spaceID) {
    SpaceRowView* view = find(spaceID);
    return view ? view->iconButton.get() : nullptr;
}

std::vector<std::string> SidebarSpacesSection::spokenNames() const {
    std::vector<std::string> names;
    for (const auto& view : rows_) {
        const SidebarLabel& shown = isCompact_ ? view->compactButton : view->nameButton;
        names.push_back(shown.accessibleLabel());
    }
    if (newSpace_->row.get_visible()) names.push_back(newSpace_->button.accessibleLabel());
    return names;
}

SidebarRow& SidebarSpacesSection::newSpaceRow() noexcept { return newSpace_->row; }
SidebarLabel& SidebarSpacesSection::newSpaceButton() noexcept { return newSpace_->button; }

std::pair<HoverHintContent, bool> SidebarSpacesSection::hoverHintOf(const SidebarLabel& button) const {
    if (&button == &newSpace_->button) return {newSpace_->hint.content, newSpace_->hint.isEnabled};
    for (const auto& view : rows_) {
        if (&button == &view->compactButton) return {view->hint.content, view->hint.isEnabled};
    }
    return {{}, false};
}

}  // namespace velmo
