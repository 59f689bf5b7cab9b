/*
 * Builds the onboarding card on which the planned spaces are ticked, renamed, added and reordered,
 * with suggestions below them and a summary of the plan at the side or underneath. Input goes to
 * the shared model; changes in the model queue one idle refresh, which makes the rows again from
 * the plan. Row widgets are therefore short-lived, and a stack keeps offset and fade by key so
 * that a replacement row carries on where the old one was. Two flows drive those values: the
 * deal-in, stepped by time, and the drag, which changes the model at the drop and then glides the
 * row home. Widgets belong to smart pointers or members here, so they are detached from their
 * parents before their owners let go.
 */
#include "app/onboarding/structure_content.hpp"

#include <gdk/gdkkeysyms.h>
#include <giomm/menu.h>
#include <giomm/simpleactiongroup.h>
#include <glibmm/main.h>
#include <gtk/gtk.h>
#include <gtkmm/gestureclick.h>
#include <gtkmm/gesturedrag.h>
#include <gtkmm/popovermenu.h>
#include <gtkmm/shortcutcontroller.h>
#include <gtkmm/snapshot.h>

#include <algorithm>
#include <map>
#include <utility>

#include "app/design/key_hint.hpp"
#include "app/design/styled_button.hpp"
#include "app/design/text_fonts.hpp"
#include "app/design/token_colors.hpp"
#include "app/gtk/frame_animator.hpp"
#include "app/gtk/wrapper_role.hpp"
#include "app/onboarding/onboarding_cards.hpp"
#include "ui/design/gtk_token_sheet.hpp"
#include "ui/design/motion.hpp"
#include "ui/design/text_style.hpp"
#include "ui/onboarding/onboarding_card_look.hpp"
#include "ui/onboarding/onboarding_model.hpp"

namespace velmo {
namespace {

// These keys share one namespace with the space ids, because the rows stack and threshold() look
// up both kinds by the same string. A space id must therefore differ from them.
constexpr const char* kAllKey = "all";
constexpr const char* kNewKey = "new";
constexpr const char* kMoreKey = "more";
// The prefix of the menu's action names. It has to match the name under which the row inserts its
// action group, or the menu items find no action and stay disabled.
constexpr const char* kRowActions = "row";

void structureText(Gtk::Label& label, const TextStyle& style, ColorToken color) {
    label.set_xalign(0);
    applyTextStyle(label, style);
    label.add_css_class(GtkTokenSheet::foregroundClass(color));
}

void structureWrap(Gtk::Label& label) {
    // A word too long for the line may be broken inside, but the natural width is worked out with
    // breaks between words, so the label does not ask for a size that splits words.
    label.set_wrap(true);
    label.set_wrap_mode(Pango::WrapMode::WORD_CHAR);
    label.set_natural_wrap_mode(Gtk::NaturalWrapMode::WORD);
}

void unheardInStructure(Gtk::Widget& widget) {
    // The widget stays visible on screen and is hidden from assistive technologies, for text that
    // a parent or a button already speaks. The argument list is pairs of state and value, closed
    // by -1.
    gtk_accessible_update_state(GTK_ACCESSIBLE(widget.gobj()), GTK_ACCESSIBLE_STATE_HIDDEN, TRUE, -1);
}

void nameInStructure(Gtk::Widget& widget, const std::string& label) {
    gtk_accessible_update_property(GTK_ACCESSIBLE(widget.gobj()), GTK_ACCESSIBLE_PROPERTY_LABEL, label.c_str(), -1);
}

void describeInStructure(Gtk::Widget& widget, const std::string& description) {
    gtk_accessible_update_property(GTK_ACCESSIBLE(widget.gobj()), GTK_ACCESSIBLE_PROPERTY_DESCRIPTION,
                                   description.c_str(), -1);
}

// One element to assistive technologies, named by the whole of what it shows.
void groupInStructure(Gtk::Widget& widget, const std::string& label) {
    // The role is set while the card is being built, since GTK refuses to change it once the
    // widget's accessible context is realized.
    g_object_set(widget.gobj(), "accessible-role", GTK_ACCESSIBLE_ROLE_GROUP, nullptr);
    nameInStructure(widget, label);
}

void emptyStructureBox(Gtk::Box& box) {
    while (Gtk::Widget* child = box.get_first_child()) box.remove(*child);
}

// Runs a model call on the next turn of the main loop, so that the widget that asked for it (a
// menu's item, a row about to be replaced) has finished with the event first.
void callModelSoon(const std::shared_ptr<OnboardingModel>& onboarding, std::function<void(OnboardingModel&)> call) {
    // The idle callback may run after the card and the model are gone, so it holds a weak pointer
    // and does nothing if the model has died. The callback captures no widget, so the row that
    // asked may be destroyed in between.
    std::weak_ptr<OnboardingModel> weak = onboarding;
    Glib::signal_idle().connect_once([weak, call = std::move(call)] {
        if (const auto held = weak.lock()) withoutAnimation([&] { call(*held); });
    });
}

}  // namespace

// A vertical stack whose children keep their places in the layout but are drawn moved by their
// own offset and faded by their own deal-in: the rows box (on its rounded ground) and the space
// column. The raised child is drawn above the others. Children are the owner's.
class StructureContent::Stack : public Gtk::Widget {
public:
    // Without a ground color nothing is painted behind the children. The reduced-motion question
    // is a function, asked on each layout, so a change of the setting takes effect without making
    // the stack again.
    Stack(double spacing, double padding, std::optional<ColorToken> ground, std::function<bool()> reduced)
        : Glib::ObjectBase("VelmoStructureStack"),
          spacing_(spacing),
          padding_(padding),
          ground_(ground),
          reduced_(std::move(reduced)) {}
    // GTK expects a custom widget to unparent its children before it is finalized. The children
    // must still be alive here, as the stack holds plain pointers to them.
    ~Stack() override { setChildren({}); }

    // Replaces the list of children in three steps: unparent those that are leaving, parent and
    // order the ones that stay or arrive, then store the new entries. The old widgets are touched
    // in the first step, so a caller destroys them after this call, not before. Motions are left
    // in place for keys that go away and may come back.
    void setChildren(std::vector<std::pair<std::string, Gtk::Widget*>> children) {
        for (const Entry& entry : entries_) {
            if (std::none_of(children.begin(), children.end(),
                             [&](const auto& child) { return child.second == entry.widget; })) {
                entry.widget->unparent();
            }
        }
        std::vector<Entry> next;
        Gtk::Widget* previous = nullptr;
        for (auto& [key, widget] : children) {
            if (widget->get_parent() != this) widget->set_parent(*this);
            // Children in drawing and reading order.
            gtk_widget_insert_after(GTK_WIDGET(widget->gobj()), GTK_WIDGET(gobj()),
                                    previous ? GTK_WIDGET(previous->gobj()) : nullptr);
            // The next child is placed behind this one; the first child has no previous sibling
            // and goes to the front. Focus and reading order thus follow the list even when a kept
            // widget changes its position.
            previous = widget;
            next.push_back(Entry{key, widget, {}});
            // A new key starts at offset 0 and deal 0, while a known key keeps its values. The
            // opacity of the widget is not set here, so applyAllOpacities() has to follow.
            motion(key);
        }
        entries_ = std::move(next);
        queue_resize();
    }

