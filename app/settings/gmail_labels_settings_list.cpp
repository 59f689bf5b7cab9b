/*
 * Shows one account's Gmail labels in the settings: a header with sorting and a check, the labels
 * in titled sections, and lines for what failed. Data comes down from the labels model's
 * observables: a change runs the matching update step of the list, which rebuilds its lines but
 * carries rows over by label id. Actions go the other way, from buttons, menu and drag to the
 * model, and their outcome shows when the observables change. An open label tray is mirrored into
 * the settings' own tray and closed again when the settings move on to something else. Widgets are
 * mostly members, so they are taken out of their parents before they are destroyed.
 */
#include "app/settings/gmail_labels_settings_list.hpp"

#include <gtk/gtk.h>
#include <gtkmm/snapshot.h>

#include <algorithm>
#include <utility>

#include "app/design/control_button.hpp"
#include "app/design/drag_preview_card.hpp"
#include "app/design/focus_ring_drawing.hpp"
#include "app/design/hover_hint.hpp"
#include "app/design/styled_button.hpp"
#include "app/design/symbol_view.hpp"
#include "app/design/text_fonts.hpp"
#include "app/design/token_colors.hpp"
#include "app/gtk/context_menu.hpp"
#include "app/gtk/frame_animator.hpp"
#include "app/gtk/layout_intent.hpp"
#include "app/settings/label_pickers.hpp"
#include "app/settings/settings_trays.hpp"
#include "platform/format/locale.hpp"
#include "ui/design/focus_ring.hpp"
#include "ui/design/gtk_token_sheet.hpp"
#include "ui/design/motion.hpp"
#include "ui/design/text_style.hpp"
#include "ui/labels/gmail_labels_model.hpp"
#include "ui/labels/label_list_menus.hpp"
#include "ui/labels/label_tray.hpp"

namespace velmo {
namespace {

constexpr int kLabelRowHeight = 44;
constexpr int kLabelCountMinimumWidth = 88;
constexpr int kLabelLineMinimumHeight = 28;
constexpr float kLabelRowRadius = 8;

// Adds the colour class without taking an earlier one away, so a caller that changes a label's
// colour removes the old class itself, as CheckLine::update does. It also sets the text to the
// leading edge, so another alignment has to be set after this call.
void labelListStyle(Gtk::Label& label, const TextStyle& text, ColorToken color, bool wraps,
                    bool monospacedDigits = false) {
    label.set_xalign(0);
    applyTextStyle(label, text, monospacedDigits);
    label.add_css_class(GtkTokenSheet::foregroundClass(color));
    if (wraps) {
        label.set_wrap(true);
        // A single word wider than the line may break inside, while the natural width is still
        // measured at whole words.
        label.set_wrap_mode(Pango::WrapMode::WORD_CHAR);
        label.set_natural_wrap_mode(Gtk::NaturalWrapMode::WORD);
    }
}

// A label that assistive technologies meet as a heading; its parent owns it.
Gtk::Label* labelListHeading(const std::string& text) {
    // The role is given while the object is made, which gtkmm's Label constructors do not offer,
    // and the C widget is wrapped afterwards.
    auto* heading = GTK_WIDGET(g_object_new(GTK_TYPE_LABEL, "accessible-role", GTK_ACCESSIBLE_ROLE_HEADING, nullptr));
    Gtk::Label* label = Gtk::manage(Glib::wrap(GTK_LABEL(heading)));
    label->set_text(text);
    return label;
}

// The property list is variadic, and the closing -1 ends it.
void labelListName(Gtk::Widget& widget, const std::string& name) {
    gtk_accessible_update_property(GTK_ACCESSIBLE(widget.gobj()), GTK_ACCESSIBLE_PROPERTY_LABEL, name.c_str(), -1);
}

// Speaks to assistive technologies alone: the widget stays laid out and drawn, so opacity,
// targeting and sensitivity are set separately in refreshShown().
void labelListHidden(Gtk::Widget& widget, bool hidden) {
    gtk_accessible_update_state(GTK_ACCESSIBLE(widget.gobj()), GTK_ACCESSIBLE_STATE_HIDDEN, hidden ? TRUE : FALSE, -1);
}

// A line of a finding or a failure: its wrapping text and the spacer before its button, at least 28
// high, its content centred.
template <typename Line>
void fillLabelListLine(Line& line, const std::string& text, ColorToken color) {
    // Serves the finding lines and the failure lines alike. The button is not added here: the
    // caller appends it after the spacer, which pushes it to the trailing edge.
    line.line = std::make_unique<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 12);
    line.line->set_size_request(-1, kLabelLineMinimumHeight);
    line.text = std::make_unique<RowTextLabel>(text);
    labelListStyle(*line.text, TextStyle::metadata, color, true);
    line.text->set_valign(Gtk::Align::CENTER);
    line.spacer = std::make_unique<Gtk::Box>();
    line.spacer->set_hexpand(true);
    line.spacer->set_size_request(8, -1);
    line.line->append(*line.text);
    line.line->append(*line.spacer);
}

// Visits whichever tray is open, as every alternative carries an accountID. The result refers into
// the tray, so it must not outlive it.
const std::string& labelTrayAccount(const LabelTray& tray) {
    return std::visit([](const auto& open) -> const std::string& { return open.accountID; }, tray.value);
}

}  // namespace

