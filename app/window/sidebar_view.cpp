#include "app/window/sidebar_view.hpp"

#include <gtk/gtk.h>
#include <gtkmm/label.h>
#include <gtkmm/overlay.h>

#include <optional>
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
#include "app/gtk/ring_focus.hpp"
#include "app/gtk/wrapper_role.hpp"
#include "app/todos/todo_drop_target.hpp"
#include "app/trays/tray_triggers.hpp"
#include "app/window/detail/sidebar_parts.hpp"
#include "app/window/sidebar_context_menu.hpp"
#include "app/window/sidebar_marks.hpp"
#include "app/window/sidebar_row.hpp"
#include "app/window/sidebar_spaces_section.hpp"
#include "app/window/sync_status_footer.hpp"
#include "ui/commands/command_table.hpp"
#include "ui/design/gtk_token_sheet.hpp"
#include "ui/design/motion.hpp"
#include "ui/design/text_style.hpp"
#include "ui/inbox/inbox_model.hpp"
#include "ui/todos/todo_list_model.hpp"
#include "ui/window/sidebar_spaces.hpp"

namespace velmo {
namespace {

constexpr int kTopInset = 52;
constexpr int kEdgeInset = 8;
constexpr int kAccountHeaderBottom = 12;
constexpr int kListVerticalInset = 2;
constexpr int kBlockGap = 16;
constexpr int kFootBarSpacing = 4;
constexpr double kChevronSide = 10;
constexpr int kRowGap = detail::kSidebarRowGap;
constexpr int kLabelHeight = detail::kSidebarLabelHeight;
constexpr int kLabelSpacing = detail::kSidebarLabelSpacing;
constexpr int kLeadingMarkWidth = detail::kSidebarLeadingMarkWidth;

using detail::PublishedHint;

void makeSpacer(Gtk::Box& spacer) { detail::makeSidebarSpacer(spacer); }
void shapeLabel(Gtk::Widget& button, Gtk::Box& label, bool isCompact) {
    detail::shapeSidebarLabel(button, label, isCompact);
}
void setTooltip(Gtk::Widget& widget, const std::string& text) { detail::setSidebarTooltip(widget, text); }

// What a row shows and in which form. The sidebar is refreshed on every change of the mailbox's
// counts, which mostly leaves a row as it was: setting it again would restyle it and tell
// assistive technologies of changes that are none.
template <class Shown>
struct Showing {
    // Whether `shown` in that form differs from what the row shows, noting it as shown.
    bool update(const Shown& shown, bool isCompact) {
        if (last && last->first == shown && last->second == isCompact) return false;
        last = std::make_pair(shown, isCompact);
        return true;
    }
    std::optional<std::pair<Shown, bool>> last;
};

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
        if (!showing.update(shown, isCompact)) return;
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

    Showing<SidebarHeader> showing;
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
        if (!showing.update(shown, isCompact)) return;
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
        // Only the ring's arrival moves the focus: a count changing under a resting ring does not.
        if (shown.showsFocusRing && !showsRing) focusWithRing(button.button());
        showsRing = shown.showsFocusRing;
    }

    Destination destination;
    Showing<SidebarDestinationRow> showing;
    bool showsRing = false;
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

// Today or To-dos: the icon (Today's with a dot while something is due, compact), and in the full
// form the name, the count and Today's key. Threads dropped on it become its to-dos.
struct SidebarView::TodoPlaceView {
    TodoPlaceView(TodoPlace shownPlace, const std::weak_ptr<InboxModel>& model, std::function<void()> action)
        : place(shownPlace),
          label(Gtk::Orientation::HORIZONTAL, kLabelSpacing),
          icon(shownPlace == TodoPlace::today ? Icon::today : Icon::todo, false, false, SpaceTint::none),
          dot(false),
          name(std::string(title(shownPlace)), false),
          button(label, std::move(action)) {
        marked.set_child(icon);
        dot.set_halign(Gtk::Align::END);
        dot.set_valign(Gtk::Align::START);
        marked.add_overlay(dot);
        marked.set_valign(Gtk::Align::CENTER);
        label.append(marked);
        name.set_valign(Gtk::Align::CENTER);
        label.append(name);
        makeSpacer(spacer);
        label.append(spacer);
        applyTextStyle(count, TextStyle::metadata, true);
        count.add_css_class(GtkTokenSheet::foregroundClass(ColorToken::textTertiary));
        count.set_valign(Gtk::Align::CENTER);
        label.append(count);
        row.content().append(button);
        drop = std::make_unique<TodoDropTarget>(row, shownPlace, model, [this](bool on) { row.setDropHighlighted(on); });
    }