    // The offset of the child `key`, moved with the animation or set at once.
    void moveTo(const std::string& key, double offset, const std::optional<Animation>& animation) {
        // An unknown key gets its motion here. The comparison below is with the target, not with
        // the value now shown, so a refresh that asks for the same place, even without animation,
        // does not cut a running slide short.
        Motion& shown = motion(key);
        // A row already on its way there keeps moving as it does.
        if (shown.offset->target() == offset) return;
        if (animation) shown.offset->animate(offset, animation);
        else withoutAnimation([&] { shown.offset->animate(offset, std::nullopt); });
    }
    // The deal-in of the child `key`: 1 shown, 0 not yet.
    void dealTo(const std::string& key, double deal, const std::optional<Animation>& animation) {
        Motion& shown = motion(key);
        // As with offsets, an unchanged target ends the call before any opacity is written to the
        // widget.
        if (shown.deal->target() == deal) return;
        if (animation) shown.deal->animate(deal, animation);
        else withoutAnimation([&] { shown.deal->animate(deal, std::nullopt); });
    }
    // Changes the drawing order alone; the entries and the layout keep theirs. An empty key puts
    // the stack back to plain list order.
    void raise(const std::optional<std::string>& key) {
        raised_ = key;
        queue_draw();
    }

    [[nodiscard]] double offset(const std::string& key) const { return find(key, &Motion::offsetValue); }
    // Where the child is heading, as opposed to offset(), which is where it is drawn now. An
    // unknown key gives 0 and creates no motion, which keeps this usable on a const stack.
    [[nodiscard]] double offsetTarget(const std::string& key) const {
        const auto found = motions_.find(key);
        return found == motions_.end() ? 0 : found->second.offset->target();
    }
    [[nodiscard]] double deal(const std::string& key) const { return find(key, &Motion::dealValue); }
    [[nodiscard]] double lowering(const std::string& key) const {
        // The part of the deal still missing, times the full lowering: a deal of 0.25 leaves the
        // row three quarters of the way down. The clamp keeps a spring that overshoots 1 from
        // lifting the row above its place. With reduced motion the row fades without moving.
        return reduced_() ? 0 : (1 - std::clamp(deal(key), 0.0, 1.0)) * StructureCardLook::kDealLowering;
    }
    [[nodiscard]] std::vector<std::string> keys() const {
        std::vector<std::string> keys;
        for (const Entry& entry : entries_) keys.push_back(entry.key);
        return keys;
    }
    // The child at a point of the stack, by the places they keep in the layout.
    [[nodiscard]] Gtk::Widget* childAt(double y) const {
        for (const Entry& entry : entries_) {
            // The range includes the top edge and excludes the bottom one, so neighbors never both
            // match. A point in the gap between two children or in the padding matches none.
            if (y >= entry.y && y < entry.y + entry.height) return entry.widget;
        }
        return nullptr;
    }

    // Laid out this wide whatever its children ask (the wide layout's space column).
    std::optional<int> fixedWidth;

protected:
    Gtk::SizeRequestMode get_request_mode_vfunc() const override { return Gtk::SizeRequestMode::HEIGHT_FOR_WIDTH; }
    void measure_vfunc(Gtk::Orientation orientation, int forSize, int& minimum, int& natural, int& minimumBaseline,
                       int& naturalBaseline) const override {
        minimum = natural = 0;
        const int pad = static_cast<int>(2 * padding_);
        int shown = 0;
        for (const Entry& entry : entries_) {
            // A hidden child takes neither height nor a gap, so hiding the suggestions closes the
            // space they left.
            if (!entry.widget->get_visible()) continue;
            int childMinimum = 0;
            int childNatural = 0;
            int ignored = 0;
            // Children are measured at the width they will get, which is the stack's width less
            // the padding on both sides: 300 with a padding of 4 gives 292. Without a given width,
            // -1 asks for their unconstrained height.
            const int childFor = orientation == Gtk::Orientation::VERTICAL && forSize >= 0 ? std::max(forSize - pad, 0) : -1;
            entry.widget->measure(orientation, childFor, childMinimum, childNatural, ignored, ignored);
            if (orientation == Gtk::Orientation::HORIZONTAL) {
                minimum = std::max(minimum, childMinimum);
                natural = std::max(natural, childNatural);
            } else {
                minimum += childMinimum;
                natural += childNatural;
                ++shown;
            }
        }
        // The fixed width replaces both the minimum and the natural width of the children; the
        // padding is still added to it below.
        if (orientation == Gtk::Orientation::HORIZONTAL && fixedWidth) minimum = natural = *fixedWidth;
        // Gaps lie between visible children, one fewer than there are children. Three rows with a
        // spacing of 2 and a padding of 4 add 4 for the gaps and 8 for the padding.
        if (orientation == Gtk::Orientation::VERTICAL && shown > 1) {
            minimum += static_cast<int>(spacing_ * (shown - 1));
            natural += static_cast<int>(spacing_ * (shown - 1));
        }
        minimum += pad;
        natural += pad;
        // -1 tells GTK that the stack has no baseline to align to.
        minimumBaseline = naturalBaseline = -1;
    }
    void size_allocate_vfunc(int width, int, int) override {
        const int childWidth = std::max(width - static_cast<int>(2 * padding_), 0);
        // This y walks through the undisturbed slots. Offsets go into the transform and not into
        // y, so moving one child leaves the slots of the others alone. With a padding of 4, a
        // first child 40 high and a spacing of 2, the second slot starts at 46, and an offset of
        // -42 draws that child at 4.
        double y = padding_;
        for (Entry& entry : entries_) {
            if (!entry.widget->get_visible()) continue;
            int ignored = 0;
            int height = 0;
            // The result is thrown away, but GTK wants a child measured before it is allocated.
            // The height used comes from the next call, as the natural height for the width the
            // child really gets.
            entry.widget->measure(Gtk::Orientation::HORIZONTAL, -1, ignored, ignored, ignored, ignored);
            entry.widget->measure(Gtk::Orientation::VERTICAL, childWidth, ignored, height, ignored, ignored);
            entry.y = y;
            entry.height = height;
            const graphene_point_t to{static_cast<float>(padding_),
                                      static_cast<float>(y + offset(entry.key) + lowering(entry.key))};
            gtk_widget_allocate(GTK_WIDGET(entry.widget->gobj()), childWidth, height, -1,
                                gsk_transform_translate(nullptr, &to));
            y += height + spacing_;
        }
    }
    void snapshot_vfunc(const Glib::RefPtr<Gtk::Snapshot>& snapshot) override {
        if (ground_) {
            const graphene_rect_t bounds{{0, 0}, {static_cast<float>(get_width()), static_cast<float>(get_height())}};
            GskRoundedRect shape;
            gsk_rounded_rect_init_from_rect(&shape, &bounds, 12);
            // The rounded clip covers the ground color and is popped before the children are
            // drawn, so a row dragged past the edge of the box is not cut off by it.
            gtk_snapshot_push_rounded_clip(snapshot->gobj(), &shape);
            gtk_snapshot_append_color(snapshot->gobj(), tokenColor(*ground_).gobj(), &bounds);
            gtk_snapshot_pop(snapshot->gobj());
        }
        // The raised child is held back and drawn last, over its neighbors. If the raised key has
        // no entry any more, the others are simply drawn in order.
        Gtk::Widget* above = nullptr;
        for (const Entry& entry : entries_) {
            if (raised_ && entry.key == *raised_) above = entry.widget;
            else snapshot_child(*entry.widget, snapshot);
        }
        if (above) snapshot_child(*above, snapshot);
    }

private:
    // One child in the present list. The widget is borrowed; y and height describe its slot as of
    // the last allocation, without offset or lowering, and are 0 until the first one.
    struct Entry {
        std::string key;
        Gtk::Widget* widget = nullptr;
        double y = 0;
        double height = 0;
    };
    // The animated state of a key, kept apart from the entries so that it survives the replacement
    // of the row widget. The animators report each step into the two plain values, which layout
    // and drawing read.
    struct Motion {
        double offsetValue = 0;
        double dealValue = 0;
        std::unique_ptr<FrameAnimator> offset;
        std::unique_ptr<FrameAnimator> deal;
    };

