#include "app/window/sidebar_view.hpp"

#include <gtk/gtk.h>
#include <gtkmm/label.h>

#include <stdexcept>
#include <utility>
#include <variant>

#include "app/design/cap_height_aligned.hpp"
#include "app/design/hover_hint.hpp"
#include "app/design/key_hint.hpp"
#include "app/design/stack_dot.hpp"
#include "app/design/subtle_scroller.hpp"
#include "app/design/text_fonts.hpp"
#include "app/gtk/frame_animator.hpp"
#include "app/trays/tray_triggers.hpp"
#include "app/window/sidebar_marks.hpp"
#include "app/window/sidebar_row.hpp"
#include "ui/design/gtk_token_sheet.hpp"
#include "ui/design/text_style.hpp"
#include "ui/inbox/inbox_model.hpp"

namespace velmo {
namespace {

constexpr int kTopInset = 52;
constexpr int kEdgeInset = 8;
constexpr int kAccountHeaderBottom = 12;
constexpr int kRowGap = 2;
constexpr int kListVerticalInset = 2;
constexpr int kBlockGap = 16;
constexpr int kLabelHeight = 28;
constexpr int kLabelSpacing = 8;
constexpr int kSpacerWidth = 4;
constexpr int kFootBarSpacing = 4;
constexpr int kLeadingMarkWidth = 20;
constexpr double kChevronSide = 10;

// The least room between a name and what trails it.
void makeSpacer(Gtk::Box& spacer) {
    spacer.set_hexpand(true);
    spacer.set_size_request(kSpacerWidth, -1);
    spacer.set_can_target(false);
}

// A sidebar button and its label: the row's full width in the full form, the content's width,
// centred, in the compact one; at least a row high either way.
void shapeLabel(Gtk::Widget& button, Gtk::Box& label, bool isCompact) {
    label.set_size_request(-1, kLabelHeight);
    label.set_hexpand(!isCompact);
    label.set_halign(isCompact ? Gtk::Align::CENTER : Gtk::Align::FILL);
    button.set_hexpand(!isCompact);
    button.set_halign(isCompact ? Gtk::Align::CENTER : Gtk::Align::FILL);
}

// A hover hint that remembers what it was last given, so the view can say what it publishes.
struct PublishedHint {
    HoverHintContent content;
    bool isEnabled = false;
    std::unique_ptr<HoverHintSource> source;

    void show(Gtk::Widget& widget, const HoverHintContent& next, bool enabled) {
        if (!source) {
            source = hoverHint(widget, next, enabled);
        } else {
            if (next != content) source->setContent(next);
            if (enabled != isEnabled) source->setEnabled(enabled);
        }
        content = next;
        isEnabled = enabled;
    }
};

void setTooltip(Gtk::Widget& widget, const std::string& text) {
    if (text.empty()) {
        widget.set_has_tooltip(false);
    } else if (widget.get_tooltip_text().raw() != text) {
        widget.set_tooltip_text(text);
    }
}

}  // namespace

// The account switch: its mail icon, and in the full form the account's name, a chevron and the
// switch's key.
struct SidebarView::Header {
    explicit Header(std::function<void()> action)
        : label(Gtk::Orientation::HORIZONTAL, kLabelSpacing),
          icon(Icon::mailAlt, false, false, SpaceTint::none),
          name("", false),
          chevron(ColorToken::textTertiary, kChevronSide),
          key(SidebarKeyLabels::shared().accountSwitch, KeyHint::Style::quiet),
          button(label, std::move(action)) {
        makeSpacer(spacer);
        for (Gtk::Widget* part : std::initializer_list<Gtk::Widget*>{&icon, &name, &spacer, &chevron, &key}) {
            part->set_valign(Gtk::Align::CENTER);
            label.append(*part);
        }
        row.content().append(button);
        row.set_margin_start(kEdgeInset);
        row.set_margin_end(kEdgeInset);
        row.set_margin_bottom(kAccountHeaderBottom);
    }

