#include "app/settings/settings_view.hpp"

#include <glibmm/main.h>
#include <gtk/gtk.h>
#include <gtkmm/adjustment.h>
#include <gtkmm/eventcontrollerfocus.h>
#include <gtkmm/window.h>

#include <algorithm>

#include "app/settings/accounts_section.hpp"
#include "app/gtk/wrapper_role.hpp"
#include "app/settings/notifications_section.hpp"
#include "app/settings/signature_section.hpp"
#include "app/settings/spaces_section.hpp"
#include "app/design/control_button.hpp"
#include "app/design/stack_dot.hpp"
#include "app/design/styled_button.hpp"
#include "app/design/subtle_scroller.hpp"
#include "app/gtk/focus_handoff.hpp"
#include "app/gtk/ring_focus.hpp"
#include "app/design/text_fonts.hpp"
#include "app/gtk/frame_animator.hpp"
#include "app/gtk/keyboard_form.hpp"
#include "app/settings/appearance_section.hpp"
#include "app/settings/dictation_tone_settings.hpp"
#include "app/settings/gmail_labels_settings_list.hpp"
#include "app/settings/privacy_section.hpp"
#include "app/settings/settings_blocks.hpp"
#include "app/settings/settings_trays.hpp"
#include "app/settings/shortcuts_section.hpp"
#include "app/settings/view_section.hpp"
#include "app/settings/writing_help_section.hpp"
#include "app/trays/undo_pill.hpp"
#include "ui/design/gtk_token_sheet.hpp"
#include "ui/design/text_style.hpp"
#include "ui/labels/gmail_labels_model.hpp"
#include "ui/settings/settings_window_layout.hpp"