LabelListRow::LabelListRow(std::shared_ptr<GmailLabelsModel> labels, std::string accountID, LabelOverview label,
                           const NumberFormatter& integers)
    : Glib::ObjectBase("VelmoLabelListRow"),
      labels_(std::move(labels)),
      accountID_(std::move(accountID)),
      label_(std::move(label)),
      integers_(integers) {
    // One container for assistive technologies, its buttons reachable inside it.
    g_object_set(gobj(), "accessible-role", GTK_ACCESSIBLE_ROLE_GROUP, nullptr);
    // A long name is cut in the middle, so its start and end stay readable; update() puts the full
    // name in the tooltip.
    name_.set_single_line_mode(true);
    ellipsizeByDesign(name_, Pango::EllipsizeMode::MIDDLE);
    labelListStyle(name_, TextStyle::rowSubject, ColorToken::textPrimary, false);
    nameSpacer_.set_hexpand(true);
    // Takes the spare width and keeps at least 8 between the name and whatever follows.
    nameSpacer_.set_size_request(8, -1);
    // The button centres a label that does not ask for its width: the name stands at the leading edge.
    nameBox_.set_hexpand(true);
    nameBox_.append(name_);
    nameBox_.append(nameSpacer_);
    nameButton_ = std::make_unique<StyledButton>(BareButtonStyle{}, nameBox_);
    nameButton_->set_hexpand(true);
    nameButton_->set_vexpand(true);
    // A click on the name does not pull the keyboard focus onto the button; the row's ring follows
    // the model's listFocus instead, as isFocused() reads it.
    nameButton_->button().set_focus_on_click(false);
    nameButton_->signalClicked().connect([this] {
        withoutAnimation([&] { labels_->focus(accountID_, label_.labelID); });
    });
    line_.append(*nameButton_);

    rename_ = std::make_unique<ControlButton>(ControlButtonRole::quiet, [this] {
        withoutAnimation([&] { labels_->beginRename(accountID_, label_.labelID); });
    }, "Rename");
    renameHint_ = hoverHint(*rename_, HoverHintContent{.title = "Rename in Gmail", .key = "R"}, false);
    merge_ = std::make_unique<ControlButton>(ControlButtonRole::quiet, [this] {
        withoutAnimation([&] { labels_->beginMerge(accountID_, label_.labelID); });
    }, "Merge");
    mergeHint_ = hoverHint(*merge_, HoverHintContent{.title = "Merge into …", .key = "M"}, false);
    makeSpace_ = std::make_unique<StyledButton>(
        IconButtonStyle{.symbol = Symbol{Icon::label}, .size = 16, .side = 28, .isActive = false, .isAvailable = true},
        std::string("Make a space"));
    makeSpace_->set_tooltip_text("Make a space");
    makeSpace_->signalClicked().connect([this] {
        withoutAnimation([&] { labels_->makeSpace(accountID_, label_.labelID); });
    });
    for (Gtk::Widget* button : {static_cast<Gtk::Widget*>(rename_.get()), static_cast<Gtk::Widget*>(merge_.get()),
                                static_cast<Gtk::Widget*>(makeSpace_.get())}) {
        button->set_valign(Gtk::Align::CENTER);
        line_.append(*button);
    }

    labelListStyle(count_, TextStyle::metadata, ColorToken::textTertiary, false, true);
    count_.set_single_line_mode(true);
    // Has to follow labelListStyle, which sets the alignment to 0. With the digits of equal width
    // and the minimum width of 88, counts of different lengths end on the same edge.
    count_.set_xalign(1);
    count_.set_size_request(kLabelCountMinimumWidth, -1);
    count_.set_valign(Gtk::Align::CENTER);

    stack_ = std::make_unique<StackPicker>(labels_, accountID_, label_);
    stack_->set_valign(Gtk::Align::CENTER);

    line_.set_size_request(-1, kLabelRowHeight);
    trail_.set_halign(Gtk::Align::END);
    trail_.set_margin_bottom(8);
    lines_.set_margin_start(8);
    lines_.set_margin_end(8);
    lines_.append(line_);
    lines_.append(trail_);
    // Gives the count and the picker their first parent. The buttons and the picker must exist by
    // now, because arrange() moves the picker and places the make-a-space button.
    arrange(false);
    // A row that joins an open settings window reads the window's flag.
    signal_map().connect([this] { arrange(settingsIsNarrow(*this)); });
    setChild(&lines_);

    menu_ = std::make_unique<LabelMenuPopover>(*this, "label-menu");
    // The revealed buttons fade with the ground; faded ones stay out of reach meanwhile.
    ground_ = std::make_unique<FrameAnimator>(*this, 0, [this](double opacity) { applyGround(opacity); });

    motion_ = Gtk::EventControllerMotion::create();
    motion_->signal_enter().connect([this](double, double) { setHovered(true); });
    motion_->signal_leave().connect([this] { setHovered(false); });
    add_controller(motion_);

    secondary_ = Gtk::GestureClick::create();
    secondary_->set_button(GDK_BUTTON_SECONDARY);
    secondary_->signal_pressed().connect([this](int, double x, double y) {
        // Claims the press so that other gestures on the way do not handle the same click as well.
        secondary_->set_state(Gtk::EventSequenceState::CLAIMED);
        openMenu(Point{x, y});
    });
    add_controller(secondary_);
    openContextMenuOnKeys(*this, [this] {
        openMenu();
        return true;
    });

    // The row drags as its payload, a plain string, with its name following the pointer.
    dragSource_ = Gtk::DragSource::create();
    dragSource_->set_actions(Gdk::DragAction::MOVE);
    dragSource_->signal_prepare().connect(
        [this](double, double) -> Glib::RefPtr<Gdk::ContentProvider> {
            // Must be the same value type that the drop target below is created with, or a row
            // would not accept another row's drag.
            Glib::Value<Glib::ustring> payload;
            payload.init(Glib::Value<Glib::ustring>::value_type());
            // The ids are read when the drag starts, and drop() takes the string apart again with
            // parseLabelDragPayload.
            payload.set(labelDragPayload(accountID_, label_.labelID));
            return Gdk::ContentProvider::create(payload);
        },
        false);
    dragSource_->signal_drag_begin().connect(
        [this](const Glib::RefPtr<Gdk::Drag>& drag) { showAsDragIcon(drag, DragPreviewLines{.title = label_.name}); });
    add_controller(dragSource_);

    dropTarget_ = Gtk::DropTarget::create(Glib::Value<Glib::ustring>::value_type(),
                                          Gdk::DragAction::MOVE | Gdk::DragAction::COPY);
    dropTarget_->signal_enter().connect(
        [this](double, double) {
            // The marker goes by the value's type alone; whether the string names a label of this
            // account is settled in drop().
            isDropTarget_ = true;
            queue_draw();
            return Gdk::DragAction::MOVE;
        },
        false);
    dropTarget_->signal_leave().connect([this] {
        isDropTarget_ = false;
        queue_draw();
    });
    dropTarget_->signal_drop().connect(
        [this](const Glib::ValueBase& value, double, double) {
            // Cleared before the payload is looked at, so the marker goes away whether the drop is
            // taken or refused.
            isDropTarget_ = false;
            queue_draw();
            if (!G_VALUE_HOLDS_STRING(value.gobj())) return false;
            const char* text = g_value_get_string(value.gobj());
            return text != nullptr && drop(text);
        },
        false);
    add_controller(dropTarget_);

    // Comes last, because it reaches the buttons, both hints and the ground animator, which must
    // all have been made.
    update();
}