    void show(const SidebarHeader& shown, bool isCompact) {
        row.setSelected(shown.isSelected);
        icon.setMark(Icon::mailAlt, shown.isIconFilled, shown.isIconFilled, SpaceTint::none);
        name.setName(shown.title, shown.isAccountChosen);
        for (Gtk::Widget* part : std::initializer_list<Gtk::Widget*>{&name, &spacer, &chevron, &key}) {
            part->set_visible(!isCompact);
        }
        shapeLabel(button, label, isCompact);
        row.content().set_halign(isCompact ? Gtk::Align::CENTER : Gtk::Align::FILL);
        setTooltip(button, shown.tooltip);
        button.setAccessible(shown.accessibilityLabel, shown.accessibilityHint);
        hint.show(button, shown.hint, shown.isHintEnabled);
    }

    SidebarRow row;
    Gtk::Box label;
    IconMark icon;
    SidebarName name;
    Gtk::Box spacer;
    ChevronView chevron;
    KeyHint key;
    SidebarLabel button;
    PublishedHint hint;
};

// The inbox, a stack or later.
struct SidebarView::DestinationView {
    DestinationView(const SidebarDestinationRow& shown, std::function<void()> action)
        : destination(shown.destination),
          label(Gtk::Orientation::HORIZONTAL, kLabelSpacing),
          names(Gtk::Orientation::HORIZONTAL, kLabelSpacing),
          name(shown.title, false),
          countAligned(TextStyle::rowSubject, TextStyle::metadata),
          button(label, std::move(action)) {
        if (shown.icon) {
            icon = std::make_unique<IconMark>(*shown.icon, false, false, SpaceTint::none);
            label.append(*icon);
        } else if (shown.key) {
            key = std::make_unique<KeyHint>(*shown.key, KeyHint::Style::plain);
            key->set_size_request(kLeadingMarkWidth, -1);
            key->set_halign(Gtk::Align::CENTER);
            key->set_valign(Gtk::Align::CENTER);
            label.append(*key);
        }
        if (shown.stack) {
            // Centred on the line: a guide at the capitals' middle would fall outside the small dot.
            dot = std::make_unique<StackDot>(stackColor(*shown.stack));
            dot->set_valign(Gtk::Align::CENTER);
            names.append(*dot);
        }
        name.set_valign(Gtk::Align::BASELINE);
        names.append(name);
        makeSpacer(spacer);
        names.append(spacer);
        applyTextStyle(count, TextStyle::metadata, true);
        count.add_css_class(GtkTokenSheet::foregroundClass(ColorToken::textTertiary));
        countAligned.setChild(&count);
        countAligned.set_valign(Gtk::Align::BASELINE);
        names.append(countAligned);
        names.set_hexpand(true);
        names.set_valign(Gtk::Align::CENTER);
        label.append(names);
        row.content().append(button);
    }

    ~DestinationView() { countAligned.setChild(nullptr); }

    void show(const SidebarDestinationRow& shown, bool isCompact) {
        row.setSelected(shown.isSelected);
        row.setShowsFocusRing(shown.showsFocusRing);
        if (icon) icon->setMark(*shown.icon, shown.isSelected, shown.isSelected, SpaceTint::none);
        name.setName(shown.title, shown.isSelected);
        count.set_text(shown.countText.value_or(""));
        countAligned.set_visible(shown.countText.has_value());
        names.set_visible(!isCompact);
        shapeLabel(button, label, isCompact);
        row.content().set_halign(isCompact ? Gtk::Align::CENTER : Gtk::Align::FILL);
        button.setAccessible(shown.accessibilityLabel, "");
        button.setAccessibleSelected(shown.isSelected);
        hint.show(button, shown.hint, shown.isHintEnabled);
    }

    Destination destination;
    SidebarRow row;
    Gtk::Box label;
    std::unique_ptr<IconMark> icon;
    std::unique_ptr<KeyHint> key;
    Gtk::Box names;
    std::unique_ptr<StackDot> dot;
    SidebarName name;
    Gtk::Box spacer;
    Gtk::Label count;
    CapHeightAligned countAligned;
    SidebarLabel button;
    PublishedHint hint;
};

// The settings or the sidebar button of the foot.
struct SidebarView::FootButton {
    FootButton(Symbol shown, std::function<void()> action) : symbol(shown), button(symbol, std::move(action)) {
        symbol.set_size_request(kLeadingMarkWidth, kLabelHeight);
        row.content().append(button);
        row.set_valign(Gtk::Align::CENTER);
    }