    Motion& motion(const std::string& key) {
        // The animators are made once per key. Their callbacks capture the key by value and look
        // the motion up again at each step, so they hold no pointer to a row widget that may be
        // replaced meanwhile.
        auto [found, made] = motions_.try_emplace(key);
        if (made) {
            Motion& shown = found->second;
            shown.offset = std::make_unique<FrameAnimator>(*this, 0, [this, key](double value) {
                motions_[key].offsetValue = value;
                // Moving a child changes where it is placed and not how much room the stack needs,
                // so a new allocation is enough and no new measuring is asked for.
                queue_allocate();
            });
            shown.deal = std::make_unique<FrameAnimator>(*this, 0, [this, key](double value) {
                motions_[key].dealValue = value;
                applyOpacity(key);
                queue_allocate();
            });
        }
        return found->second;
    }
    void applyOpacity(const std::string& key) {
        for (const Entry& entry : entries_) {
            if (entry.key != key) continue;
            // Opacity has to lie between 0 and 1, while the animated value can run past either
            // end. The raw value stays in the motion.
            const double deal = std::clamp(motions_[key].dealValue, 0.0, 1.0);
            entry.widget->set_opacity(deal);
            // A row not yet dealt takes no click.
            entry.widget->set_can_target(deal > 0);
        }
    }
    double find(const std::string& key, double Motion::*value) const {
        const auto found = motions_.find(key);
        return found == motions_.end() ? 0 : found->second.*value;
    }

    double spacing_;
    double padding_;
    std::optional<ColorToken> ground_;
    std::function<bool()> reduced_;
    std::vector<Entry> entries_;
    std::map<std::string, Motion> motions_;
    std::optional<std::string> raised_;