// The animator goes first, since its callback sets the opacity of buttons about to go, and the
// controllers follow, as their handlers hold this row. Then the boxes are emptied from the outside
// in: their children are members of the row, not owned by the boxes.
LabelListRow::~LabelListRow() {
    ground_.reset();
    remove_controller(motion_);
    remove_controller(secondary_);
    remove_controller(dragSource_);
    remove_controller(dropTarget_);
    menu_.reset();
    renameHint_.reset();
    mergeHint_.reset();
    setChild(nullptr);
    while (Gtk::Widget* child = lines_.get_first_child()) lines_.remove(*child);
    while (Gtk::Widget* child = trail_.get_first_child()) trail_.remove(*child);
    while (Gtk::Widget* child = line_.get_first_child()) line_.remove(*child);
    while (Gtk::Widget* child = nameBox_.get_first_child()) nameBox_.remove(*child);
}

void LabelListRow::settingsNarrowChanged(bool isNarrow) { arrange(isNarrow); }

// Moves the count and the picker between the row's main line and the trailing line below it.
void LabelListRow::arrange(bool isNarrow) {
    // The parent check lets the first call through: then isNarrow may equal the stored flag
    // although the count stands nowhere yet.
    if (isNarrow == isNarrow_ && count_.get_parent() != nullptr) return;
    isNarrow_ = isNarrow;
    // A GTK widget has one parent at most, so both are taken out of whichever box holds them
    // before they are appended again.
    for (Gtk::Box* holder : {&line_, &trail_}) {
        if (count_.get_parent() == holder) holder->remove(count_);
        if (stack_->get_parent() == holder) holder->remove(*stack_);
    }
    Gtk::Box& holder = isNarrow ? trail_ : line_;
    holder.append(count_);
    holder.append(*stack_);
    // Empty in the wide layout, so it is hidden there and takes no height.
    trail_.set_visible(isNarrow);
    placeMakeSpace();
}

