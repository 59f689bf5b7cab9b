/*
 * Turns the state of the composer and its dictation model into a row of widgets. Every
 * subscription but the level's ends in refresh(), which computes the items and rebuilds the row
 * only when they or the language have changed; the level goes straight to the meter. rebuild()
 * retires the old widgets and makes new ones in item order. Clicks go to the models, whose changes
 * come back through the same subscriptions. The raw pointers to shown parts are good only until
 * the next rebuild.
 */
#include "app/composer/dictation_line.hpp"

#include <gtk/gtk.h>
#include <glibmm/main.h>
#include <glibmm/extraclassinit.h>
#include <gtkmm/snapshot.h>

#include <algorithm>
#include <utility>

#include "app/composer/composer_bar.hpp"
#include "app/design/key_hint.hpp"
#include "app/design/row_text_label.hpp"
#include "app/design/styled_button.hpp"
#include "app/design/text_fonts.hpp"
#include "app/design/token_colors.hpp"
#include "app/gtk/frame_animator.hpp"
#include "ui/composer/composer_model.hpp"
#include "ui/design/gtk_token_sheet.hpp"
#include "ui/design/motion.hpp"
#include "ui/writinghelp/dictation_model.hpp"
#include "ui/writinghelp/dictation_wording.hpp"

namespace velmo {
namespace {

constexpr int kLineSpacing = 8;
constexpr int kLineInset = 16;
constexpr int kLineBottom = 4;
constexpr int kLineMinimumHeight = 36;
constexpr int kInnerSpacing = 4;
constexpr const char* kReturnGlyph = "\u23ce";
constexpr const char* kReturnPolishes = "Return polishes";
constexpr const char* kDictationLanguage = "Dictation language";

// The role is set on the widget class, so it is in place before an instance exists.
void groupClassInit(void* klass, void*) {
    gtk_widget_class_set_accessible_role(GTK_WIDGET_CLASS(klass), GTK_ACCESSIBLE_ROLE_GROUP);
}

// A row met by assistive technologies as one named group.
class DictationGroup : public Glib::ExtraClassInit, public Gtk::Box {
public:
    // ExtraClassInit must stand before Gtk::Box among the bases, so that its class function is
    // registered before the GObject type is created. The type name gives the group a type of its
    // own, which keeps the role off ordinary boxes.
    explicit DictationGroup(const char* name)
        : Glib::ObjectBase("VelmoDictationGroup"),
          Glib::ExtraClassInit(groupClassInit),
          Gtk::Box(Gtk::Orientation::HORIZONTAL, kInnerSpacing) {
        gtk_accessible_update_property(GTK_ACCESSIBLE(gobj()), GTK_ACCESSIBLE_PROPERTY_LABEL, name, -1);
    }
};

void unheard(Gtk::Widget& widget) {
    gtk_accessible_update_state(GTK_ACCESSIBLE(widget.gobj()), GTK_ACCESSIBLE_STATE_HIDDEN, TRUE, -1);
}

ColorToken colorOf(DictationLineItem::Tone tone) {
    return tone == DictationLineItem::Tone::tertiary ? ColorToken::textTertiary : ColorToken::textSecondary;
}

}  // namespace

// The animator hands each new value to the callback, which stores it in shown_ and asks for a
// redraw. Both shown_ and the animator start at kLeast, so they agree before the first level
// arrives.
DictationMeter::DictationMeter(bool reduceMotion)
    : Glib::ObjectBase("VelmoDictationMeter"),
      reduceMotion_(reduceMotion),
      animator_(std::make_unique<FrameAnimator>(*this, kLeast, [this](double value) {
          shown_ = value;
          queue_draw();
      })) {
    set_halign(Gtk::Align::START);
    set_valign(Gtk::Align::CENTER);
    unheard(*this);
}

DictationMeter::~DictationMeter() = default;

void DictationMeter::setLevel(float level) {
    // Levels outside 0 to 1 are clamped, then raised to the least scale: 0 gives 0.04, 0.5 stays
    // 0.5 and 1.7 gives 1.
    const double target = std::max(kLeast, std::clamp(static_cast<double>(level), 0.0, 1.0));
    // No animation means a jump to the target. The setting is asked at each level, so a change of
    // the process-wide switch takes effect on a meter already shown.
    std::optional<Animation> animation;
    if (!Motion::isReduced(reduceMotion_)) animation = Motion::row.animation(false);
    animator_->animate(target, animation);
}

bool DictationMeter::isAnimating() const { return animator_->isAnimating(); }

void DictationMeter::measure_vfunc(Gtk::Orientation orientation, int, int& minimum, int& natural,
                                   int& minimumBaseline, int& naturalBaseline) const {
    minimumBaseline = naturalBaseline = -1;
    minimum = natural = orientation == Gtk::Orientation::HORIZONTAL ? kWidth : kHeight;
}

void DictationMeter::snapshot_vfunc(const Glib::RefPtr<Gtk::Snapshot>& snapshot) {
    const float width = static_cast<float>(drawnWidth());
    // The capsule is centred in the allocated height: in 6 points the 2 point bar starts at 2. At
    // a scale of 0.5 it is drawn 24 wide, while the measured width stays 48, so a changing level
    // does not move its neighbours.
    const float top = static_cast<float>((get_height() - kHeight) / 2.0);
    graphene_rect_t bounds;
    graphene_rect_init(&bounds, 0, top, width, kHeight);
    GskRoundedRect capsule;
    gsk_rounded_rect_init_from_rect(&capsule, &bounds, kHeight / 2.0F);
    gtk_snapshot_push_rounded_clip(snapshot->gobj(), &capsule);
    const Gdk::RGBA color = tokenColor(ColorToken::textSecondary);
    gtk_snapshot_append_color(snapshot->gobj(), color.gobj(), &bounds);
    gtk_snapshot_pop(snapshot->gobj());
}

DictationLine::DictationLine(std::shared_ptr<ComposerModel> model, bool reduceMotion,
                             ComposerBarLook::StrokeOf strokes)
    : Gtk::Box(Gtk::Orientation::HORIZONTAL, kLineSpacing),
      model_(std::move(model)),
      reduceMotion_(reduceMotion),
      strokes_(std::move(strokes)) {
    set_margin_start(kLineInset);
    set_margin_end(kLineInset);
    set_margin_bottom(kLineBottom);
    set_size_request(-1, kLineMinimumHeight);
    // Kept last in the row, it takes the width the parts leave over and so holds them at the
    // leading edge.
    spacer_.set_hexpand(true);
    const auto again = [this] { refresh(); };
    composerSubscriptions_.push_back(model_->dictation.subscribe([this] {
        follow();
        refresh();
    }));
    composerSubscriptions_.push_back(model_->dictated.subscribe(again));
    composerSubscriptions_.push_back(model_->session.subscribe(again));
    composerSubscriptions_.push_back(model_->writingHelp.subscribe(again));
    follow();
    refresh();
}

DictationLine::~DictationLine() {
    // Subscriptions go first so that no change can call refresh() during teardown; clear(true)
    // then destroys the parts before it returns, with no idle callback.
    composerSubscriptions_.clear();
    dictationSubscriptions_.clear();
    clear(true);
}

void DictationLine::follow() {
    dictationSubscriptions_.clear();
    dictation_ = model_->dictation.get();
    if (!dictation_) return;
    const auto again = [this] { refresh(); };
    dictationSubscriptions_.push_back(dictation_->phase.subscribe(again));
    dictationSubscriptions_.push_back(dictation_->language.subscribe(again));
    dictationSubscriptions_.push_back(dictation_->isQuiet.subscribe(again));
    dictationSubscriptions_.push_back(dictation_->modelStates.subscribe(again));
    // meter_ is null in states without a meter, and those levels are dropped; rebuild() reads the
    // current one when it makes a meter.
    dictationSubscriptions_.push_back(dictation_->level.subscribe([this] {
        if (meter_) meter_->setLevel(dictation_->level.get());
    }));
}

StyledButton* DictationLine::button(DictationLineItem::Action action) noexcept {
    for (const auto& [which, shown] : buttons_) {
        if (which == action) return shown;
    }
    return nullptr;
}

void DictationLine::refresh() {
    std::vector<DictationLineItem> items;
    if (dictation_) {
        const ComposerBarLook look = ComposerBarLook::of(*model_, strokes_);
        const auto dictate = strokes_(ShortcutAction::dictate);
        DictationLineState state{.phase = dictation_->phase.get(),
                                 .language = dictation_->language.get(),
                                 .isQuiet = dictation_->isQuiet.get(),
                                 .canPolish = model_->canPolishDictation(),
                                 .rewriteKey = look.rewriteKey,
                                 .modelStates = dictation_->modelStates.get()};
        if (dictate) state.dictateKey = dictate->hint();
        if (const auto& passage = model_->dictated.get()) state.dictatedText = passage->text;
        items = dictationLineItems(state);
    }
    const std::optional<DictationLanguage> language =
        dictation_ ? std::optional(dictation_->language.get()) : std::nullopt;
    // The language is compared on its own because makeChooser() marks the current chip from the
    // model, not from the items. The last test holds when widgets exist exactly when items do.
    if (items == items_ && language == chipsLanguage_ && !parts_.empty() == !items_.empty()) return;
    items_ = std::move(items);
    chipsLanguage_ = language;
    rebuild();
}

void DictationLine::clear(bool now) {
    if (spacer_.get_parent()) remove(spacer_);
    // Going backwards takes nested parts out before their container: the chips were adopted after
    // their chooser, so they leave it before it leaves the line.
    for (auto part = parts_.rbegin(); part != parts_.rend(); ++part) {
        if (auto* parent = dynamic_cast<Gtk::Box*>((*part)->get_parent())) parent->remove(**part);
    }
    // A button may be clearing the line from its own click: the widgets go once it has returned.
    struct Retired {
        std::vector<std::unique_ptr<Gtk::Widget>> labels;  // outlive the buttons that show them
        std::vector<std::unique_ptr<Gtk::Widget>> parts;
    };
    auto retired = std::make_shared<Retired>(Retired{std::move(labels_), std::move(parts_)});
    labels_.clear();
    parts_.clear();
    // The callback keeps the widgets alive and does not use the line, so it works even if the line
    // is destroyed first. Clearing the parts before the struct goes keeps the labels until their
    // buttons are gone. With `now` set the struct is destroyed on return, its members in reverse
    // order, which also takes the parts first.
    if (!now && !retired->parts.empty()) Glib::signal_idle().connect_once([retired] { retired->parts.clear(); });
    // These point to the widgets just retired, so they are reset at once, not when the idle
    // callback runs.
    buttons_.clear();
    chips_.clear();
    status_ = nullptr;
    meter_ = nullptr;
    chooser_ = nullptr;
    polishHint_ = nullptr;
}

// Appending only parents the widget; parts_ owns it. The reference is taken before the pointer is
// moved and stays good until clear() retires the part.
template <class W>
W& DictationLine::adopt(Gtk::Box& into, std::unique_ptr<W> widget) {
    W& adopted = *widget;
    into.append(adopted);
    parts_.push_back(std::move(widget));
    return adopted;
}

StyledButton& DictationLine::makeButton(Gtk::Box& into, const DictationLineItem& item) {
    auto label = std::make_unique<Gtk::Box>(Gtk::Orientation::HORIZONTAL, kInnerSpacing);
    auto* text = Gtk::make_managed<Gtk::Label>(item.text);
    text->set_valign(Gtk::Align::CENTER);
    label->append(*text);
    if (item.key) {
        auto* key = Gtk::make_managed<KeyHint>(*item.key, KeyHint::Style::chip);
        key->set_valign(Gtk::Align::CENTER);
        label->append(*key);
    }
    auto& button = adopt(into, std::make_unique<StyledButton>(QuietTextButtonStyle{}, *label));
    // The text and key inside are managed and go with this box, but the box itself needs an owner
    // that outlives the button.
    labels_.push_back(std::move(label));
    button.set_valign(Gtk::Align::CENTER);
    composerControlSpeech(button, item.text, std::nullopt);
    // A button item must carry an action. It is copied into the handler because the item belongs
    // to items_, which the next refresh may replace.
    const auto action = *item.action;
    button.signalClicked().connect([this, action] { act(action); });
    buttons_.emplace_back(action, &button);
    return button;
}

void DictationLine::makeChooser(const std::vector<DictationLanguage>& languages) {
    auto& chooser = adopt(*this, std::make_unique<DictationGroup>(kDictationLanguage));
    chooser.set_valign(Gtk::Align::CENTER);
    chooser_ = &chooser;
    for (const DictationLanguage language : languages) {
        // dictation_ is not null here: without a model refresh() makes no items and so no chooser.
        const bool isOn = language == dictation_->language.get();
        auto label = std::make_unique<Gtk::Label>(std::string(shortName(language)));
        auto& chip =
            adopt(chooser, std::make_unique<StyledButton>(ChipButtonStyle{isOn}, *label, StyledButton::Kind::toggle));
        labels_.push_back(std::move(label));
        chip.setToggled(isOn);
        chip.button().set_focus_on_click(false);
        const std::string name(displayName(language));
        gtk_accessible_update_property(GTK_ACCESSIBLE(chip.button().gobj()), GTK_ACCESSIBLE_PROPERTY_LABEL,
                                       name.c_str(), -1);
        gtk_accessible_update_state(GTK_ACCESSIBLE(chip.button().gobj()), GTK_ACCESSIBLE_STATE_SELECTED,
                                    isOn ? TRUE : FALSE, -1);
        chip.signalClicked().connect([this, language] { model_->chooseDictationLanguage(language); });
        chips_.push_back(&chip);
    }
}

void DictationLine::makePolishHint() {
    auto& hint = adopt(*this, std::make_unique<DictationGroup>(kReturnPolishes));
    hint.set_valign(Gtk::Align::CENTER);
    polishHint_ = &hint;
    auto& word = adopt(hint, std::make_unique<Gtk::Label>(std::string(DictationWording::polish)));
    applyTextStyle(word, TextStyle::metadata);
    word.add_css_class(GtkTokenSheet::foregroundClass(ColorToken::textTertiary));
    // The group's own name already says what the word and the glyph show, so both are hidden to
    // avoid hearing it twice.
    unheard(word);
    auto& key = adopt(hint, std::make_unique<KeyHint>(kReturnGlyph, KeyHint::Style::chip));
    key.set_valign(Gtk::Align::CENTER);
    unheard(key);
}

void DictationLine::rebuild() {
    clear(false);
    set_visible(!items_.empty());
    for (const auto& item : items_) {
        switch (item.kind) {
            case DictationLineItem::Kind::status: {
                auto& status = adopt(*this, std::make_unique<RowTextLabel>(item.text));
                applyTextStyle(status, TextStyle::metadata, item.equalWidthDigits);
                status.add_css_class(GtkTokenSheet::foregroundClass(colorOf(item.tone)));
                status.set_xalign(0);
                // A long status breaks at words, or inside one that is wider than the line, and
                // ends in an ellipsis after two lines.
                status.set_wrap(true);
                status.set_wrap_mode(Pango::WrapMode::WORD_CHAR);
                status.set_lines(2);
                status.set_ellipsize(Pango::EllipsizeMode::END);
                status.set_valign(Gtk::Align::CENTER);
                status_ = &status;
                break;
            }
            case DictationLineItem::Kind::meter: {
                meter_ = &adopt(*this, std::make_unique<DictationMeter>(reduceMotion_));
                // A new meter starts at the least scale and would stay there until the next change
                // of level.
                meter_->setLevel(dictation_->level.get());
                break;
            }
            case DictationLineItem::Kind::languageChooser:
                makeChooser(item.languages);
                break;
            case DictationLineItem::Kind::polishHint:
                makePolishHint();
                break;
            case DictationLineItem::Kind::button:
                makeButton(*this, item);
                break;
        }
    }
    append(spacer_);
}

void DictationLine::act(DictationLineItem::Action action) {
    // The click may rebuild the line, so everything read below is taken first.
    const std::shared_ptr<DictationModel> dictation = dictation_;
    const std::shared_ptr<ComposerModel> model = model_;
    switch (action) {
        case DictationLineItem::Action::stop:
            if (dictation) dictation->stop(false);
            break;
        case DictationLineItem::Action::openSettings:
            // The opener is an optional callback; without one the click does nothing.
            if (dictation && dictation->openMicrophoneSettings) dictation->openMicrophoneSettings();
            break;
        case DictationLineItem::Action::download:
            if (dictation) dictation->downloadModel();
            break;
        case DictationLineItem::Action::tryAgain:
            model->startDictation();
            break;
        case DictationLineItem::Action::polish:
            model->polishDictation();
            break;
        case DictationLineItem::Action::keepAsSpoken:
            model->keepDictationAsSpoken();
            break;
    }
}

}  // namespace velmo