    void show(const SidebarTodoRow& shown, bool isCompact) {
        if (!showing.update(shown, isCompact)) return;
        row.setSelected(shown.isSelected);
        icon.setMark(shown.icon, shown.isSelected, shown.isSelected, SpaceTint::none);
        dot.set_visible(shown.showsDot);
        name.setName(shown.title, shown.isSelected);
        count.set_text(shown.countText.value_or(""));
        count.set_visible(shown.countText.has_value());
        if (shown.key != (key ? std::optional<std::string>(key->key()) : std::nullopt)) {
            if (key) label.remove(*key);
            key.reset();
            if (shown.key) {
                key = std::make_unique<KeyHint>(*shown.key, KeyHint::Style::quiet);
                key->set_valign(Gtk::Align::CENTER);
                label.append(*key);
            }
        }
        for (Gtk::Widget* part : std::initializer_list<Gtk::Widget*>{&name, &spacer, &count}) {
            part->set_visible(!isCompact && (part != &count || shown.countText));
        }
        if (key) key->set_visible(!isCompact);
        shapeLabel(button, label, isCompact);
        row.content().set_halign(isCompact ? Gtk::Align::CENTER : Gtk::Align::FILL);
        setTooltip(button, shown.tooltip);
        button.setAccessible(shown.accessibilityLabel, "");
        button.setAccessibleSelected(shown.isSelected);
        hint.show(button, shown.hint, shown.isHintEnabled);
    }

    TodoPlace place;
    Showing<SidebarTodoRow> showing;
    SidebarRow row;
    Gtk::Box label;
    Gtk::Overlay marked;
    IconMark icon;
    SidebarUnreadMark dot;
    SidebarName name;
    Gtk::Box spacer;
    Gtk::Label count;
    std::unique_ptr<KeyHint> key;
    SidebarLabel button;
    PublishedHint hint;
    std::unique_ptr<TodoDropTarget> drop;
};

// The settings or the sidebar button of the foot.
struct SidebarView::FootButton {
    FootButton(Symbol shown, std::string_view command) : symbol(shown), button(symbol, {}) {
        button.button().set_action_name(CommandTable::find(command)->actionName());
        symbol.set_size_request(kLeadingMarkWidth, kLabelHeight);
        row.content().append(button);
        row.set_valign(Gtk::Align::CENTER);
    }

    void show(const SidebarFootButton& shown) {
        if (!showing.update(shown, false)) return;
        button.setAccessible(shown.title, "");
        button.setKeyShortcuts(shown.keyShortcuts);
        hint.show(button, {shown.title, std::nullopt, shown.key, HorizontalEdge::trailing}, true);
    }

    Showing<SidebarFootButton> showing;
    SidebarRow row;
    FootSymbol symbol;
    SidebarLabel button;
    PublishedHint hint;
};

// The foot notice: its text in a row that fades in and out with the notice it shows.
struct SidebarView::NoticeView {
    explicit NoticeView(const std::optional<FootNotice>& shown)
        : text(""),
          button(text, {}),
          fade(row, 0, [this, &shown](double opacity) {
              row.set_opacity(opacity);
              // Gone once faded out, unless a notice came back meanwhile.
              if (opacity <= 0 && !shown) row.set_visible(false);
          }) {
        text.set_margin_start(1);
        text.set_hexpand(true);
        text.set_size_request(-1, kLabelHeight);
        detail::shapeSidebarLabel(button, text, false);
        row.content().append(button);
        row.set_opacity(0);
        row.set_visible(false);
    }