// Depends on both the width and the label, so arrange() and update() each call it. For a label
// with a space the button is laid out at opacity 0 in a wide row and gone in a narrow one; for a
// label without a space it is laid out in both.
void LabelListRow::placeMakeSpace() {
    // A label with a space never shows the button. Its place lines the counts and pickers of the
    // rows up in one line; in the narrow rows those stand on a line of their own, and the place
    // goes to the name, which it cut in the narrowest window.
    makeSpace_->set_visible(!(isNarrow_ && label_.hasSpace));
}

// Lets the list keep a row across updates. The id is expected to stay the same, since the list
// finds the row by it; an equal label costs no work.
void LabelListRow::setLabel(LabelOverview label) {
    if (label == label_) return;
    label_ = std::move(label);
    stack_->setLabel(label_);
    update();
}

// The model holds a single focus for its accounts together, so the account has to match as well as
// the label.
bool LabelListRow::isFocused() const {
    const auto& focus = labels_->listFocus.get();
    return focus && focus->accountID == accountID_ && focus->labelID == label_.labelID;
}

// Runs for every row of the list when the focus moves, because the row that lost it must redraw
// just like the one that gained it.
void LabelListRow::refreshFocus() { refreshShown(); }

void LabelListRow::setHovered(bool isHovered) {
    if (isHovered == isHovered_) return;
    isHovered_ = isHovered;
    refreshShown();
}

// Brings everything that derives from label_ up to date, and can be repeated: the space mark is
// made or removed just when hasSpace and the mark's presence disagree.
void LabelListRow::update() {
    if (label_.hasSpace && !spaceMark_) {
        spaceMark_ = std::make_unique<SymbolView>(Symbol{Icon::label}, 16);
        spaceMark_->add_css_class(GtkTokenSheet::foregroundClass(ColorToken::textSecondary));
        spaceMark_->set_tooltip_text("Has a space");
        labelListName(*spaceMark_, "Has a space");
        nameBox_.prepend(*spaceMark_);
    } else if (!label_.hasSpace && spaceMark_) {
        // Taken out of the box before it is destroyed, since the row owns the mark.
        nameBox_.remove(*spaceMark_);
        spaceMark_.reset();
    }
    placeMakeSpace();
    name_.set_text(label_.name);
    name_.set_tooltip_text(label_.name);
    count_.set_text(threadCountText(label_.threadCount, integers_));
    labelListName(*this, labelRowAccessibleName(label_, integers_));
    // The name's button holds a box, not a label of its own: GTK gives it no name unless told.
    labelListName(nameButton_->button(), label_.name);
    labelListName(rename_->button().button(), "Rename " + label_.name + " in Gmail");
    labelListName(merge_->button().button(), "Merge " + label_.name + " into another label");
    labelListName(makeSpace_->button(), "Make a space from " + label_.name);
    // The settings tray of this row's label trays stands by the row.
    settingsTrayAnchor(*this, SettingsModel::Tray::label(labelRowAnchor(accountID_, label_.labelID)));
    // Last, because the make-a-space button's reach and opacity depend on hasSpace, which may have
    // just changed.
    refreshShown();
}

void LabelListRow::refreshShown() {
    const bool shown = isShown();
    // A label that already has a space is never offered another, even while the row is hovered.
    const bool offersSpace = shown && !label_.hasSpace;
    // Hidden, they keep their place: transparent and out of reach of the pointer and the keys.
    rename_->set_can_target(shown);
    merge_->set_can_target(shown);
    makeSpace_->set_can_target(offersSpace);
    rename_->set_sensitive(shown);
    merge_->set_sensitive(shown);
    makeSpace_->set_sensitive(offersSpace);
    labelListHidden(*rename_, !shown);
    labelListHidden(*merge_, !shown);
    labelListHidden(*makeSpace_, label_.hasSpace);
    renameHint_->setEnabled(shown);
    mergeHint_->setEnabled(shown);
    // Shown at once; on leaving the ground and the buttons fade out together.
    if (shown) {
        withoutAnimation([&] { ground_->animate(1, std::nullopt); });
    } else {
        ground_->animate(0, Motion::hoverOut());
    }
    // Applied directly too, as the opacity can stand still while the label or the focus changes;
    // the make-a-space button and the ring need renewing even then.
    applyGround(ground_->value());
}