    friend class StructureContent;
    void applyAllOpacities() {
        for (const Entry& entry : entries_) applyOpacity(entry.key);
    }
};

// StructureRow

// The row's context menu: Rename, Move up and Move down, the row's own actions.
class StructureRow::Menu : public Gtk::PopoverMenu {
public:
    // The menu is parented to the row, so its action names resolve through the action group that
    // the row inserts under the same prefix.
    Menu() {
        auto model = Gio::Menu::create();
        model->append(std::string(StructureCardLook::kRename), std::string(kRowActions) + ".rename");
        model->append(std::string(StructureCardLook::kMoveUp), std::string(kRowActions) + ".move-up");
        model->append(std::string(StructureCardLook::kMoveDown), std::string(kRowActions) + ".move-down");
        set_menu_model(model);
        // With no arrow and aligned to the start, the menu hangs with its top corner at the point
        // it is opened for, as a context menu is expected to.
        set_has_arrow(false);
        set_position(Gtk::PositionType::BOTTOM);
        set_halign(Gtk::Align::START);
    }
};

StructureRow::StructureRow(std::shared_ptr<OnboardingModel> onboarding, const PlannedSpace& space, bool isCompact,
                           bool isRenaming, std::optional<std::string> key, bool isTicked, bool isFocused)
    : Glib::ObjectBase("VelmoStructureRow"),
      onboarding_(std::move(onboarding)),
      id_(space.id),
      isCompact_(isCompact),
      isTicked_(isTicked) {
    // A row is a picture of one moment: name, tick, focus and key hint are passed in and not
    // followed, so a change in the model calls for a new row. It holds either a rename field or a
    // button around a plan row, and the other pointers stay null, which the accessors below rely
    // on.
    hearThroughContent(*this);
    const Icon icon = space.icon();
    if (isRenaming) {
        renameRow_ = std::make_unique<RenameRow>(onboarding_, icon, isTicked, isCompact);
        renameRow_->set_parent(*this);
    } else {
        planRow_ = std::make_unique<PlanRow>(PlanRow::Fields{.icon = icon,
                                                             .name = space.name,
                                                             .summary = space.detail(),
                                                             .key = std::move(key),
                                                             .isTicked = isTicked,
                                                             .showsTick = true,
                                                             .isFocused = isFocused,
                                                             .isCompact = isCompact});
        // The button says what the row shows.
        unheardInStructure(planRow_->name());
        unheardInStructure(planRow_->summary());
        // The press handler needs the id and the model but not the row. The card answers model
        // changes from an idle callback, so the row is not destroyed in the middle of its own
        // click.
        std::weak_ptr<OnboardingModel> weak = onboarding_;
        button_ = std::make_unique<RowFocusStyle>(PlanRowLook::kRadius, *planRow_, [weak, id = id_] {
            if (const auto held = weak.lock()) withoutAnimation([&] { held->toggleTick(id); });
        });
        Gtk::Widget& pressed = button_->control();
        nameInStructure(pressed, StructureCardLook::spokenName(space));
        // The tick is spoken as words in the description, followed by the hint, and is also given
        // as the checked state below. That state takes a tristate value, not a plain boolean.
        describeInStructure(pressed, std::string(isTicked ? StructureCardLook::kTicked : StructureCardLook::kNotTicked) +
                                         ". " + std::string(StructureCardLook::kRowHint));
        gtk_accessible_update_state(GTK_ACCESSIBLE(pressed.gobj()), GTK_ACCESSIBLE_STATE_CHECKED,
                                    isTicked ? GTK_ACCESSIBLE_TRISTATE_TRUE : GTK_ACCESSIBLE_TRISTATE_FALSE, -1);
        button_->set_tooltip_text(space.name);
        button_->set_parent(*this);
    }

    auto actions = Gio::SimpleActionGroup::create();
    // Wraps an action in two steps. The outer function runs when the menu item is activated and
    // may use the row; the inner one runs on a later turn of the main loop, when the row may have
    // been replaced, and so carries its own copy of the id.
    const auto call = [this](std::function<void(OnboardingModel&, const std::string&)> body) {
        return [this, body = std::move(body)] {
            callModelSoon(onboarding_, [id = id_, body](OnboardingModel& model) { body(model, id); });
        };
    };
    actions->add_action("rename", call([](OnboardingModel& model, const std::string& id) { model.startRename(id); }));
    // The step is relative to the present position: -1 is one place towards the top, and the
    // action below passes 1 for one place down.
    actions->add_action("move-up", call([](OnboardingModel& model, const std::string& id) { model.moveSpaceBy(id, -1); }));
    actions->add_action("move-down",
                        call([](OnboardingModel& model, const std::string& id) { model.moveSpaceBy(id, 1); }));
    insert_action_group(kRowActions, actions);

    menu_ = std::make_unique<Menu>();
    // A popover is a child outside the normal layout. This row must unparent it in the destructor
    // and present it again on each allocation.
    menu_->set_parent(*this);

    auto menuClick = Gtk::GestureClick::create();
    menuClick->set_button(GDK_BUTTON_SECONDARY);
    menuClick->signal_pressed().connect([this, raw = menuClick.get()](int, double x, double y) {
        // Claiming the sequence keeps the secondary press from also being handled by other
        // gestures on the widgets around it.
        raw->set_state(Gtk::EventSequenceState::CLAIMED);
        openMenu(std::pair{x, y});
    });
    add_controller(menuClick);
}

StructureRow::~StructureRow() {
    // The children were attached with set_parent and not through a container, so they are detached
    // by hand while their owning pointers still hold them. The action group goes as well, as its
    // actions capture this row.
    menu_->unparent();
    if (button_) button_->unparent();
    if (renameRow_) renameRow_->unparent();
    insert_action_group(kRowActions, nullptr);
}

// Null while the row is being renamed, as there is a text field in place of the button; callers
// have to check.
Gtk::Widget* StructureRow::button() noexcept { return button_ ? &button_->button() : nullptr; }

Gtk::Widget* StructureRow::control() noexcept { return button_ ? &button_->control() : nullptr; }

// Measuring and allocation go through here, so they need not know which of the two forms the row
// has. The constructor makes exactly one of them, so the last line has a rename row to return.
Gtk::Widget& StructureRow::content() const noexcept {
    if (button_) return *button_;
    return *renameRow_;
}

Gtk::Widget& StructureRow::menu() noexcept { return *menu_; }

bool StructureRow::openMenu(std::optional<std::pair<double, double>> at) {
    // A popover cannot be shown from a widget that is not on screen. The false result lets the
    // keyboard shortcut report the key as not handled.
    if (!get_mapped()) return false;
    // Without a pointer position, as from the keyboard, the menu opens at the middle of the row: a
    // row of 300 by 40 gives the point 150, 20.
    const auto [x, y] = at.value_or(std::pair{get_width() / 2.0, get_height() / 2.0});
    menu_->set_pointing_to(Gdk::Rectangle(static_cast<int>(x), static_cast<int>(y), 1, 1));
    menu_->popup();
    return true;
}

bool StructureRow::isMenuOpen() const { return menu_->get_visible(); }

Gtk::SizeRequestMode StructureRow::get_request_mode_vfunc() const { return Gtk::SizeRequestMode::HEIGHT_FOR_WIDTH; }

void StructureRow::measure_vfunc(Gtk::Orientation orientation, int forSize, int& minimum, int& natural,
                                 int& minimumBaseline, int& naturalBaseline) const {
    content().measure(orientation, forSize, minimum, natural, minimumBaseline, naturalBaseline);
}

void StructureRow::size_allocate_vfunc(int width, int height, int baseline) {
    content().size_allocate(Gtk::Allocation(0, 0, width, height), baseline);
    // GTK leaves it to the parent to place a popover again when the parent's own allocation
    // changes; without this an open menu would stay where it was while the row moved or grew.
    if (menu_->get_visible()) menu_->present();
}

// StructureContent

StructureContent::StructureContent(std::shared_ptr<OnboardingModel> onboarding, Options options)
    : Glib::ObjectBase("VelmoStructureContent"),
      Gtk::Box(Gtk::Orientation::VERTICAL, 16),
      onboarding_(std::move(onboarding)),
      options_(options),
      body_(options.isWide ? Gtk::Orientation::HORIZONTAL : Gtk::Orientation::VERTICAL, options.isWide ? 24 : 16) {
    const auto isReduced = [this] { return reduced(); };
    // If the spaces have been dealt before, the count starts beyond any threshold, so each row
    // shows at once. Being other than 0, it also keeps on_map() from starting the clock and
    // advanceTo() from starting a new deal.
    if (onboarding_->hasDealtSpaces) dealt_ = std::numeric_limits<int>::max();

    heading_ = std::make_unique<CardHeading>(std::string(StructureCardLook::kTitle),
                                             std::string(StructureCardLook::caption(onboarding_->plan())));
    append(*heading_);

    rowsBox_ = std::make_unique<Stack>(2, 4, ColorToken::surfaceBase, isReduced);
    // The first row stands outside the plan's list of spaces. It is a plain picture and no
    // StructureRow, so rowAt() does not return it and it can be neither ticked, renamed nor
    // dragged.
    allRow_ = std::make_unique<PlanRow>(PlanRow::Fields{.icon = Icon::all,
                                                        .name = std::string(StructureCardLook::kAllName),
                                                        .summary = std::string(StructureCardLook::kAllSummary),
                                                        .key = PlanRowLook::key(0),
                                                        .isTicked = true,
                                                        .showsTick = false,
                                                        .isFocused = false,
                                                        .isCompact = false});
    groupInStructure(*allRow_, std::string(StructureCardLook::kAllSpoken));
    unheardInStructure(allRow_->name());
    unheardInStructure(allRow_->summary());

    structureText(newSpaceTitle_, TextStyle::rowSubject, ColorToken::textSecondary);
    newSpaceTitle_.set_text(std::string(StructureCardLook::kNewSpace));
    newSpaceLabel_.append(newSpaceTitle_);
    // The spacer takes up the free width and pushes the key chip to the far end, with a gap of at
    // least 8 between them when the row is tight.
    newSpaceSpacer_.set_hexpand(true);
    newSpaceSpacer_.set_size_request(8, -1);
    newSpaceLabel_.append(newSpaceSpacer_);
    newSpaceKey_ = std::make_unique<KeyHint>(std::string(StructureCardLook::kNewSpaceKey), KeyHintStyle::chip);
    newSpaceKey_->set_valign(Gtk::Align::CENTER);
    newSpaceLabel_.append(*newSpaceKey_);
    // The text lines up with the rows' names.
    newSpaceLabel_.set_margin_start(56);
    newSpaceLabel_.set_margin_end(8);
    newSpaceLabel_.set_size_request(-1, static_cast<int>(PlanRowLook::kCompactHeight));
    newSpace_ = std::make_unique<StyledButton>(
        RowButtonStyle{.isSelected = false, .showsFocusRing = std::nullopt, .radius = 8, .hugsLabel = false},
        newSpaceLabel_);
    newSpace_->set_hexpand(true);
    nameInStructure(newSpace_->button(), std::string(StructureCardLook::kNewSpace));
    describeInStructure(newSpace_->button(), std::string(StructureCardLook::kNewSpaceHint));
    newSpace_->signalClicked().connect([this] {
        // The local copy keeps the model alive until the call has returned, even if the call leads
        // to this card being destroyed.
        const std::shared_ptr<OnboardingModel> held = onboarding_;
        withoutAnimation([&] { held->addSpace(); });
    });

    structureText(moreTitle_, TextStyle::metadata, ColorToken::textTertiary);
    moreTitle_.set_text(std::string(StructureCardLook::kMoreTitle));
    moreTitle_.set_margin_start(12);
    moreTitle_.set_margin_end(12);
    moreTitle_.set_margin_bottom(4);
    g_object_set(moreTitle_.gobj(), "accessible-role", GTK_ACCESSIBLE_ROLE_HEADING, nullptr);
    moreSection_.set_margin_start(4);
    moreSection_.set_margin_end(4);

    for (const StructureCardLook::Hint& hint : StructureCardLook::kHints) {
        // The boxes do not own these widgets on the C++ side, so item, key cap and text move into
        // member lists that live as long as the card. The line is spoken as one group, so the
        // single texts are hidden from assistive technologies.
        auto item = std::make_unique<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 4);
        auto cap = std::make_unique<KeyHint>(std::string(hint.key), KeyHintStyle::plain);
        auto text = std::make_unique<Gtk::Label>(std::string(hint.text));
        structureText(*text, TextStyle::metadata, ColorToken::textTertiary);
        unheardInStructure(*text);
        item->append(*cap);
        item->append(*text);
        hintLine_.append(*item);
        hintItems_.push_back(std::move(item));
        hintKeys_.push_back(std::move(cap));
        hintTexts_.push_back(std::move(text));
    }
    hintLine_.set_margin_start(12);
    hintLine_.set_margin_end(12);
    groupInStructure(hintLine_, std::string(StructureCardLook::kHintSpoken));