    SidebarRow row;
    FootText text;
    SidebarLabel button;
    FrameAnimator fade;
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
    menu_ = std::make_unique<SidebarContextMenu>(*this, model);

    header_ = std::make_unique<Header>([this] {
        if (const auto held = model_.lock()) held->trays.toggleTray(InboxTray{InboxTray::Accounts{}});
    });
    header_->row.set_visible(false);
    append(header_->row);
    // The tray layer places the account and what's-new trays beside these.
    addTrayTrigger(header_->row, InboxTray{InboxTray::Accounts{}});

    places_.set_margin_start(kEdgeInset);
    places_.set_margin_end(kEdgeInset);
    places_.set_margin_top(kListVerticalInset);
    places_.set_margin_bottom(kListVerticalInset);
    todoBlock_.set_margin_bottom(kBlockGap);
    spacesBlock_.set_margin_bottom(kBlockGap);
    places_.append(todoBlock_);
    places_.append(spacesBlock_);
    for (const TodoPlace place : {TodoPlace::today, TodoPlace::todos}) {
        auto view = std::make_unique<TodoPlaceView>(place, model_, [this, place] {
            const auto held = model_.lock();
            if (!held) return;
            withoutAnimation([&] { held->showTodoPlace(place); });
        });
        todoBlock_.append(view->row);
        todoPlaces_.push_back(std::move(view));
    }
    spaces_ = std::make_unique<SidebarSpacesSection>(model, *menu_);
    spacesBlock_.append(*spaces_);
    if (model) content_ = sidebarContent(*model, {});
    for (const SidebarDestinationRow& shown : content_.destinations) {
        auto view = std::make_unique<DestinationView>(shown, [this, destination = shown.destination] {
            const auto held = model_.lock();
            if (!held) return;
            withoutAnimation([&] { chooseDestination(*held, destination); });
        });
        places_.append(view->row);
        menu_->attach(view->row, [destination = shown.destination]() -> std::optional<SidebarMenu::Target> {
            return SidebarMenu::Target::destination(destination);
        });
        destinations_.push_back(std::move(view));
    }
    scroller_.set_child(places_);
    scroller_.set_vexpand(true);
    scroller_.set_policy(Gtk::PolicyType::NEVER, Gtk::PolicyType::AUTOMATIC);
    useSubtleScroller(scroller_);
    nameScroller(scroller_, std::string(SidebarContent::listLabel).c_str());
    append(scroller_);
    // Anywhere else in the list (the to-do rows and "New space" included) offers the list's menu.
    menu_->attach(scroller_, [] { return std::optional<SidebarMenu::Target>(SidebarMenu::Target::emptySpace()); });

    settings_ = std::make_unique<FootButton>(Icon::settings, "settings");
    toggle_ = std::make_unique<FootButton>(Glyph::sidebar, "toggle-sidebar");
    makeSpacer(footSpacer_);
    footSpacer_.set_size_request(0, -1);
    footBar_.append(settings_->row);
    footBar_.append(footSpacer_);
    footBar_.append(toggle_->row);
    notice_ = std::make_unique<NoticeView>(footNotice_);
    foot_.append(notice_->row);
    foot_.append(footBar_);
    foot_.set_margin_start(kEdgeInset);
    foot_.set_margin_end(kEdgeInset);
    foot_.set_margin_top(kEdgeInset);
    foot_.set_margin_bottom(kEdgeInset);
    append(foot_);
    syncFooter_ = std::make_unique<SyncStatusFooter>(model ? &model->status.liveStatusLine : nullptr);
    syncSlot_.append(*syncFooter_);
    append(syncSlot_);