// One value from 0 to 1 drives the buttons and the ground together. At 0.5 the buttons are half
// transparent, and the ground is drawn at half its colour's own alpha.
void LabelListRow::applyGround(double opacity) {
    groundOpacity_ = opacity;
    rename_->set_opacity(opacity);
    merge_->set_opacity(opacity);
    makeSpace_->set_opacity(label_.hasSpace ? 0 : opacity);
    queue_draw();
}

// Takes in a label dragged from a row of the same account and passes both ids to the model, the
// dragged one first. A string that does not parse or that names another account is refused with
// false, which tells GTK that the drop was not accepted.
bool LabelListRow::drop(const std::string& payload) {
    const auto dragged = parseLabelDragPayload(payload);
    if (!dragged || dragged->accountID != accountID_) return false;
    withoutAnimation([&] { labels_->moveLabel(accountID_, dragged->labelID, label_.labelID); });
    return true;
}

void LabelListRow::openMenu(std::optional<Point> at) {
    // A pointer press at 12.7, 30.2 becomes a rectangle of 1 by 1 at 12, 30 for the menu to point
    // at. Opened from the keyboard there is no point, and the menu gets none.
    const std::optional<Gdk::Rectangle> pointing =
        at ? std::optional<Gdk::Rectangle>(Gdk::Rectangle(static_cast<int>(at->x), static_cast<int>(at->y), 1, 1))
           : std::nullopt;
    menu_->open(LabelMenu{labelContextMenu(label_),
                          [weak = std::weak_ptr<GmailLabelsModel>(labels_), account = accountID_,
                           labelID = label_.labelID](const LabelMenuItem& item) {
                              const auto model = weak.lock();
                              if (!model) return;
                              using Command = LabelMenuItem::Command;
                              switch (item.command) {
                                  case Command::rename: model->beginRename(account, labelID); break;
                                  case Command::merge: model->beginMerge(account, labelID); break;
                                  case Command::remove: model->beginDelete(account, labelID); break;
                                  case Command::makeSpace: model->makeSpace(account, labelID); break;
                                  case Command::choose:
                                      if (item.choice) model->choose(*item.choice, account, labelID);
                                      break;
                                  case Command::sort: break;  // not a row's item
                              }
                          }},
                pointing);
}

// Paints from back to front: the ground, the row's content, the focus ring, then the drop marker,
// so the later ones stay visible over the content.
void LabelListRow::snapshot_vfunc(const Glib::RefPtr<Gtk::Snapshot>& snapshot) {
    GtkSnapshot* raw = snapshot->gobj();
    const float width = static_cast<float>(get_width());
    const float height = static_cast<float>(get_height());
    const graphene_rect_t bounds{{0, 0}, {width, height}};
    if (groundOpacity_ > 0) {
        GskRoundedRect shape;
        gsk_rounded_rect_init_from_rect(&shape, &bounds, kLabelRowRadius);
        GdkRGBA ground = *tokenColor(ColorToken::fillQuiet).gobj();
        // Scales a copy of the token colour: a token alpha of 0.1 at an opacity of 0.5 gives 0.05.
        ground.alpha *= static_cast<float>(groundOpacity_);
        // The clip rounds the ground's corners and has to be popped before the content is drawn,
        // or it would cut that too.
        gtk_snapshot_push_rounded_clip(raw, &shape);
        gtk_snapshot_append_color(raw, &ground, &bounds);
        gtk_snapshot_pop(raw);
    }
    if (child() != nullptr) snapshot_child(*child(), snapshot);
    focusRing(snapshot, width, height, FocusRing{.radius = kLabelRowRadius, .isVisible = isFocused(), .isInside = true});
    if (isDropTarget_) {
        // The drop marker along the top edge.
        const GdkRGBA accent = *tokenColor(ColorToken::accent).gobj();
        const graphene_rect_t marker{{0, 0}, {width, 2}};
        gtk_snapshot_append_color(raw, &accent, &marker);
    }
}

CheckLine::CheckLine(std::shared_ptr<GmailLabelsModel> labels, std::string accountID, std::string accountName)
    : Gtk::Box(Gtk::Orientation::VERTICAL, 4),
      labels_(std::move(labels)),
      accountID_(std::move(accountID)),
      accountName_(std::move(accountName)) {
    labelListStyle(summary_, TextStyle::metadata, ColorToken::textSecondary, true);
    summary_.set_hexpand(false);
    spacer_.set_hexpand(true);
    spacer_.set_size_request(8, -1);
    check_ = std::make_unique<ControlButton>(ControlButtonRole::quiet, [this] { labels_->check(accountID_); }, "Check");
    check_->set_valign(Gtk::Align::CENTER);
    top_.append(summary_);
    top_.append(spacer_);
    top_.append(*check_);
    append(top_);
    update();
}