    column_ = std::make_unique<Stack>(12, 0, std::nullopt, isReduced);
    // The column is a stack like the rows box, so the suggestions can fade and rise as one block
    // while the rows inside the box are dealt one at a time.
    column_->setChildren({{"rows", rowsBox_.get()}, {kMoreKey, &moreSection_}, {"hints", &hintLine_}});
    // The rows box and the hint line show from the start; only the More section deals in.
    withoutAnimation([&] {
        column_->dealTo("rows", 1, std::nullopt);
        column_->dealTo("hints", 1, std::nullopt);
    });
    // Writes the deals to the widgets. The More section is still at 0 and so becomes transparent
    // and takes no clicks until its threshold is reached.
    column_->applyAllOpacities();
    if (options_.isWide) {
        // The rows shorten their summaries to fit; the column never grows into the plan's summary.
        column_->fixedWidth = static_cast<int>(StructureCardLook::kSpaceColumnWidth);
        column_->set_hexpand(false);
        column_->set_valign(Gtk::Align::START);
    } else {
        column_->set_hexpand(true);
    }
    body_.append(*column_);

    structureText(detailName_, TextStyle::rowSender, ColorToken::textPrimary);
    structureWrap(detailName_);
    // A long name is cut with an ellipsis after three lines, so it cannot push the summary
    // arbitrarily far down.
    detailName_.set_lines(3);
    detailName_.set_ellipsize(Pango::EllipsizeMode::END);
    structureText(detailSummary_, TextStyle::metadata, ColorToken::textSecondary);
    structureWrap(detailSummary_);
    detail_.append(detailName_);
    detail_.append(detailSummary_);
    // The row itself says the same.
    unheardInStructure(detail_);
    summaryColumn_.append(detail_);
    structureText(summaryTitle_, TextStyle::rowSender, ColorToken::textPrimary);
    summaryTitle_.set_text(std::string(StructureCardLook::kSummaryTitle));
    summary_.append(summaryTitle_);
    // The group role is fixed once here; its spoken name is put together again in refreshSummary()
    // whenever the lines change.
    g_object_set(summary_.gobj(), "accessible-role", GTK_ACCESSIBLE_ROLE_GROUP, nullptr);
    unheardInStructure(summaryTitle_);
    summaryColumn_.append(summary_);
    summaryColumn_.set_hexpand(true);
    summaryColumn_.set_valign(Gtk::Align::START);
    body_.append(summaryColumn_);
    append(body_);

    // One gesture for the double clicks of every row, on the column that outlives them: the rows
    // are made again after the first click ticks one.
    auto doubleClick = Gtk::GestureClick::create();
    doubleClick->set_button(GDK_BUTTON_PRIMARY);
    // The capture phase lets the column see the press before the buttons inside it do.
    doubleClick->set_propagation_phase(Gtk::PropagationPhase::CAPTURE);
    doubleClick->signal_pressed().connect([this](int presses, double x, double y) {
        // Exactly the second press counts, so the third press of a triple click does not start
        // another rename.
        if (presses != 2) return;
        StructureRow* under = rowAt(*column_, x, y);
        // A double click inside a rename field is left to the field, where it selects a word.
        if (!under || under->renameRow()) return;
        const std::string id = under->id();
        const std::shared_ptr<OnboardingModel> held = onboarding_;
        withoutAnimation([&] { held->renameOnDoubleClick(id); });
    });
    column_->add_controller(doubleClick);

    // Dragging ahead of the rows' buttons: past the threshold it claims the press, so the button
    // never clicks.
    auto drag = Gtk::GestureDrag::create();
    drag->set_button(GDK_BUTTON_PRIMARY);
    drag->set_propagation_phase(Gtk::PropagationPhase::CAPTURE);
    drag->signal_drag_begin().connect([this](double x, double y) {
        dragging_ = false;
        pressedRow_.reset();
        // The id is remembered and not the pointer, because a refresh during the press may replace
        // the row. With no row under the pointer, or one being renamed, the id stays empty and the
        // updates that follow are ignored.
        if (StructureRow* under = rowAt(*rowsBox_, x, y); under && !under->renameRow()) pressedRow_ = under->id();
    });
    drag->signal_drag_update().connect([this, raw = drag.get()](double dx, double dy) {
        if (!pressedRow_) return;
        if (!dragging_) {
            // Until the threshold is passed the press still belongs to the button and can end as a
            // click. Both directions count towards the threshold, but afterwards only the vertical
            // distance moves the row. No drag starts while a space is being renamed.
            if (!StructureDrag::passesThreshold(dx, dy) || onboarding_->renamingSpace->has_value()) return;
            dragging_ = true;
            raw->set_state(Gtk::EventSequenceState::CLAIMED);
        }
        dragChanged(*pressedRow_, dy);
    });
    // A release and a cancelled gesture end the same way, with a drop at the place reached. The
    // flag is copied and cleared first, so a second call for the same press does nothing.
    const auto finish = [this] {
        const bool wasDragging = dragging_;
        dragging_ = false;
        pressedRow_.reset();
        if (wasDragging) dragEnded();
    };
    drag->signal_drag_end().connect([finish](double, double) { finish(); });
    drag->signal_cancel().connect([finish](Gdk::EventSequence*) { finish(); });
    rowsBox_->add_controller(drag);