namespace velmo {
namespace {

using WindowLayoutRule = SettingsWindowLayout;

void nameForAccessibility(Gtk::Widget& widget, const std::string& label) {
    gtk_accessible_update_property(GTK_ACCESSIBLE(widget.gobj()), GTK_ACCESSIBLE_PROPERTY_LABEL, label.c_str(), -1);
}

}  // namespace

SectionRow::SectionRow(std::string title, bool isSelected, bool showsFocusRing, std::function<void()> action)
    : Gtk::Box(Gtk::Orientation::VERTICAL, 0), title_(std::move(title)) {
    title_.set_xalign(0);
    title_.set_single_line_mode(true);
    title_.set_ellipsize(Pango::EllipsizeMode::END);
    title_.set_margin_start(12);
    title_.set_margin_end(12);
    title_.set_hexpand(true);
    button_ = std::make_unique<StyledButton>(RowButtonStyle{}, title_);
    button_->set_hexpand(true);
    button_->set_size_request(-1, 32);
    // The selected row is the list's one keyboard stop (`show`); a click leaves the keyboard be.
    button_->button().set_focusable(false);
    button_->button().set_focus_on_click(false);
    // The title is a label inside the button's own content, which names nothing by itself.
    nameForAccessibility(button_->button(), title_.get_text());
    button_->signalClicked().connect([action = std::move(action)] {
        if (action) withoutAnimation(action);
    });
    append(*button_);
    isSelected_ = !isSelected;  // so that the first show applies everything
    show(isSelected, showsFocusRing);
}

SectionRow::~SectionRow() = default;

void SectionRow::show(bool isSelected, bool showsFocusRing) {
    if (isSelected == isSelected_ && showsFocusRing == showsFocusRing_) return;
    isSelected_ = isSelected;
    showsFocusRing_ = showsFocusRing;
    button_->button().set_focusable(isSelected);
    button_->setStyle(RowButtonStyle{.isSelected = isSelected, .showsFocusRing = showsFocusRing, .radius = 8,
                                     .hugsLabel = true});
    applyTextStyle(title_, isSelected ? TextStyle::rowSender : TextStyle::rowSubject);
    title_.remove_css_class(GtkTokenSheet::foregroundClass(ColorToken::textPrimary));
    title_.remove_css_class(GtkTokenSheet::foregroundClass(ColorToken::textSecondary));
    title_.add_css_class(GtkTokenSheet::foregroundClass(isSelected ? ColorToken::textPrimary : ColorToken::textSecondary));
    GtkAccessible* button = GTK_ACCESSIBLE(button_->button().gobj());
    if (isSelected) {
        gtk_accessible_update_state(button, GTK_ACCESSIBLE_STATE_SELECTED, TRUE, -1);
    } else {
        gtk_accessible_reset_state(button, GTK_ACCESSIBLE_STATE_SELECTED);
    }
}

SettingsView::SettingsView(std::shared_ptr<SettingsModel> settings, Environment environment)
    : Glib::ObjectBase("VelmoSettingsView"), settings_(std::move(settings)), environment_(environment) {
    g_object_set(gobj(), "accessible-role", GTK_ACCESSIBLE_ROLE_GROUP, nullptr);
    nameForAccessibility(*this, "Settings");
    add_css_class(GtkTokenSheet::backgroundClass(ColorToken::surfaceBase));
    set_overflow(Gtk::Overflow::HIDDEN);

    // The header: "Back" with its chevron pointing left and its key.
    back_ = std::make_unique<ControlButton>(
        ControlButtonRole::quiet,
        [weak = std::weak_ptr<SettingsModel>(settings_)] {
            if (const auto held = weak.lock()) withoutAnimation([&] { held->close(); });
        },
        "Back", "Esc");
    backChevron_ = std::make_unique<ChevronView>(ColorToken::textPrimary, 10);
    backChevron_->setTurn(90);
    backChevron_->set_margin_end(8);
    back_->title().prepend(*backChevron_);
    nameForAccessibility(back_->button().button(), "Back to mail");
    back_->set_valign(Gtk::Align::CENTER);
    header_.append(*back_);
    header_.set_margin_start(static_cast<int>(WindowLayoutRule::headerLeading));
    header_.set_size_request(-1, static_cast<int>(WindowLayoutRule::headerHeight));
    // Up from a section's first control reaches Back: the arrows there still move the keyboard,
    // never the section.
    markKeyboardForm(header_);
    whole_.append(header_);

    // The section list: one keyboard stop over the nine rows, the selected row, which a screen
    // reader reads as the arrows move the selection.
    g_object_set(list_.gobj(), "accessible-role", GTK_ACCESSIBLE_ROLE_GROUP, nullptr);
    nameForAccessibility(list_, "Sections");
    list_.set_margin_start(8);
    list_.set_margin_end(8);
    list_.set_margin_top(2);
    list_.set_margin_bottom(2);
    list_.set_valign(Gtk::Align::START);
    for (const SettingsModel::Section section : SettingsModel::kSections) {
        rows_.push_back(std::make_unique<SectionRow>(std::string(SettingsModel::title(section)), false, false,
                                                     [weak = std::weak_ptr<SettingsModel>(settings_), section] {
                                                         if (const auto held = weak.lock()) held->select(section);
                                                     }));
        list_.append(*rows_.back());
    }
    listFocus_ = Gtk::EventControllerFocus::create();
    auto& focus = listFocus_;
    focus->signal_enter().connect([this] {
        listHasFocus_ = true;
        refreshRows();
    });
    focus->signal_leave().connect([this] {
        listHasFocus_ = false;
        refreshRows();
    });
    list_.add_controller(focus);
    body_.append(list_);
    body_.set_vexpand(true);
    whole_.append(body_);

    failureSlot_.set_margin_start(16);
    failureSlot_.set_margin_end(16);

    hearThroughContent(overlay_);
    overlay_.set_child(whole_);
    trayHost_ = makeSettingsTrayHost(settings_, environment_.labels);
    trayHost_->setContent(&whole_);
    overlay_.add_overlay(*trayHost_);
    overlay_.set_parent(*this);

    // On appearing the list has the keyboard.
    signal_map().connect([this] {
        paneFocus_.disconnect();
        if (auto* window = dynamic_cast<Gtk::Window*>(get_root())) {
            paneFocus_ = window->property_focus_widget().signal_changed().connect([this] { revealFocusWithRing(); });
        }
        focusing_.disconnect();
        focusing_ = Glib::signal_idle().connect([this] {
            if (get_mapped()) keyboardToSelectedRow();
            return false;
        });
    });

    subscriptions_.push_back(settings_->section().subscribe([this] {
        const bool listHadKeyboard = listHasFocus_;
        buildPane();
        // The keyboard follows the selection within the list, so the section reached is read.
        if (listHadKeyboard) keyboardToSelectedRow();
        refreshRows();
        refreshUndoPill();
    }));
    subscriptions_.push_back(settings_->showsFocusRing().subscribe([this] {
        refreshRows();
        // The kit's rings follow the window's focus-visible state, which the monitor's ring drives.
        if (auto* window = dynamic_cast<Gtk::Window*>(get_root())) {
            if (settings_->showsFocusRing().get()) window->set_focus_visible(true);
        }
    }));
    subscriptions_.push_back(settings_->failure().subscribe([this] { refreshFailure(); }));
    if (environment_.labels) {
        subscriptions_.push_back(environment_.labels->undoNotice.subscribe([this] { refreshUndoPill(); }));
    }
    setNarrow(false);
    buildPane();
    refreshRows();
    refreshUndoPill();
}

SettingsView::~SettingsView() {
    subscriptions_.clear();
    focusing_.disconnect();
    paneFocus_.disconnect();
    list_.remove_controller(listFocus_);
    if (undoPill_) overlay_.remove_overlay(*undoPill_);
    undoPill_.reset();
    overlay_.remove_overlay(*trayHost_);
    trayHost_.reset();
    if (column_) {
        failureSlot_.unparent();
        failure_.reset();
    }
    dropSections();
    overlay_.unparent();
}

void SettingsView::dropSections() {
    accounts_.reset();
    spaces_.reset();
    notifications_.reset();
    signature_.reset();
    privacy_.reset();
    appearance_.reset();
    view_.reset();
    shortcuts_.reset();
    writingHelp_.reset();
    dictationTone_.reset();
    sectionHeader_.reset();
    column_.reset();
    pane_.reset();
}

std::vector<SectionRow*> SettingsView::sectionRows() const {
    std::vector<SectionRow*> rows;
    for (const auto& row : rows_) rows.push_back(row.get());
    return rows;
}

void SettingsView::keyboardToSelectedRow() {
    const SettingsModel::Section shown = settings_->section().get();
    for (std::size_t index = 0; index < rows_.size(); ++index) {
        if (SettingsModel::kSections[index] != shown) continue;
        Gtk::Button& button = rows_[index]->button().button();
        button.set_focusable(true);
        button.grab_focus();
    }
}

void SettingsView::refreshRows() {
    const SettingsModel::Section shown = settings_->section().get();
    const bool ring = listHasFocus_ && settings_->showsFocusRing().get();
    for (std::size_t index = 0; index < rows_.size(); ++index) {
        const bool selected = SettingsModel::kSections[index] == shown;
        rows_[index]->show(selected, selected && ring);
    }
}

void SettingsView::revealFocusWithRing() {
    Gtk::Widget* focus = rootFocus(get_root());
    if (!pane_ || !column_ || focus == nullptr || !focus->is_ancestor(*column_)) return;
    graphene_rect_t bounds;
    if (!gtk_widget_compute_bounds(focus->gobj(), GTK_WIDGET(column_->gobj()), &bounds)) return;
    // GTK's own scroll stops at the control's edge, which cut the ring drawn around it at the
    // pane's edge: the ring and a little room show too.
    constexpr double kRingRoom = 8;
    const auto adjustment = pane_->get_vadjustment();
    const double top = bounds.origin.y - kRingRoom;
    const double bottom = bounds.origin.y + bounds.size.height + kRingRoom;
    const double value = adjustment->get_value();
    const double page = adjustment->get_page_size();
    if (!(page > 0)) return;
    if (top < value) {
        adjustment->set_value(std::max(0.0, top));
    } else if (bottom > value + page) {
        adjustment->set_value(bottom - page);
    }
}

void SettingsView::buildPane() {
    const SettingsModel::Section section = settings_->section().get();
    // A new pane for every section, so that each opens scrolled to the top.
    if (pane_) {
        if (failureSlot_.get_parent() != nullptr) column_->remove(failureSlot_);
        body_.remove(*pane_);
    }
    dropSections();
    ++paneBuilds_;

    pane_ = std::make_unique<Gtk::ScrolledWindow>();
    pane_->set_policy(Gtk::PolicyType::NEVER, Gtk::PolicyType::AUTOMATIC);
    pane_->set_hexpand(true);
    pane_->set_vexpand(true);
    useSubtleScroller(*pane_);
    nameScroller(*pane_, std::string(SettingsModel::title(section)).c_str());
    // A section of text only (Shortcuts) leaves the Tab stop to the scroller, which rings itself.
    ringScrollStop(*pane_);
    // The arrows on a section's controls are theirs; only the section list moves between sections.
    markKeyboardForm(*pane_);

    column_ = std::make_unique<Gtk::Box>(Gtk::Orientation::VERTICAL, 16);
    column_->set_halign(Gtk::Align::FILL);
    column_->set_hexpand(true);
    sectionHeader_ = std::make_unique<SectionHeader>(section);
    column_->append(*sectionHeader_);
    if (section == SettingsModel::Section::accounts) {
        accounts_ = std::make_unique<AccountsSection>(
            settings_, AccountsSection::Environment{.main = settings_->mainExecutor(),
                                                    .labels = environment_.labels,
                                                    .signInSetup = environment_.signInSetup,
                                                    .isNarrow = isNarrow_});
        column_->append(*accounts_);
    } else if (section == SettingsModel::Section::spaces) {
        spaces_ = std::make_unique<SpacesSection>(settings_, environment_.inbox);
        column_->append(*spaces_);
    } else if (section == SettingsModel::Section::notifications) {
        notifications_ = std::make_unique<NotificationsSection>(settings_, environment_.activity,
                                                                environment_.opensNotificationSettings);
        column_->append(*notifications_);
    } else if (section == SettingsModel::Section::signature) {
        signature_ = std::make_unique<SignatureSection>(settings_);
        column_->append(*signature_);
    } else if (section == SettingsModel::Section::privacy) {
        privacy_ = std::make_unique<PrivacySection>(
            settings_, PrivacySection::Environment{.defaults = environment_.defaults,
                                                   .sync = environment_.sync,
                                                   .followSyncFolder = environment_.followSyncFolder,
                                                   .updateHost = environment_.updateHost,
                                                   .todoSyncProblems = environment_.todoSyncProblems});
        column_->append(*privacy_);
    } else if (section == SettingsModel::Section::appearance) {
        appearance_ = std::make_unique<AppearanceSection>(settings_);
        column_->append(*appearance_);
    } else if (section == SettingsModel::Section::view) {
        view_ = std::make_unique<ViewSection>(settings_);
        column_->append(*view_);
    } else if (section == SettingsModel::Section::shortcuts) {
        shortcuts_ = std::make_unique<ShortcutsSection>();
        column_->append(*shortcuts_);
    } else if (section == SettingsModel::Section::writingHelp) {
        writingHelp_ = std::make_unique<WritingHelpSection>(
            settings_, WritingHelpSection::Environment{.inbox = environment_.inbox,
                                                       .notesStore = environment_.writingNotes,
                                                       .keyStore = environment_.ownKey});
        column_->append(*writingHelp_);
        dictationTone_ = std::make_unique<DictationToneSettings>(
            settings_, DictationToneSettings::Environment{.dictation = environment_.dictation,
                                                          .makeToneProfiles = environment_.makeToneProfiles,
                                                          .microphoneConsent = environment_.microphoneConsent});
        column_->append(*dictationTone_);
    }
    column_->append(failureSlot_);
    pane_->set_child(*column_);
    body_.append(*pane_);
    setNarrow(isNarrow_);
    refreshFailure();
    trayHost_->queue_allocate();
}

void SettingsView::refreshFailure() {
    const auto& failure = settings_->failure().get();
    if (failure_) {
        failureSlot_.remove(*failure_);
        failure_.reset();
    }
    if (failure) {
        failure_ = std::make_unique<FailureLine>(std::string(SettingsModel::text(*failure)));
        failureSlot_.append(*failure_);
    }
    failureSlot_.set_visible(failure.has_value());
}

void SettingsView::refreshUndoPill() {
    const auto& labels = environment_.labels;
    const std::optional<LabelUndoNotice> notice =
        labels && settings_->section().get() == SettingsModel::Section::accounts ? labels->undoNotice.get()
                                                                                 : std::nullopt;
    auto undo = [weak = std::weak_ptr<GmailLabelsModel>(labels)] {
        if (const auto held = weak.lock()) withoutAnimation([&] { held->undo(); });
    };
    if (notice && undoPill_) {
        undoPill_->update(*notice, std::move(undo));
        return;
    }
    if (undoPill_) {
        overlay_.remove_overlay(*undoPill_);
        undoPill_.reset();
    }
    if (!notice) return;
    undoPill_ = std::make_unique<LabelUndoPill>(*notice, std::move(undo));
    undoPill_->set_halign(Gtk::Align::CENTER);
    undoPill_->set_valign(Gtk::Align::END);
    undoPill_->set_margin_bottom(16);
    // Under the trays, which stand over everything.
    overlay_.remove_overlay(*trayHost_);
    overlay_.add_overlay(*undoPill_);
    overlay_.add_overlay(*trayHost_);
}

void SettingsView::setNarrow(bool isNarrow) {
    isNarrow_ = isNarrow;
    list_.set_size_request(static_cast<int>(WindowLayoutRule::listWidth(isNarrow)) - 16, -1);
    if (column_) {
        const auto insets = WindowLayoutRule::contentInsets(isNarrow);
        column_->set_margin_start(static_cast<int>(insets.leading));
        column_->set_margin_end(static_cast<int>(insets.trailing));
        column_->set_margin_top(static_cast<int>(insets.top));
        column_->set_margin_bottom(static_cast<int>(insets.bottom));
    }
    if (accounts_) accounts_->setNarrow(isNarrow);
    publishSettingsNarrow(*this, isNarrow);
}

Gtk::SizeRequestMode SettingsView::get_request_mode_vfunc() const { return Gtk::SizeRequestMode::CONSTANT_SIZE; }

void SettingsView::measure_vfunc(Gtk::Orientation orientation, int, int& minimum, int& natural, int& minimumBaseline,
                                 int& naturalBaseline) const {
    // It covers whatever it is given; the window's own minimum holds the rest.
    int childMinimum = 0;
    int childNatural = 0;
    int ignored = 0;
    overlay_.measure(orientation, -1, childMinimum, childNatural, ignored, ignored);
    minimum = 0;
    natural = childNatural;
    minimumBaseline = naturalBaseline = -1;
}

void SettingsView::size_allocate_vfunc(int width, int height, int baseline) {
    const bool narrow = WindowLayoutRule::isNarrow(width);
    if (narrow != isNarrow_) setNarrow(narrow);
    // The content is at most 640 wide, at the leading edge of its pane.
    if (column_) {
        const auto insets = WindowLayoutRule::contentInsets(narrow);
        const double paneWidth = width - WindowLayoutRule::listWidth(narrow);
        const double room = paneWidth - insets.leading - insets.trailing;
        const int cap = static_cast<int>(std::max(0.0, room - WindowLayoutRule::contentMaxWidth));
        column_->set_margin_end(static_cast<int>(insets.trailing) + cap);
    }
    // A window narrower than the content's minimum clips it rather than squeezing it.
    int minimumWidth = 0;
    int minimumHeight = 0;
    int ignored = 0;
    overlay_.measure(Gtk::Orientation::HORIZONTAL, -1, minimumWidth, ignored, ignored, ignored);
    overlay_.measure(Gtk::Orientation::VERTICAL, std::max(width, minimumWidth), minimumHeight, ignored, ignored,
                     ignored);
    overlay_.size_allocate(Gtk::Allocation(0, 0, std::max(width, minimumWidth), std::max(height, minimumHeight)),
                           baseline);
}

}  // namespace velmo