CheckLine::~CheckLine() {
    // The lines are taken out of this box before their widgets are destroyed; the same goes for
    // the members in the top line.
    for (FindingLine& line : findings_) remove(*line.line);
    findings_.clear();
    top_.remove(summary_);
    top_.remove(spacer_);
    top_.remove(*check_);
    remove(top_);
}

// Refreshes the summary and the button, then rebuilds the finding lines from scratch. It runs for
// changes of the findings and of the running checks, for whichever account they concern.
void CheckLine::update() {
    const auto& all = labels_->findings.get();
    const auto found = all.find(accountID_);
    // Null means that no check result exists for the account, while an empty list means that a
    // check found nothing. The summary and the button's title tell these apart.
    const std::vector<LabelCheckFinding>* findings = found == all.end() ? nullptr : &found->second;
    const bool checking = labels_->checking.get().contains(accountID_);
    summary_.set_text(checkSummaryText(checking, findings ? std::optional<std::size_t>(findings->size()) : std::nullopt));
    const bool notable = findings && !findings->empty();
    // Exactly one of the two colours may stay on the label, so the other class is removed first.
    // With two findings it reads as primary text; with none, or before a check, as secondary.
    summary_.remove_css_class(GtkTokenSheet::foregroundClass(notable ? ColorToken::textSecondary : ColorToken::textPrimary));
    summary_.add_css_class(GtkTokenSheet::foregroundClass(notable ? ColorToken::textPrimary : ColorToken::textSecondary));
    check_->setTitle(std::string(checkButtonTitle(findings != nullptr)));
    labelListName(check_->button().button(), checkButtonName(findings != nullptr, accountName_));
    // The button stays sensitive while the check runs, a press then starting none (the model's
    // rule): turned off, it dropped the keyboard that had just pressed it to nowhere.
    gtk_accessible_update_state(GTK_ACCESSIBLE(check_->button().button().gobj()), GTK_ACCESSIBLE_STATE_BUSY,
                                checking ? TRUE : FALSE, -1);

    for (FindingLine& line : findings_) {
        remove(*line.line);
        // Handed over instead of being destroyed on the spot: the update can be running inside
        // this very button's click, when its action changes the findings.
        leavingFixes_.release(std::move(line.fix));
    }
    findings_.clear();
    if (!findings) return;
    for (const LabelCheckFinding& finding : *findings) {
        FindingLine line;
        fillLabelListLine(line, finding.message(), ColorToken::textSecondary);
        // Not every finding has a fix; one without keeps just its text.
        if (auto fix = labels_->fixAction(finding, accountID_)) {
            line.fix = std::make_unique<ControlButton>(
                ControlButtonRole::outline,
                [action = std::move(fix->action)] {
                    if (action) withoutAnimation(action);
                },
                fix->title);
            line.fix->set_valign(Gtk::Align::CENTER);
            settingsTrayAnchor(*line.fix, SettingsModel::Tray::label(checkFindingAnchor(finding)));
            line.line->append(*line.fix);
        }
        append(*line.line);
        // Moving the line moves its owning pointers, not the widgets, so what was just appended
        // stays valid when the vector grows.
        findings_.push_back(std::move(line));
    }
}

GmailLabelsSettingsList::GmailLabelsSettingsList(std::string accountID, std::shared_ptr<SettingsModel> settings,
                                                 std::shared_ptr<GmailLabelsModel> labels)
    : Gtk::Box(Gtk::Orientation::VERTICAL, 24),
      accountID_(std::move(accountID)),
      settings_(std::move(settings)),
      labels_(std::move(labels)),
      integers_(NumberFormatter::integer(Locale::current())) {
    // Nothing is built or subscribed in this case, so the header, sort and check members stay
    // unset; the destructor copes, as its loops then find no children.
    if (!labels_ || !labels_->hasSource()) return;  // nothing to show
    build();
}

GmailLabelsSettingsList::~GmailLabelsSettingsList() {
    // Goes first, so that no change in the models can start an update on a list that is being
    // taken apart.
    subscriptions_.clear();
    while (Gtk::Widget* child = get_first_child()) remove(*child);
    for (Block& block : blocks_) {
        while (Gtk::Widget* child = block.box->get_first_child()) block.box->remove(*child);
    }
    while (Gtk::Widget* child = failuresBox_.get_first_child()) failuresBox_.remove(*child);
    while (Gtk::Widget* child = headerLine_.get_first_child()) headerLine_.remove(*child);
    while (Gtk::Widget* child = headerGroup_.get_first_child()) headerGroup_.remove(*child);
}