    // The Menu key and Shift+F10 open the focused row's menu, wherever the keyboard focus is.
    auto shortcuts = Gtk::ShortcutController::create();
    // The global scope makes the keys work even when the keyboard focus lies outside this card.
    // The callback returns false when no focused row can open its menu, which leaves the key to
    // others.
    shortcuts->set_scope(Gtk::ShortcutScope::GLOBAL);
    const auto openFocused = Gtk::CallbackAction::create([this](Gtk::Widget&, const Glib::VariantBase&) {
        const auto& focused = *onboarding_->focusedSpace;
        StructureRow* shown = focused ? row(*focused) : nullptr;
        return shown && shown->openMenu();
    });
    shortcuts->add_shortcut(Gtk::Shortcut::create(Gtk::KeyvalTrigger::create(GDK_KEY_Menu), openFocused));
    shortcuts->add_shortcut(Gtk::Shortcut::create(
        Gtk::KeyvalTrigger::create(GDK_KEY_F10, Gdk::ModifierType::SHIFT_MASK), openFocused));
    add_controller(shortcuts);

    // Five observed values lead to the same request. One model call may change several of them,
    // and scheduleRefresh() merges these into a single refresh.
    const auto follow = [this] { scheduleRefresh(); };
    watches_.push_back(onboarding_->state.subscribe(follow));
    watches_.push_back(onboarding_->focusedSpace.subscribe(follow));
    watches_.push_back(onboarding_->showsSpaceFocus.subscribe(follow));
    watches_.push_back(onboarding_->renamingSpace.subscribe(follow));
    watches_.push_back(onboarding_->showsAllSuggestions.subscribe(follow));
    // The first refresh runs directly and not from the main loop, so the card already has its rows
    // when it is first measured.
    refresh();
}

StructureContent::~StructureContent() {
    // Order matters here. The subscriptions go first so that nothing can queue another refresh,
    // then the pending sources and the tick callback, which hold a raw pointer to this card. After
    // that the children are taken out of their boxes while the members that own them still exist.
    watches_.clear();
    if (refreshSource_ != 0) g_source_remove(refreshSource_);
    if (settleSource_ != 0) g_source_remove(settleSource_);
    stopTicking();
    rowsBox_->setChildren({});
    column_->setChildren({});
    emptyStructureBox(moreSection_);
    emptyStructureBox(hintLine_);
    // The lists destroy their widgets one list after another, so each box is emptied beforehand
    // and is not left with children owned elsewhere.
    for (auto& item : hintItems_) emptyStructureBox(*item);
    emptyStructureBox(newSpaceLabel_);
    emptyStructureBox(detail_);
    emptyStructureBox(summary_);
    emptyStructureBox(summaryColumn_);
    emptyStructureBox(body_);
    emptyStructureBox(*this);
}

bool StructureContent::reduced() const noexcept { return Motion::isReduced(options_.reduceMotion); }

void StructureContent::scheduleRefresh() {
    // A request already waiting will read the newest model state when it runs, so another one is
    // not needed.
    if (refreshSource_ != 0) return;
    // This priority comes before GTK's own layout and drawing, so a change in the model is
    // normally built into the rows before the next frame is painted.
    refreshSource_ = g_idle_add_full(
        G_PRIORITY_HIGH_IDLE,
        [](gpointer self) -> gboolean {
            auto* content = static_cast<StructureContent*>(self);
            // Cleared before the refresh, which would otherwise try to remove the source that is
            // running at this moment.
            content->refreshSource_ = 0;
            content->refresh();
            return G_SOURCE_REMOVE;
        },
        this, nullptr);
}

void StructureContent::refresh() {
    // Direct callers do the work a waiting request would have done, so that request is dropped
    // instead of building the rows twice.
    if (refreshSource_ != 0) {
        g_source_remove(refreshSource_);
        refreshSource_ = 0;
    }
    // A model that has left the structure card is about to replace it.
    if (onboarding_->state->step != OnboardingStep::structure) return;
    const OnboardingPlan plan = onboarding_->plan();
    if (Gtk::Label* caption = heading_->detail()) caption->set_text(std::string(StructureCardLook::caption(plan)));
    rebuildRows();
    rebuildMore();
    refreshSummary();
    // The deal and the offsets come after the rows are in place, because both are applied by key
    // to the widgets now in the stack. Nothing fades in because of a refresh; rows take the state
    // that the deal has reached.
    applyDeal(false);
    applyOffsets(std::nullopt);
}

std::unique_ptr<StructureRow> StructureContent::makeRow(const PlannedSpace& space, bool isCompact) {
    const OnboardingPlan plan = onboarding_->plan();
    const bool isRenaming = *onboarding_->renamingSpace == space.id;
    // The focused space is marked only while the model says that focus is to be shown, so an id
    // alone is not enough.
    const bool isFocused = *onboarding_->showsSpaceFocus && *onboarding_->focusedSpace == space.id;
    return std::make_unique<StructureRow>(onboarding_, space, isCompact, isRenaming,
                                          StructureCardLook::key(plan, space.id), plan.isTicked(space.id), isFocused);
}

void StructureContent::rebuildRows() {
    // Rows are made again instead of updated in place. The one exception is the row whose rename
    // is still going on. If the rename has ended, its row no longer matches the test below and is
    // replaced by a normal one.
    const OnboardingPlan plan = onboarding_->plan();
    // A row being renamed keeps its field, and with it the typing and the cursor.
    std::vector<std::unique_ptr<StructureRow>> kept;
    for (auto& shown : rows_) {
        if (shown && shown->renameRow() && *onboarding_->renamingSpace == shown->id()) kept.push_back(std::move(shown));
    }
    std::vector<std::unique_ptr<StructureRow>> made;
    std::vector<std::pair<std::string, Gtk::Widget*>> children{{kAllKey, allRow_.get()}};
    for (const PlannedSpace& space : plan.spaces) {
        // Taking a kept row leaves a null pointer in the list, which is why each entry is tested
        // before its id is read.
        auto reused = std::find_if(kept.begin(), kept.end(), [&](const auto& row) { return row && row->id() == space.id; });
        std::unique_ptr<StructureRow> row = reused != kept.end() ? std::move(*reused) : makeRow(space, false);
        children.emplace_back(space.id, row.get());
        made.push_back(std::move(row));
    }
    // The button for a new space is part of the list only while the plan can take another ticked
    // space; otherwise it leaves the stack and stays alive for later.
    if (plan.canTickMore()) children.emplace_back(kNewKey, newSpace_.get());
    // The stack unparents the old rows in this call, so they must still exist. They are destroyed
    // by the assignment that follows.
    rowsBox_->setChildren(children);
    rows_ = std::move(made);
}