    if (model) {
        const auto refreshed = [this] { refresh(); };
        subscriptions_.push_back(model->sidebar.subscribe(refreshed));
        subscriptions_.push_back(model->query.subscribe(refreshed));
        subscriptions_.push_back(model->trays.tray.subscribe(refreshed));
        subscriptions_.push_back(model->showsFocusRing.subscribe(refreshed));
        subscriptions_.push_back(model->keyboardRegion.subscribe(refreshed));
        subscriptions_.push_back(model->todos.subscribe([this] {
            followTodos();
            refresh();
        }));
        followTodos();
    }
    applyForm();
}

SidebarView::~SidebarView() {
    subscriptions_.clear();
    // Rows go before the boxes that hold them, the menu they open after them.
    spaces_.reset();
    syncFooter_.reset();
    notice_.reset();
    toggle_.reset();
    settings_.reset();
    destinations_.clear();
    todoSubscriptions_.clear();
    todoPlaces_.clear();
    header_.reset();
    menu_.reset();
}

bool SidebarView::holdsChosenPlace(const Gtk::Widget& widget) const {
    for (const auto& view : destinations_) {
        if (view->row.isSelected() && (&widget == &view->row || widget.is_ancestor(view->row))) return true;
    }
    return false;
}

void SidebarView::followTodos() {
    todoSubscriptions_.clear();
    const auto model = model_.lock();
    const auto list = model ? model->todos.get() : nullptr;
    if (!list) return;
    // The rows' counts and selection follow the list's book, day and place.
    const auto refreshed = [this] { refresh(); };
    todoSubscriptions_.push_back(list->book.subscribe(refreshed));
    todoSubscriptions_.push_back(list->today.subscribe(refreshed));
    todoSubscriptions_.push_back(list->place.subscribe(refreshed));
}

void SidebarView::setForm(SidebarForm form) {
    // The window tells the form at every layout; only a change of what shows redraws.
    if (form == form_) return;
    form_ = form;
    applyForm();
}

void SidebarView::applyForm() {
    const bool compact = form_.isCompact;
    footBar_.set_orientation(compact ? Gtk::Orientation::VERTICAL : Gtk::Orientation::HORIZONTAL);
    footBar_.set_spacing(compact ? kRowGap : kFootBarSpacing);
    footBar_.set_halign(compact ? Gtk::Align::CENTER : Gtk::Align::FILL);
    footSpacer_.set_visible(!compact);
    syncSlot_.set_visible(!compact);
    refresh();
}

void SidebarView::refresh() {
    const auto model = model_.lock();
    if (!model) return;
    content_ = sidebarContent(*model, form_);
    const bool compact = form_.isCompact;

    header_->row.set_visible(content_.header.has_value());
    if (content_.header) header_->show(*content_.header, compact);

    todoBlock_.set_visible(content_.showsTodos);
    for (std::size_t index = 0; index < todoPlaces_.size() && index < content_.todoRows.size(); ++index) {
        todoPlaces_[index]->show(content_.todoRows[index], compact);
    }
    spacesBlock_.set_visible(content_.showsSpaces);
    spaces_->show(sidebarSpaces(*model, compact), compact);
    for (std::size_t index = 0; index < destinations_.size() && index < content_.destinations.size(); ++index) {
        destinations_[index]->show(content_.destinations[index], compact);
    }

    settings_->row.set_visible(content_.settings.has_value());
    if (content_.settings) settings_->show(*content_.settings);
    toggle_->row.set_visible(content_.toggle.has_value());
    if (content_.toggle) toggle_->show(*content_.toggle);
    refreshFootNotice();
}

void SidebarView::setFootNoticeInputs(std::optional<FootUpdate> updater, std::optional<FootWhatsNew> whatsNew) {
    footUpdate_ = std::move(updater);
    footWhatsNew_ = std::move(whatsNew);
    refreshFootNotice();
}

void SidebarView::refreshFootNotice() {
    const auto model = model_.lock();
    const std::optional<InboxTray> openTray = model ? model->trays.tray.get() : std::nullopt;
    std::optional<FootNotice> next;
    if (model && !form_.isCompact) next = FootNotice::current(footUpdate_, footWhatsNew_, openTray);
    const auto titleOf = [](const std::optional<FootNotice>& notice) {
        return notice ? std::optional<std::string>(notice->title) : std::nullopt;
    };
    const bool changes = titleOf(next) != titleOf(footNotice_);
    footNotice_ = std::move(next);

    // The notice's own tray opens beside it, what's new beside the foot bar otherwise.
    const std::optional<InboxTray> anchored = footNotice_ ? footNotice_->tray : std::nullopt;
    if (!noticeAnchor_ || *noticeAnchor_ != anchored) {
        const InboxTray whatsNew{InboxTray::WhatsNew{}};
        trayTrigger(notice_->row, anchored);
        clearTrayTriggers(footBar_);
        if (anchored != whatsNew) addTrayTrigger(footBar_, whatsNew);
        noticeAnchor_ = anchored;
    }
    if (footNotice_) {
        notice_->row.setSelected(footNotice_->isSelected(openTray));
        notice_->text.set_text(footNotice_->title);
        notice_->button.setAccessible(footNotice_->spokenLabel, "");
        notice_->button.setAction(footNotice_->action);
    }
    if (!changes) return;
    if (footNotice_) {
        notice_->row.set_visible(true);
        notice_->fade.animate(0, std::nullopt);
        notice_->fade.animate(1, Motion::fadeAnimation());
    } else {
        notice_->fade.animate(0, Motion::fadeAnimation());
    }
}

Gtk::Widget* SidebarView::trayAnchor(const InboxTray& tray) {
    if (std::holds_alternative<InboxTray::Accounts>(tray.value)) {
        return content_.header ? &header_->row : nullptr;
    }
    if (std::holds_alternative<InboxTray::WhatsNew>(tray.value)) {
        return footNotice_ && footNotice_->tray == tray ? static_cast<Gtk::Widget*>(&notice_->row) : &footBar_;
    }
    if (const auto* icon = std::get_if<InboxTray::SpaceIcon>(&tray.value)) {
        if (form_.isCompact) return spaces_->compactButton(icon->spaceID);
        return spaces_->iconButton(icon->spaceID);
    }
    if (const auto* removal = std::get_if<InboxTray::RemoveSpace>(&tray.value)) return spaces_->row(removal->spaceID);
    if (const auto* editor = std::get_if<InboxTray::SpaceEditor>(&tray.value)) {
        if (!editor->spaceID) return spaces_->newSpaceRow().get_visible() ? &spaces_->newSpaceRow() : nullptr;
        return spaces_->row(editor->spaceID);
    }
    return nullptr;
}

SidebarRow& SidebarView::footNoticeRow() noexcept { return notice_->row; }
SidebarLabel& SidebarView::footNoticeButton() noexcept { return notice_->button; }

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

SidebarRow& SidebarView::todoRow(TodoPlace place) { return todoPlaces_[place == TodoPlace::today ? 0 : 1]->row; }
SidebarLabel& SidebarView::todoButton(TodoPlace place) {
    return todoPlaces_[place == TodoPlace::today ? 0 : 1]->button;
}
TodoDropTarget& SidebarView::todoDrop(TodoPlace place) { return *todoPlaces_[place == TodoPlace::today ? 0 : 1]->drop; }
bool SidebarView::showsTodayDot() const { return todoPlaces_[0]->dot.get_visible(); }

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
    for (const auto& view : todoPlaces_) {
        if (&button == &view->button) return {view->hint.content, view->hint.isEnabled};
    }
    return {{}, false};
}

}  // namespace velmo