// Makes the fixed widgets before subscribing, because the update steps use the sort controls and
// the check line without testing for them. The two calls at the end fill in the first state.
void GmailLabelsSettingsList::build() {
    set_margin_top(16);
    set_margin_bottom(16);

    header_ = labelListHeading("Gmail labels");
    labelListStyle(*header_, TextStyle::rowSender, ColorToken::textPrimary, false);
    headerSpacer_.set_hexpand(true);
    headerSpacer_.set_size_request(8, -1);
    sortCaption_ = std::make_unique<Gtk::Label>("Sort");
    labelListStyle(*sortCaption_, TextStyle::metadata, ColorToken::textTertiary, false);
    sort_ = std::make_unique<SortPicker>(labels_, accountID_);
    sort_->set_valign(Gtk::Align::CENTER);
    headerLine_.append(*header_);
    headerLine_.append(headerSpacer_);
    headerLine_.append(*sortCaption_);
    headerLine_.append(*sort_);
    check_ = std::make_unique<CheckLine>(labels_, accountID_, accountName());
    headerGroup_.append(headerLine_);
    headerGroup_.append(*check_);
    // The rows' own padding of 8 lines their texts up with everything else here.
    for (Gtk::Widget* widget : {static_cast<Gtk::Widget*>(&headerGroup_), static_cast<Gtk::Widget*>(&failuresBox_)}) {
        widget->set_margin_start(8);
        widget->set_margin_end(8);
    }
    append(headerGroup_);
    append(sectionsBox_);
    append(failuresBox_);

    subscriptions_.push_back(labels_->labels.subscribe([this] { updateSections(); }));
    subscriptions_.push_back(labels_->sort.subscribe([this] { updateSections(); }));
    subscriptions_.push_back(labels_->listFocus.subscribe([this] {
        for (auto& [id, row] : rows_) row->refreshFocus();
    }));
    subscriptions_.push_back(labels_->findings.subscribe([this] { check_->update(); }));
    subscriptions_.push_back(labels_->checking.subscribe([this] { check_->update(); }));
    subscriptions_.push_back(labels_->failedToSave.subscribe([this] { updateFailures(); }));
    subscriptions_.push_back(labels_->labelFailures.subscribe([this] { updateFailures(); }));
    subscriptions_.push_back(labels_->labelTray.subscribe([this] { labelTrayChanged(); }));
    if (settings_) subscriptions_.push_back(settings_->tray().subscribe([this] { settingsTrayChanged(); }));
    const auto& tray = labels_->labelTray.get();
    // Notes a tray that is already open, so the next notice with the same anchor does not count as
    // a move and leaves the settings' tray alone.
    if (tray) trayAnchor_ = tray->anchor();
    updateSections();
    updateFailures();
}

std::string GmailLabelsSettingsList::accountName() const {
    if (settings_) {
        for (const AccountSummary& account : settings_->accounts().get()) {
            if (account.id == accountID_) return account.email;
        }
    }
    return accountID_;  // none listed: the id still tells the accounts' buttons apart
}

// Rebuilds the sections and their titles but reuses rows by label id. With rows A, B and C and new
// sections listing B and D, B is carried over, D is made, and A and C are destroyed at the end.
void GmailLabelsSettingsList::updateSections() {
    const std::vector<LabelListSection> sections = labels_->sections(accountID_);
    const bool hasSections = !sections.empty();
    sortCaption_->set_visible(hasSections);
    sort_->set_visible(hasSections);

    // The rows leave the old boxes before those are destroyed. They belong to rows_ and may be
    // appended to a new box below, which needs them to have no parent.
    for (Block& block : blocks_) {
        while (Gtk::Widget* child = block.box->get_first_child()) block.box->remove(*child);
        sectionsBox_.remove(*block.box);
    }
    // The title pointers in the blocks are managed labels that went with their boxes' children, so
    // the blocks must not be used past this point.
    blocks_.clear();
    if (empty_) {
        sectionsBox_.remove(*empty_);
        empty_.reset();
    }
    if (!hasSections) {
        empty_ = std::make_unique<Gtk::Label>("No labels of your own yet.");
        labelListStyle(*empty_, TextStyle::metadata, ColorToken::textSecondary, true);
        empty_->set_margin_start(8);
        empty_->set_margin_end(8);
        sectionsBox_.append(*empty_);
    }

    std::map<std::string, std::unique_ptr<LabelListRow>> kept;
    shownOrder_.clear();
    for (const LabelListSection& section : sections) {
        Block block;
        block.box = std::make_unique<Gtk::Box>(Gtk::Orientation::VERTICAL, 0);
        block.title = labelListHeading(section.headerText());
        labelListStyle(*block.title, TextStyle::metadata, ColorToken::textTertiary, false, true);
        block.title->set_margin_bottom(4);
        block.title->set_margin_start(8);
        block.box->append(*block.title);
        for (const LabelOverview& label : section.labels) {
            const std::string id = label.id();
            // A label that turns up in two sections stays in the first, since one widget cannot
            // stand in two boxes.
            if (kept.contains(id)) continue;  // a label is listed once
            std::unique_ptr<LabelListRow> row;
            if (auto found = rows_.find(id); found != rows_.end()) {
                // Leaves an empty pointer behind in rows_ until the map is replaced below, so
                // nothing in between may walk rows_.
                row = std::move(found->second);
                row->setLabel(label);
            } else {
                row = std::make_unique<LabelListRow>(labels_, accountID_, label, integers_);
            }
            block.box->append(*row);
            // The map sorts by id, so the order on screen is kept separately for rows().
            shownOrder_.push_back(id);
            kept.insert_or_assign(id, std::move(row));
        }
        sectionsBox_.append(*block.box);
        blocks_.push_back(std::move(block));
    }
    // Destroys the rows that were not carried over; they already left their boxes at the top.
    rows_ = std::move(kept);
}