    void show(const SidebarFootButton& shown) {
        button.setAccessible(shown.title, shown.accessibilityHint);
        hint.show(button, {shown.title, std::nullopt, shown.key, HorizontalEdge::trailing}, true);
    }

    SidebarRow row;
    FootSymbol symbol;
    SidebarLabel button;
    PublishedHint hint;
};

SidebarView::SidebarView(const std::shared_ptr<InboxModel>& model)
    : Glib::ObjectBase("VelmoSidebarView"),
      Gtk::Box(Gtk::Orientation::VERTICAL, 0),
      model_(model),
      places_(Gtk::Orientation::VERTICAL, kRowGap),
      todoBlock_(Gtk::Orientation::VERTICAL, kRowGap),
      spacesBlock_(Gtk::Orientation::VERTICAL, kRowGap),
      foot_(Gtk::Orientation::VERTICAL, kRowGap),
      footBar_(Gtk::Orientation::HORIZONTAL, kFootBarSpacing) {
    set_margin_top(kTopInset);

    header_ = std::make_unique<Header>([this] {
        if (const auto held = model_.lock()) held->toggleTray(InboxTray{InboxTray::Accounts{}});
    });
    header_->row.set_visible(false);
    append(header_->row);
    // The tray layer places the account and what's-new trays beside these.
    addTrayTrigger(header_->row, InboxTray{InboxTray::Accounts{}});
    addTrayTrigger(footBar_, InboxTray{InboxTray::WhatsNew{}});

    places_.set_margin_start(kEdgeInset);
    places_.set_margin_end(kEdgeInset);
    places_.set_margin_top(kListVerticalInset);
    places_.set_margin_bottom(kListVerticalInset);
    todoBlock_.set_margin_bottom(kBlockGap);
    spacesBlock_.set_margin_bottom(kBlockGap);
    places_.append(todoBlock_);
    places_.append(spacesBlock_);
    if (model) content_ = sidebarContent(*model, {});
    for (const SidebarDestinationRow& shown : content_.destinations) {
        auto view = std::make_unique<DestinationView>(shown, [this, destination = shown.destination] {
            const auto held = model_.lock();
            if (!held) return;
            withoutAnimation([&] { chooseDestination(*held, destination); });
        });
        places_.append(view->row);
        destinations_.push_back(std::move(view));
    }
    scroller_.set_child(places_);
    scroller_.set_vexpand(true);
    scroller_.set_policy(Gtk::PolicyType::NEVER, Gtk::PolicyType::AUTOMATIC);
    useSubtleScroller(scroller_);
    const std::string listLabel(SidebarContent::listLabel);
    gtk_accessible_update_property(GTK_ACCESSIBLE(scroller_.gobj()), GTK_ACCESSIBLE_PROPERTY_LABEL, listLabel.c_str(),
                                   -1);
    append(scroller_);

    settings_ = std::make_unique<FootButton>(Icon::settings, [this] {
        if (form_.openSettings) form_.openSettings();
    });
    toggle_ = std::make_unique<FootButton>(Glyph::sidebar, [this] {
        if (form_.toggle) form_.toggle();
    });
    makeSpacer(footSpacer_);
    footSpacer_.set_size_request(0, -1);
    footBar_.append(settings_->row);
    footBar_.append(footSpacer_);
    footBar_.append(toggle_->row);
    foot_.append(footBar_);
    foot_.set_margin_start(kEdgeInset);
    foot_.set_margin_end(kEdgeInset);
    foot_.set_margin_top(kEdgeInset);
    foot_.set_margin_bottom(kEdgeInset);
    append(foot_);

    if (model) {
        const auto refreshed = [this] { refresh(); };
        subscriptions_.push_back(model->sidebar.subscribe(refreshed));
        subscriptions_.push_back(model->query.subscribe(refreshed));
        subscriptions_.push_back(model->tray.subscribe(refreshed));
        subscriptions_.push_back(model->showsFocusRing.subscribe(refreshed));
        subscriptions_.push_back(model->keyboardRegion.subscribe(refreshed));
        subscriptions_.push_back(model->todos.subscribe(refreshed));
    }
    applyForm();
}

SidebarView::~SidebarView() {
    subscriptions_.clear();
    // Rows go before the boxes that hold them.
    toggle_.reset();
    settings_.reset();
    destinations_.clear();
    header_.reset();
}

void SidebarView::setForm(bool isCompact, std::function<void()> toggle, std::function<void()> openSettings) {
    // The window tells the form at every layout; only a change of what shows redraws.
    const bool changes = isCompact != form_.isCompact || (toggle != nullptr) != (form_.toggle != nullptr) ||
                         (openSettings != nullptr) != (form_.openSettings != nullptr);
    form_ = {isCompact, std::move(toggle), std::move(openSettings)};
    if (changes) applyForm();
}

void SidebarView::applyForm() {
    const bool compact = form_.isCompact;
    footBar_.set_orientation(compact ? Gtk::Orientation::VERTICAL : Gtk::Orientation::HORIZONTAL);
    footBar_.set_spacing(compact ? kRowGap : kFootBarSpacing);
    footBar_.set_halign(compact ? Gtk::Align::CENTER : Gtk::Align::FILL);
    footSpacer_.set_visible(!compact);
    refresh();
}

void SidebarView::refresh() {
    const auto model = model_.lock();
    if (!model) return;
    const SidebarForm form{form_.isCompact, form_.openSettings != nullptr, form_.toggle != nullptr};
    content_ = sidebarContent(*model, form);
    const bool compact = form_.isCompact;

    header_->row.set_visible(content_.header.has_value());
    if (content_.header) header_->show(*content_.header, compact);

    todoBlock_.set_visible(content_.showsTodos);
    spacesBlock_.set_visible(content_.showsSpaces);
    for (std::size_t index = 0; index < destinations_.size() && index < content_.destinations.size(); ++index) {
        destinations_[index]->show(content_.destinations[index], compact);
    }

    settings_->row.set_visible(content_.settings.has_value());
    if (content_.settings) settings_->show(*content_.settings);
    toggle_->row.set_visible(content_.toggle.has_value());
    if (content_.toggle) toggle_->show(*content_.toggle);
}

Gtk::Widget* SidebarView::trayAnchor(const InboxTray& tray) {
    if (std::holds_alternative<InboxTray::Accounts>(tray.value)) {
        return content_.header ? &header_->row : nullptr;
    }
    if (std::holds_alternative<InboxTray::WhatsNew>(tray.value)) return &footBar_;
    return nullptr;
}

SidebarRow& SidebarView::headerRow() noexcept { return header_->row; }
SidebarLabel& SidebarView::headerButton() noexcept { return header_->button; }
SidebarRow& SidebarView::settingsRow() noexcept { return settings_->row; }
SidebarRow& SidebarView::toggleRow() noexcept { return toggle_->row; }
SidebarLabel& SidebarView::settingsButton() noexcept { return settings_->button; }
SidebarLabel& SidebarView::toggleButton() noexcept { return toggle_->button; }

SidebarRow& SidebarView::destinationRow(const Destination& destination) {
    for (const auto& view : destinations_) {
        if (view->destination == destination) return view->row;
    }
    throw std::out_of_range("the sidebar has no row for that destination");
}

SidebarLabel& SidebarView::destinationButton(const Destination& destination) {
    for (const auto& view : destinations_) {
        if (view->destination == destination) return view->button;
    }
    throw std::out_of_range("the sidebar has no row for that destination");
}

std::pair<HoverHintContent, bool> SidebarView::hoverHintOf(const SidebarLabel& button) const {
    if (&button == &header_->button) return {header_->hint.content, header_->hint.isEnabled};
    if (&button == &settings_->button) return {settings_->hint.content, settings_->hint.isEnabled};
    if (&button == &toggle_->button) return {toggle_->hint.content, toggle_->hint.isEnabled};
    for (const auto& view : destinations_) {
        if (&button == &view->button) return {view->hint.content, view->hint.isEnabled};
    }
    return {{}, false};
}

}  // namespace velmo