void StructureContent::rebuildMore() {
    // Here the old rows leave their parent first and are destroyed afterwards. The title goes out
    // of the box too and is put back below when there is something to show.
    emptyStructureBox(moreSection_);
    const std::vector<PlannedSpace> suggestions = onboarding_->visibleSuggestions();
    std::vector<std::unique_ptr<StructureRow>> kept;
    for (auto& shown : moreRows_) {
        if (shown->renameRow() && *onboarding_->renamingSpace == shown->id()) kept.push_back(std::move(shown));
    }
    moreRows_.clear();
    showMore_.reset();
    // Hiding the whole section also removes its gap from the column. With no suggestions the
    // function ends with the section empty.
    moreSection_.set_visible(!suggestions.empty());
    if (suggestions.empty()) return;
    moreSection_.append(moreTitle_);
    for (const PlannedSpace& space : suggestions) {
        auto reused = std::find_if(kept.begin(), kept.end(), [&](const auto& row) { return row && row->id() == space.id; });
        std::unique_ptr<StructureRow> row = reused != kept.end() ? std::move(*reused) : makeRow(space, true);
        moreSection_.append(*row);
        moreRows_.push_back(std::move(row));
    }
    // The button appears only when some suggestions are held back, and its text carries their
    // number. Pressing it changes the model, and the refresh that follows makes the section again.
    const std::size_t hidden = onboarding_->hiddenSuggestionCount();
    if (hidden > 0) {
        showMore_ = std::make_unique<StyledButton>(QuietTextButtonStyle{}, StructureCardLook::showMore(hidden));
        showMore_->set_halign(Gtk::Align::START);
        showMore_->set_margin_start(4);
        showMore_->signalClicked().connect([this] {
            const std::shared_ptr<OnboardingModel> held = onboarding_;
            withoutAnimation([&] { held->showAllSuggestions(); });
        });
        moreSection_.append(*showMore_);
    }
}

void StructureContent::refreshSummary() {
    const OnboardingPlan plan = onboarding_->plan();
    const auto shown = focusedDetail();
    detail_.set_visible(shown.has_value());
    if (shown) {
        detailName_.set_text(shown->first);
        detailSummary_.set_text(shown->second);
    }
    summaryTexts_ = StructureCardLook::summaryLines(plan.defaults);
    // The labels are taken out of the box before the list that owns them is cleared.
    for (auto& line : summaryLines_) summary_.remove(*line);
    summaryLines_.clear();
    // The whole summary is spoken as one sentence chain: a title T with the lines A and B becomes
    // "T. A. B". The single labels are hidden from assistive technologies so that nothing is read
    // twice.
    std::string spoken(StructureCardLook::kSummaryTitle);
    for (const std::string& text : summaryTexts_) {
        auto line = std::make_unique<Gtk::Label>(text);
        structureText(*line, TextStyle::metadata, ColorToken::textSecondary);
        structureWrap(*line);
        unheardInStructure(*line);
        summary_.append(*line);
        summaryLines_.push_back(std::move(line));
        spoken += ". " + text;
    }
    nameInStructure(summary_, spoken);
}

std::optional<std::pair<std::string, std::string>> StructureContent::focusedDetail() const {
    // The detail belongs to the wide layout. It is also left out when no space is focused or when
    // the focused id is not found in the plan, and the caller then hides the box.
    if (!options_.isWide || !onboarding_->focusedSpace->has_value()) return std::nullopt;
    for (const PlannedSpace& space : onboarding_->plan().allSpaces()) {
        if (space.id == **onboarding_->focusedSpace) return std::pair{space.name, space.detail()};
    }
    return std::nullopt;
}

std::vector<std::string> StructureContent::rowKeys() const { return rowsBox_->keys(); }

// The planned rows are searched before the suggestions. The pointer is good until the next
// refresh, which may destroy the row, so callers use it at once or copy its id.
StructureRow* StructureContent::row(const std::string& id) const {
    for (const auto* rows : {&rows_, &moreRows_}) {
        for (const auto& shown : *rows) {
            if (shown && shown->id() == id) return shown.get();
        }
    }
    return nullptr;
}

StructureRow* StructureContent::rowAt(Gtk::Widget& within, double x, double y) const {
    // The point is in the coordinates of the given widget. Picking takes transforms into account
    // and so finds a row where it is drawn; the loop then climbs from the label or button that was
    // hit to the row around it.
    Gtk::Widget* picked = within.pick(x, y, Gtk::PickFlags::DEFAULT);
    for (Gtk::Widget* widget = picked; widget && widget != &within; widget = widget->get_parent()) {
        if (auto* found = dynamic_cast<StructureRow*>(widget)) return found;
    }
    // A row drawn moved still answers at its own place.
    if (&within == rowsBox_.get()) return dynamic_cast<StructureRow*>(rowsBox_->childAt(y));
    return nullptr;
}

// The deal-in

int StructureContent::threshold(const std::string& key) const {
    // The number of deal steps after which a key is shown. A space's step follows from its place
    // in the plan and not from its id; the new-space button, the suggestions and unknown keys come
    // with the end step.
    if (key == kAllKey) return StructureDeal::allRowThreshold();
    const OnboardingPlan plan = onboarding_->plan();
    const int end = StructureDeal{.spaceCount = plan.spaces.size()}.endThreshold();
    if (key == kNewKey || key == kMoreKey) return end;
    for (std::size_t position = 0; position < plan.spaces.size(); ++position) {
        if (plan.spaces[position].id == key) return StructureDeal::spaceThreshold(position);
    }
    return end;
}

bool StructureContent::showsRow(const std::string& key) const { return dealt_ >= threshold(key); }

bool StructureContent::showsMoreSection() const { return moreSection_.get_visible() && dealt_ >= threshold(kMoreKey); }

void StructureContent::applyDeal(bool animated) {
    std::optional<Animation> animation;
    // With reduced motion the deal is still animated, but with the reduced animation in place of
    // the tray one. Without animation the rows jump to their state.
    if (animated) animation = options_.reduceMotion ? Motion::reducedAnimation() : Motion::tray.animation(false);
    for (const std::string& key : rowsBox_->keys()) rowsBox_->dealTo(key, showsRow(key) ? 1 : 0, animation);
    column_->dealTo(kMoreKey, dealt_ >= threshold(kMoreKey) ? 1 : 0, animation);
    // Needed even when no deal has changed: a row made again starts fully opaque, and dealTo()
    // returns early because the target for its key is the same as before. Without this, a refresh
    // during the deal-in would show rows too soon.
    rowsBox_->applyAllOpacities();
    column_->applyAllOpacities();
}