// Rebuilds the failure lines from the model: one shared line when saving failed, then a line with
// an OK button for each failed label action of this account.
void GmailLabelsSettingsList::updateFailures() {
    if (saveFailure_) {
        failuresBox_.remove(*saveFailure_);
        saveFailure_.reset();
    }
    for (FailureLine& line : failures_) {
        failuresBox_.remove(*line.line);
        // Pressing OK dismisses the failure in the model, which can lead back here during the
        // click, so the button is passed on instead of being destroyed at once.
        leavingOks_.release(std::move(line.ok));
    }
    failures_.clear();
    if (labels_->failedToSave.get()) {
        saveFailure_ = std::make_unique<Gtk::Label>("Couldn’t save this. Try again");
        labelListStyle(*saveFailure_, TextStyle::metadata, ColorToken::textSecondary, true);
        failuresBox_.append(*saveFailure_);
    }
    for (const LabelActionFailure& failure : labels_->labelFailures.get()) {
        // The model lists failures of its accounts together; those of another account belong to
        // that account's list.
        if (failure.accountID != accountID_) continue;
        FailureLine line;
        line.id = failure.id;
        fillLabelListLine(line, failure.message(), ColorToken::textPrimary);
        line.ok = std::make_unique<ControlButton>(
            ControlButtonRole::quiet,
            [weak = std::weak_ptr<GmailLabelsModel>(labels_), failure] {
                if (const auto model = weak.lock()) withoutAnimation([&] { model->dismissFailure(failure); });
            },
            "OK");
        line.ok->set_valign(Gtk::Align::CENTER);
        line.line->append(*line.ok);
        failuresBox_.append(*line.line);
        failures_.push_back(std::move(line));
    }
    // Hidden when empty, so the outer box does not add its spacing of 24 for nothing.
    failuresBox_.set_visible(saveFailure_ || !failures_.empty());
}

// Passes a newly opened or moved label tray on to the settings. Going from none to an anchor sets
// the settings' tray; the same anchor again, or a close, does not.
void GmailLabelsSettingsList::labelTrayChanged() {
    const auto& tray = labels_->labelTray.get();
    std::optional<std::string> anchor = tray ? std::optional<std::string>(tray->anchor()) : std::nullopt;
    const bool moved = anchor != trayAnchor_;
    // Stored before the early return, so a close is remembered and opening the same anchor
    // afterwards counts as new.
    trayAnchor_ = anchor;
    // Closing is the trays' own; only a new anchor of this account's tray reaches the settings.
    if (!moved || !anchor || !settings_ || labelTrayAccount(*tray) != accountID_) return;
    // Comes back through settingsTrayChanged(), which stops at the label kind, so the two trays do
    // not chase each other.
    settings_->tray().set(SettingsModel::Tray::label(*anchor));
}

// Closes this account's label tray when the settings' tray closes or turns to another kind.
// Subscribed just when settings_ is set, so it is used here without a test.
void GmailLabelsSettingsList::settingsTrayChanged() {
    const auto& tray = settings_->tray().get();
    if (tray && tray->kind == SettingsModel::Tray::Kind::label) return;
    const auto& open = labels_->labelTray.get();
    // A tray of another account is left to that account's list.
    if (open && labelTrayAccount(*open) == accountID_) labels_->closeLabelTray();
}

// The pointers hold until the next updateSections(), which makes the titles anew.
std::vector<Gtk::Label*> GmailLabelsSettingsList::sectionTitles() const {
    std::vector<Gtk::Label*> titles;
    for (const Block& block : blocks_) titles.push_back(block.title);
    return titles;
}

std::vector<LabelListRow*> GmailLabelsSettingsList::rows() const {
    std::vector<LabelListRow*> rows;
    // The lookup cannot miss: updateSections() adds an id to the order and its row to the map
    // together.
    for (const std::string& id : shownOrder_) rows.push_back(rows_.at(id).get());
    return rows;
}

}  // namespace velmo