void StructureContent::on_map() {
    Gtk::Box::on_map();
    // The clock starts only for a deal that has not begun and is not already ticking. When the
    // card does not follow the frame clock, the deal moves on solely through calls to advanceTo().
    if (!options_.followsFrameClock || tickId_ != 0 || dealt_ != 0) return;
    tickId_ = gtk_widget_add_tick_callback(
        GTK_WIDGET(gobj()),
        [](GtkWidget*, GdkFrameClock* clock, gpointer self) -> gboolean {
            auto* content = static_cast<StructureContent*>(self);
            // The frame clock counts in microseconds: 2500000 becomes 2.5 seconds.
            content->advanceTo(static_cast<double>(gdk_frame_clock_get_frame_time(clock)) / 1e6);
            if (content->dealt_ < content->dealTotal_) return G_SOURCE_CONTINUE;
            // Returning the remove value ends the callback, so the id is cleared for stopTicking()
            // not to remove it a second time.
            content->tickId_ = 0;
            return G_SOURCE_REMOVE;
        },
        this, nullptr);
}

void StructureContent::on_unmap() {
    // Taken off screen during the deal-in: what is left shows at once, as a cut-short wait ends.
    stopTicking();
    // A deal that has begun is finished without animation. If no start time was taken yet, the
    // count stays at 0 and the deal can start when the card is next mapped.
    if (shownAt_ && dealt_ < dealTotal_) {
        dealt_ = dealTotal_;
        applyDeal(false);
    }
    Gtk::Box::on_unmap();
}

void StructureContent::stopTicking() {
    if (tickId_ == 0) return;
    gtk_widget_remove_tick_callback(GTK_WIDGET(gobj()), tickId_);
    tickId_ = 0;
}

void StructureContent::advanceTo(double seconds) {
    // The first call sets the zero point of time, whatever clock the seconds come from, and marks
    // the spaces as dealt in the model, so a card made later skips the deal. The total is fixed
    // here too.
    if (!shownAt_) {
        // Shown before in this run, or made again for another width: everything shows at once.
        if (dealt_ != 0) return;
        shownAt_ = seconds;
        onboarding_->hasDealtSpaces = true;
        dealTotal_ = StructureDeal{.spaceCount = onboarding_->plan().spaces.size()}.total();
    }
    if (dealt_ >= dealTotal_) return;
    // The number of spaces is taken back from the fixed total, so a space added during the deal
    // does not change its pace. A total of 7 passes 5 spaces.
    const int next = StructureDeal{.spaceCount = static_cast<std::size_t>(dealTotal_ - 2),
                                   .reduceMotion = options_.reduceMotion}
                         .dealtAt(seconds - *shownAt_);
    // The count never goes back, and frames that bring no new step start no animation.
    if (next <= dealt_) return;
    dealt_ = next;
    applyDeal(true);
}

// Dragging

void StructureContent::dragChanged(const std::string& id, double translation) {
    // Called with the whole distance since the press, not the distance since the last call. The
    // plan stays as it is during the drag; rows are merely drawn elsewhere until the drop.
    if (onboarding_->renamingSpace->has_value()) return;
    const OnboardingPlan plan = onboarding_->plan();
    const auto found =
        std::find_if(plan.spaces.begin(), plan.spaces.end(), [&id](const PlannedSpace& space) { return space.id == id; });
    // A drag cannot begin on an id that is missing from the plan.
    if (!drag_ && found == plan.spaces.end()) return;
    const int start = static_cast<int>(found - plan.spaces.begin());
    drag_ = StructureDrag::moved(drag_, id, start, translation, static_cast<int>(plan.spaces.size()));
    // The dragged row is drawn over those it passes and is named as the one that moves at once,
    // without a spring.
    rowsBox_->raise(drag_->id);
    applyOffsets(drag_->id);
}

void StructureContent::applyOffsets(const std::optional<std::string>& landing) {
    const OnboardingPlan plan = onboarding_->plan();
    const std::optional<Animation> spring =
        reduced() ? std::nullopt : std::optional<Animation>(Motion::row.animation(false));
    // Offsets are worked out from the plan's present order together with the drag or the settling
    // row, so they must be applied again whenever one of these changes. The first row and the
    // new-space button are not in this loop and keep their places.
    for (std::size_t position = 0; position < plan.spaces.size(); ++position) {
        const std::string& key = plan.spaces[position].id;
        const double offset = StructureDrag::rowOffset(static_cast<int>(position), key, drag_, settle_);
        // The dragged row follows the pointer exactly; the rows it passes slide aside.
        const bool atOnce = !drag_ || key == landing;
        rowsBox_->moveTo(key, offset, atOnce ? std::nullopt : spring);
    }
}

void StructureContent::dragEnded() {
    if (!drag_) return;
    // The drag is copied because it is cleared before its id and offset are needed again. The
    // settle offset is worked out from it before the model takes the new order.
    const RowDrag dropped = *drag_;
    const double offset = StructureDrag::settleOffset(dropped);
    const std::shared_ptr<OnboardingModel> held = onboarding_;
    // The change of order also queues an idle refresh; the direct refresh below takes its place,
    // so the new order and the matching offsets arrive together.
    withoutAnimation([&] { held->moveSpaceTo(dropped.id, dropped.target); });
    drag_.reset();
    // With reduced motion there is nothing to settle and the row appears directly in its slot.
    if (reduced()) settle_.reset();
    else settle_ = RowSettle{.id = dropped.id, .offset = offset};
    // In its new place at once, still drawn where the pointer left it.
    refresh();
    if (!settle_) {
        rowsBox_->raise(std::nullopt);
        return;
    }
    // A second drop can come before the first one's callback has run. The waiting callback is
    // replaced, so one drop leads to one glide.
    if (settleSource_ != 0) g_source_remove(settleSource_);
    // The glide starts from a later turn of the main loop, at a priority below GTK's layout and
    // drawing, so the row is first put at the drop point in its new slot and only then sent to
    // offset 0.
    settleSource_ = g_idle_add(
        [](gpointer self) -> gboolean {
            auto* content = static_cast<StructureContent*>(self);
            content->settleSource_ = 0;
            // A drop with reduced motion may have cleared the settling row while an earlier
            // callback was still waiting.
            if (!content->settle_) return G_SOURCE_REMOVE;
            const std::string id = content->settle_->id;
            content->settle_.reset();
            // The dropped row glides into its slot.
            const std::optional<Animation> spring =
                content->reduced() ? std::nullopt : std::optional<Animation>(Motion::row.animation(false));
            content->rowsBox_->moveTo(id, 0, spring);
            content->rowsBox_->raise(std::nullopt);
            return G_SOURCE_REMOVE;
        },
        this);
}

double StructureContent::rowOffset(const std::string& key) const { return rowsBox_->offset(key); }
double StructureContent::rowOffsetTarget(const std::string& key) const { return rowsBox_->offsetTarget(key); }

double StructureContent::rowOpacity(const std::string& key) const {
    // The suggestions are dealt in the column and not in the rows box, so their key is looked up
    // there. The value is the raw animated one and may briefly run past 1, while the widget's
    // opacity is clamped.
    if (key == kMoreKey) return column_->deal(kMoreKey);
    return rowsBox_->deal(key);
}

double StructureContent::rowLowering(const std::string& key) const {
    if (key == kMoreKey) return column_->lowering(kMoreKey);
    return rowsBox_->lowering(key);
}

}  // namespace velmo
