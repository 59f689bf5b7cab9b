#include "app/onboarding/onboarding_cards.hpp"

#include <gtk/gtk.h>
#include <glibmm/main.h>
#include <gtkmm/eventcontrollerkey.h>
#include <gtkmm/layoutmanager.h>
#include <gtkmm/root.h>
#include <gtkmm/snapshot.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include "app/design/brand_views.hpp"
#include "app/design/subtle_scroller.hpp"
#include "app/design/control_button.hpp"
#include "app/design/control_state_reader.hpp"
#include "app/design/desktop_motion.hpp"
#include "app/design/focus_ring_drawing.hpp"
#include "app/design/focus_stop.hpp"
#include "app/design/key_hint.hpp"
#include "app/design/raised_surface.hpp"
#include "app/design/styled_button.hpp"
#include "app/design/symbol_drawing.hpp"
#include "app/design/symbol_view.hpp"
#include "app/design/text_fonts.hpp"
#include "app/design/token_colors.hpp"
#include "app/gtk/frame_animator.hpp"
#include "app/gtk/layout_intent.hpp"
#include "app/gtk/wrapper_role.hpp"
#include "ui/design/animation.hpp"
#include "ui/design/elevation.hpp"
#include "ui/design/focus_ring.hpp"
#include "ui/design/glyph.hpp"
#include "ui/design/gtk_token_sheet.hpp"
#include "ui/design/intro_layout.hpp"
#include "ui/design/mark.hpp"
#include "ui/design/motion.hpp"
#include "ui/design/text_style.hpp"
#include "ui/onboarding/onboarding_answers.hpp"
#include "ui/onboarding/onboarding_model.hpp"
#include "ui/onboarding/onboarding_question.hpp"
#include "ui/onboarding/structure_card_look.hpp"

namespace velmo {
namespace {

constexpr double kOnboardingTickSide = 11.2;
constexpr double kOnboardingTickFrame = 16;
constexpr double kOnboardingAnswerRadius = 12;
constexpr int kOnboardingAnswerPadding = 16;
constexpr int kOnboardingAnswerHeight = 52;

void onboardingText(Gtk::Label& label, const TextStyle& style, ColorToken color) {
    label.set_xalign(0);
    applyTextStyle(label, style);
    label.add_css_class(GtkTokenSheet::foregroundClass(color));
}

void onboardingRecolour(Gtk::Label& label, ColorToken from, ColorToken to) {
    label.remove_css_class(GtkTokenSheet::foregroundClass(from));
    label.add_css_class(GtkTokenSheet::foregroundClass(to));
}

void onboardingWrap(Gtk::Label& label) {
    label.set_wrap(true);
    label.set_wrap_mode(Pango::WrapMode::WORD_CHAR);
    label.set_natural_wrap_mode(Gtk::NaturalWrapMode::WORD);
}

void unheardOnCard(Gtk::Widget& widget) {
    gtk_accessible_update_state(GTK_ACCESSIBLE(widget.gobj()), GTK_ACCESSIBLE_STATE_HIDDEN, TRUE, -1);
}

void describeOnCard(Gtk::Widget& widget, const std::string& description) {
    gtk_accessible_update_property(GTK_ACCESSIBLE(widget.gobj()), GTK_ACCESSIBLE_PROPERTY_DESCRIPTION,
                                   description.c_str(), -1);
}

void nameOnCard(Gtk::Widget& widget, const std::string& label) {
    gtk_accessible_update_property(GTK_ACCESSIBLE(widget.gobj()), GTK_ACCESSIBLE_PROPERTY_LABEL, label.c_str(), -1);
}

void emptyOnboardingBox(Gtk::Box& box) {
    while (Gtk::Widget* child = box.get_first_child()) box.remove(*child);
}

// A rounded ground over the widget's area in the fill's colour (nothing for none).
void onboardingGround(Gtk::Widget& widget, const Glib::RefPtr<Gtk::Snapshot>& snapshot, std::optional<ColorToken> color,
                double radius) {
    if (!color) return;
    const graphene_rect_t bounds{{0, 0}, {float(widget.get_width()), float(widget.get_height())}};
    GskRoundedRect shape;
    gsk_rounded_rect_init_from_rect(&shape, &bounds, float(radius));
    gtk_snapshot_push_rounded_clip(snapshot->gobj(), &shape);
    gtk_snapshot_append_color(snapshot->gobj(), tokenColor(*color).gobj(), &bounds);
    gtk_snapshot_pop(snapshot->gobj());
}

// A row's fill from its control state: quiet while hovered, strong while pressed, none when
// disabled or at rest.
ControlState::Fill onboardingRowFill(const ControlState& state) {
    if (!state.isEnabled) return ControlState::Fill::none;
    if (state.isPressed) return ControlState::Fill::strong;
    if (state.isHovered) return ControlState::Fill::quiet;
    return ControlState::Fill::none;
}

// A compact plan row's name and summary side by side, `spacing` apart: the name keeps its whole
// width as far as the row has room beside the summary's least, and the summary is shortened first.
// A box shares a short row between both and cut the name along with the summary.
class NameBeforeSummary final : public Gtk::LayoutManager {
public:
    static Glib::RefPtr<NameBeforeSummary> create(int spacing) {
        return Glib::make_refptr_for_instance<NameBeforeSummary>(new NameBeforeSummary(spacing));
    }

protected:
    explicit NameBeforeSummary(int spacing) : Glib::ObjectBase("VelmoNameBeforeSummary"), spacing_(spacing) {}

    // Both are single lines, as tall at any width.
    Gtk::SizeRequestMode get_request_mode_vfunc(const Gtk::Widget&) const override {
        return Gtk::SizeRequestMode::CONSTANT_SIZE;
    }

    void measure_vfunc(const Gtk::Widget& widget, Gtk::Orientation orientation, int, int& minimum, int& natural,
                       int& minimumBaseline, int& naturalBaseline) const override {
        minimum = natural = 0;
        minimumBaseline = naturalBaseline = -1;
        const auto [name, summary] = texts(widget);
        // A row being emptied as it goes has no texts to measure.
        if (summary == nullptr) return;
        for (Gtk::Widget* text : {name, summary}) {
            const Extent extent = measured(*text, orientation);
            if (orientation == Gtk::Orientation::HORIZONTAL) {
                minimum += extent.least;
                natural += extent.natural;
            } else {
                minimum = std::max(minimum, extent.least);
                natural = std::max(natural, extent.natural);
            }
        }
        if (orientation == Gtk::Orientation::HORIZONTAL) {
            minimum += spacing_;
            natural += spacing_;
        }
    }

    void allocate_vfunc(const Gtk::Widget& widget, int width, int height, int) override {
        const auto [name, summary] = texts(widget);
        if (summary == nullptr) return;
        const Extent named = measured(*name, Gtk::Orientation::HORIZONTAL);
        const Extent summed = measured(*summary, Gtk::Orientation::HORIZONTAL);
        const int nameWidth = std::clamp(width - spacing_ - summed.least, named.least, std::max(named.least, named.natural));
        const int summaryWidth = std::max(width - spacing_ - nameWidth, summed.least);
        const bool rightToLeft = widget.get_direction() == Gtk::TextDirection::RTL;
        const int nameX = rightToLeft ? width - nameWidth : 0;
        const int summaryX = rightToLeft ? width - nameWidth - spacing_ - summaryWidth : nameWidth + spacing_;
        name->size_allocate(Gtk::Allocation(nameX, 0, nameWidth, height), -1);
        summary->size_allocate(Gtk::Allocation(summaryX, 0, summaryWidth, height), -1);
    }

private:
    struct Extent {
        int least = 0;
        int natural = 0;
    };

    static Extent measured(Gtk::Widget& text, Gtk::Orientation orientation) {
        Extent extent;
        int ignored = 0;
        text.measure(orientation, -1, extent.least, extent.natural, ignored, ignored);
        return extent;
    }

    // The name, then the summary: the row's two children (the summary none while either is missing).
    static std::pair<Gtk::Widget*, Gtk::Widget*> texts(const Gtk::Widget& widget) {
        Gtk::Widget* name = const_cast<Gtk::Widget&>(widget).get_first_child();
        return {name, name != nullptr ? name->get_next_sibling() : nullptr};
    }

    int spacing_;
};

}  // namespace

// Tick

Tick::Tick() : Glib::ObjectBase("VelmoOnboardingTick") {
    g_object_set(gobj(), "accessible-role", GTK_ACCESSIBLE_ROLE_IMG, nullptr);
    nameOnCard(*this, "Done");
}

Tick::~Tick() = default;

Gtk::SizeRequestMode Tick::get_request_mode_vfunc() const { return Gtk::SizeRequestMode::CONSTANT_SIZE; }

void Tick::measure_vfunc(Gtk::Orientation, int, int& minimum, int& natural, int& minimumBaseline,
                         int& naturalBaseline) const {
    minimum = natural = int(kOnboardingTickFrame);
    minimumBaseline = naturalBaseline = -1;
}

void Tick::snapshot_vfunc(const Glib::RefPtr<Gtk::Snapshot>& snapshot) {
    const double x = (get_width() - kOnboardingTickSide) / 2;
    const double y = (get_height() - kOnboardingTickSide) / 2;
    const graphene_rect_t bounds{{0, 0}, {float(get_width()), float(get_height())}};
    cairo_t* cr = gtk_snapshot_append_cairo(snapshot->gobj(), &bounds);
    applyStrokeStyle(cr, Chevron::strokeStyle());
    const Gdk::RGBA color = tokenColor(ColorToken::textPrimary);
    cairo_set_source_rgba(cr, color.get_red(), color.get_green(), color.get_blue(), color.get_alpha());
    bool first = true;
    for (const Point& point : IntroLayout::tickPoints) {
        const double px = x + kOnboardingTickSide * point.x;
        const double py = y + kOnboardingTickSide * point.y;
        if (first) cairo_move_to(cr, px, py);
        else cairo_line_to(cr, px, py);
        first = false;
    }
    cairo_stroke(cr);
    cairo_destroy(cr);
}

// ProgressLine

ProgressLine::ProgressLine(CardProgress progress, bool reduceMotion, std::optional<double> shownBefore)
    : Glib::ObjectBase("VelmoOnboardingProgressLine"),
      progress_(progress),
      reduceMotion_(reduceMotion),
      shown_(shownBefore.value_or(progress.fraction())) {
    g_object_set(gobj(), "accessible-role", GTK_ACCESSIBLE_ROLE_PROGRESS_BAR, nullptr);
    nameOnCard(*this, std::string(OnboardingCardLook::kProgressLabel));
    animator_ = std::make_unique<FrameAnimator>(*this, shown_, [this](double value) {
        shown_ = value;
        queue_draw();
    });
    set_hexpand(true);
    set_valign(Gtk::Align::START);
    describeProgress();
}

ProgressLine::~ProgressLine() { animator_.reset(); }

void ProgressLine::describeProgress() {
    gtk_accessible_update_property(GTK_ACCESSIBLE(gobj()), GTK_ACCESSIBLE_PROPERTY_VALUE_MIN, 0.0,
                                   GTK_ACCESSIBLE_PROPERTY_VALUE_MAX, 1.0, GTK_ACCESSIBLE_PROPERTY_VALUE_NOW,
                                   progress_.fraction(), -1);
    describeOnCard(*this, progress_.text());
}

void ProgressLine::setProgress(CardProgress progress) {
    if (progress == progress_ && animator_->target() == progress.fraction()) return;
    progress_ = progress;
    describeProgress();
    const bool reduced = reduceMotion_ || Motion::settings().reducesMotion || desktopReducesMotion();
    std::optional<Animation> spring;
    if (!reduced) spring = Animation::spring(0.25 * Motion::settings().morphSlowdown, 1);
    animator_->animate(progress_.fraction(), spring);
}

bool ProgressLine::isMoving() const noexcept { return animator_->isAnimating(); }

void ProgressLine::on_map() {
    Gtk::Widget::on_map();
    // A line that came on screen from the card before moves on to its own card's length.
    if (shown_ != progress_.fraction()) setProgress(progress_);
}

Gtk::SizeRequestMode ProgressLine::get_request_mode_vfunc() const { return Gtk::SizeRequestMode::CONSTANT_SIZE; }

void ProgressLine::measure_vfunc(Gtk::Orientation orientation, int, int& minimum, int& natural, int& minimumBaseline,
                                 int& naturalBaseline) const {
    minimum = natural = orientation == Gtk::Orientation::VERTICAL ? 2 : 0;
    minimumBaseline = naturalBaseline = -1;
}

void ProgressLine::snapshot_vfunc(const Glib::RefPtr<Gtk::Snapshot>& snapshot) {
    const float width = float(get_width());
    const graphene_rect_t track{{0, 0}, {width, 2}};
    gtk_snapshot_append_color(snapshot->gobj(), tokenColor(ColorToken::separator).gobj(), &track);
    const graphene_rect_t done{{0, 0}, {width * float(std::clamp(shown_, 0.0, 1.0)), 2}};
    gtk_snapshot_append_color(snapshot->gobj(), tokenColor(ColorToken::accent).gobj(), &done);
}

// CardHeading

CardHeading::CardHeading(const std::string& title, const std::optional<std::string>& detail)
    : Gtk::Box(Gtk::Orientation::VERTICAL, 8) {
    auto* raw = GTK_WIDGET(g_object_new(GTK_TYPE_LABEL, "accessible-role", GTK_ACCESSIBLE_ROLE_HEADING, nullptr));
    // A heading to assistive technologies, which a label takes only when it is made.
    title_ = Gtk::manage(Glib::wrap(GTK_LABEL(raw)));
    title_->set_text(title);
    onboardingText(*title_, TextStyle::display, ColorToken::textPrimary);
    onboardingWrap(*title_);
    append(*title_);
    if (detail) {
        detail_ = std::make_unique<Gtk::Label>(*detail);
        onboardingText(*detail_, TextStyle::rowSubject, ColorToken::textSecondary);
        addLineSpacing(*detail_, TextStyle::rowSubject, 4);
        onboardingWrap(*detail_);
        append(*detail_);
    }
}

CardHeading::~CardHeading() { emptyOnboardingBox(*this); }

// RowFocusStyle

RowFocusStyle::RowFocusStyle(double radius, Gtk::Widget& content, std::function<void()> action)
    : Gtk::Box(Gtk::Orientation::VERTICAL, 0) {
    button_ = std::make_unique<StyledButton>(BareButtonStyle{.radius = std::nullopt, .press = std::nullopt, .width = 0},
                                             content);
    button_->set_hexpand(true);
    button_->signalClicked().connect(action);
    stop_ = std::make_unique<FocusStop>(radius, true, std::move(action));
    stop_->setChild(button_.get());
    stop_->set_hexpand(true);
    append(*stop_);
}

RowFocusStyle::~RowFocusStyle() {
    emptyOnboardingBox(*this);
    stop_->setChild(nullptr);
}

Gtk::Widget& RowFocusStyle::button() noexcept { return button_->button(); }

Gtk::Widget& RowFocusStyle::control() noexcept { return *stop_; }

// AnswerRow

AnswerRow::AnswerRow(int number, const std::string& title, bool isSelected)
    : Glib::ObjectBase("VelmoAnswerRow"), isSelected_(isSelected) {
    title_.set_text(title);
    title_.set_xalign(0);
    title_.set_lines(2);
    title_.set_ellipsize(Pango::EllipsizeMode::END);
    onboardingWrap(title_);
    title_.set_hexpand(true);
    row_.append(title_);
    spacer_.set_size_request(8, -1);
    row_.append(spacer_);
    tick_ = std::make_unique<Tick>();
    tick_->set_valign(Gtk::Align::CENTER);
    // Drawn clear while not chosen, yet read as "Done" all the same: the row's checked state says it.
    unheardOnCard(*tick_);
    row_.append(*tick_);
    key_ = std::make_unique<KeyHint>(std::to_string(number), KeyHintStyle::plain);
    key_->set_valign(Gtk::Align::CENTER);
    row_.append(*key_);
    row_.set_margin_start(kOnboardingAnswerPadding);
    row_.set_margin_end(kOnboardingAnswerPadding);
    row_.set_margin_top(kOnboardingAnswerPadding);
    row_.set_margin_bottom(kOnboardingAnswerPadding);
    row_.set_size_request(-1, kOnboardingAnswerHeight - 2 * kOnboardingAnswerPadding);
    setChild(&row_);
    set_hexpand(true);
    reader_ = std::make_unique<ControlStateReader>(*this, [this](const ControlState& state, const auto&) {
        isHovered_ = state.isHovered;
        isPressed_ = state.isPressed;
        isEnabled_ = state.isEnabled;
        refresh();
    });
    refresh();
}

AnswerRow::~AnswerRow() {
    reader_.reset();
    setChild(nullptr);
    emptyOnboardingBox(row_);
}

void AnswerRow::setSelected(bool isSelected) {
    if (isSelected == isSelected_) return;
    isSelected_ = isSelected;
    refresh();
}

void AnswerRow::refresh() {
    applyTextStyle(title_, TextStyle::answer);
    if (isSelected_) {
        // The chosen answer in the answer style's face at medium weight.
        PangoAttrList* attributes = pango_attr_list_copy(gtk_label_get_attributes(title_.gobj()));
        pango_attr_list_insert(attributes, pango_attr_weight_new(PANGO_WEIGHT_MEDIUM));
        gtk_label_set_attributes(title_.gobj(), attributes);
        pango_attr_list_unref(attributes);
    }
    onboardingRecolour(title_, isSelected_ ? ColorToken::textSecondary : ColorToken::textPrimary,
             isSelected_ ? ColorToken::textPrimary : ColorToken::textSecondary);
    // The tick keeps its place while hidden, so the titles never move.
    tick_->set_opacity(isSelected_ ? 1 : 0);
    ControlState::Fill fill = ControlState::Fill::none;
    if (isSelected_) fill = ControlState::Fill::strong;
    else if (isEnabled_ && isPressed_) fill = ControlState::Fill::strong;
    else if (isEnabled_ && isHovered_) fill = ControlState::Fill::quiet;
    fill_ = fill;
    queue_draw();
}

void AnswerRow::snapshot_vfunc(const Glib::RefPtr<Gtk::Snapshot>& snapshot) {
    onboardingGround(*this, snapshot, ControlState::fillColor(fill_), kOnboardingAnswerRadius);
    snapshot_child(row_, snapshot);
}

// WelcomeContent

WelcomeContent::WelcomeContent() : Gtk::Box(Gtk::Orientation::VERTICAL, 24) {
    mark_ = std::make_unique<MarkView>(Mark{.height = 48});
    mark_->set_halign(Gtk::Align::START);
    mark_->add_css_class(GtkTokenSheet::foregroundClass(ColorToken::mocha));
    append(*mark_);
    heading_ = std::make_unique<CardHeading>(std::string(OnboardingCardLook::kWelcomeTitle),
                                             std::string(OnboardingCardLook::kWelcomeDetail));
    append(*heading_);
}

WelcomeContent::~WelcomeContent() { emptyOnboardingBox(*this); }

// AccountContent

AccountContent::AccountContent(std::shared_ptr<OnboardingModel> onboarding, bool signInIsOff)
    : Gtk::Box(Gtk::Orientation::VERTICAL, 16), onboarding_(std::move(onboarding)), signInIsOff_(signInIsOff) {
    heading_ = std::make_unique<CardHeading>(std::string(OnboardingCardLook::kAccountTitle),
                                             std::string(OnboardingCardLook::kAccountDetail));
    append(*heading_);
    tick_ = std::make_unique<Tick>();
    tick_->set_valign(Gtk::Align::START);
    lineBox_.append(*tick_);
    onboardingText(lineTitle_, TextStyle::rowSender, ColorToken::textPrimary);
    onboardingWrap(lineTitle_);
    onboardingText(lineDetail_, TextStyle::metadata, ColorToken::textSecondary);
    onboardingWrap(lineDetail_);
    texts_.append(lineTitle_);
    texts_.append(lineDetail_);
    texts_.set_hexpand(true);
    // The notice is one element to assistive technologies: its title names it, its detail
    // describes it.
    g_object_set(texts_.gobj(), "accessible-role", GTK_ACCESSIBLE_ROLE_GROUP, nullptr);
    unheardOnCard(lineTitle_);
    unheardOnCard(lineDetail_);
    lineBox_.append(texts_);
    lineBox_.set_valign(Gtk::Align::START);
    lineBox_.set_size_request(-1, int(OnboardingCardLook::kAccountLineHeight));
    append(lineBox_);
    phaseWatch_ = onboarding_->accountPhase.subscribe([this] { refresh(); });
    refresh();
}

AccountContent::~AccountContent() {
    phaseWatch_ = {};
    emptyOnboardingBox(texts_);
    emptyOnboardingBox(lineBox_);
    emptyOnboardingBox(*this);
}

void AccountContent::refresh() {
    line_ = AccountLineLook::of(*onboarding_->accountPhase, onboarding_->canSignIn(), signInIsOff_);
    const bool shows = line_.kind != AccountLineLook::Kind::none;
    tick_->set_visible(line_.kind == AccountLineLook::Kind::connected);
    texts_.set_visible(shows);
    lineTitle_.set_text(line_.title);
    lineDetail_.set_text(line_.detail);
    nameOnCard(texts_, line_.title);
    describeOnCard(texts_, line_.detail);
}

// QuestionContent

QuestionContent::QuestionContent(std::shared_ptr<OnboardingModel> onboarding, OnboardingQuestion question)
    : Gtk::Box(Gtk::Orientation::VERTICAL, 16), onboarding_(std::move(onboarding)), question_(question) {
    const OnboardingQuestionWording& wording = onboardingWording(question_);
    std::optional<std::string> detail;
    if (wording.detail) detail = std::string(*wording.detail);
    heading_ = std::make_unique<CardHeading>(std::string(wording.title), detail);
    append(*heading_);
    // The rows reach 16 beyond the text column, so their own padding lines their titles up with
    // the heading: the card gives this content 16 less at its sides (margins cannot be negative
    // here), and the heading takes those 16 back.
    heading_->set_margin_start(kOnboardingAnswerPadding);
    heading_->set_margin_end(kOnboardingAnswerPadding);
    const std::set<int> selected = onboarding_->state->answers.selectedOptions(question_);
    int index = 0;
    for (const std::string_view option : options(question_)) {
        Row row;
        const bool isSelected = selected.contains(index);
        row.row = std::make_unique<AnswerRow>(index + 1, std::string(option), isSelected);
        std::weak_ptr<OnboardingModel> weak = onboarding_;
        row.button = std::make_unique<RowFocusStyle>(kOnboardingAnswerRadius, *row.row, [weak, index] {
            if (const auto held = weak.lock()) withoutAnimation([&] { held->chooseOption(index); });
        });
        // One of several answers, or one of those a multiple-choice question ticks: read as such,
        // checked while chosen.
        row.button->stop().setAccessibleRole(isMultipleChoice(question_) ? GTK_ACCESSIBLE_ROLE_CHECKBOX
                                                                         : GTK_ACCESSIBLE_ROLE_RADIO);
        nameOnCard(row.button->control(), std::string(option));
        describeOnCard(row.button->control(), "Key " + std::to_string(index + 1));
        list_.append(*row.button);
        rows_.push_back(std::move(row));
        ++index;
    }
    append(list_);
    stateWatch_ = onboarding_->state.subscribe([this] { refresh(); });
    refresh();
}

QuestionContent::~QuestionContent() {
    stateWatch_ = {};
    emptyOnboardingBox(list_);
    rows_.clear();
    emptyOnboardingBox(*this);
}

void QuestionContent::refresh() {
    const std::set<int> selected = onboarding_->state->answers.selectedOptions(question_);
    for (std::size_t index = 0; index < rows_.size(); ++index) {
        const bool isSelected = selected.contains(int(index));
        rows_[index].row->setSelected(isSelected);
        rows_[index].button->stop().setChecked(isSelected);
    }
}

// ChoiceContent

ChoiceContent::ChoiceContent(std::shared_ptr<OnboardingModel> onboarding, OnboardingChoice choice)
    : Gtk::Box(Gtk::Orientation::VERTICAL, 24), onboarding_(std::move(onboarding)), choice_(choice) {
    const OnboardingChoiceWording& wording = onboardingWording(choice_);
    heading_ = std::make_unique<CardHeading>(std::string(wording.title), std::string(wording.detail));
    append(*heading_);

    toggleTitle_.set_text(std::string(wording.toggleTitle));
    onboardingText(toggleTitle_, TextStyle::answer, ColorToken::textPrimary);
    toggleDetail_.set_text(std::string(wording.toggleDetail));
    onboardingText(toggleDetail_, TextStyle::metadata, ColorToken::textSecondary);
    onboardingWrap(toggleDetail_);
    toggleTexts_.append(toggleTitle_);
    toggleTexts_.append(toggleDetail_);
    toggleTexts_.set_hexpand(true);
    unheardOnCard(toggleTexts_);
    toggleRow_.append(toggleTexts_);
    spaceKey_ = std::make_unique<KeyHint>(std::string(OnboardingCardLook::kSpaceKey), KeyHintStyle::chip);
    spaceKey_->set_valign(Gtk::Align::CENTER);
    toggleEnd_.append(*spaceKey_);
    switch_.set_valign(Gtk::Align::CENTER);
    nameOnCard(switch_, std::string(wording.toggleTitle));
    describeOnCard(switch_, std::string(wording.toggleDetail));
    // The switch only asks: the model decides, and the switch shows what it holds.
    switch_.signal_state_set().connect(
        [this](bool on) {
            if (refreshing_) return false;
            std::weak_ptr<OnboardingModel> weak = onboarding_;
            withoutAnimation([&] {
                if (const auto held = weak.lock()) held->setChoice(on);
            });
            refresh();
            return true;
        },
        false);
    toggleEnd_.append(switch_);
    toggleEnd_.set_valign(Gtk::Align::CENTER);
    toggleRow_.append(toggleEnd_);
    append(toggleRow_);

    more_ = std::make_unique<StyledButton>(QuietTextButtonStyle{}, moreTitle_);
    more_->set_halign(Gtk::Align::START);
    more_->signalClicked().connect([this] { onboarding_->toggleShowsMore(); });
    moreBox_.append(*more_);
    moreText_.set_text(std::string(wording.moreText));
    onboardingText(moreText_, TextStyle::metadata, ColorToken::textSecondary);
    addLineSpacing(moreText_, TextStyle::metadata, 4);
    onboardingWrap(moreText_);
    moreBox_.append(moreText_);
    append(moreBox_);

    watches_.push_back(onboarding_->state.subscribe([this] { refresh(); }));
    watches_.push_back(onboarding_->showsMore.subscribe([this] { refresh(); }));
    refresh();
}

ChoiceContent::~ChoiceContent() {
    watches_.clear();
    emptyOnboardingBox(moreBox_);
    emptyOnboardingBox(toggleEnd_);
    emptyOnboardingBox(toggleTexts_);
    emptyOnboardingBox(toggleRow_);
    emptyOnboardingBox(*this);
}

void ChoiceContent::refresh() {
    refreshing_ = true;
    const bool on = onboarding_->state->step == OnboardingStep::choice(choice_) && onboarding_->choiceValue();
    switch_.set_state(on);
    switch_.set_active(on);
    refreshing_ = false;
    const bool open = *onboarding_->showsMore;
    const std::string title(open ? OnboardingCardLook::kLess : OnboardingCardLook::kMoreAboutThis);
    moreTitle_.set_text(title);
    nameOnCard(more_->button(), title);
    moreText_.set_visible(open);
}

// OnboardingCardView

class OnboardingCardView::Surface : public Gtk::Widget {
public:
    Surface(Gtk::Widget& column, std::optional<std::string> label) : Glib::ObjectBase("VelmoOnboardingCard"), column_(column) {
        // A modal dialog, as it locks the window. A reader that met no focus before the card's (the
        // window activated before it knew the application) names a focused control's containers
        // only up to a dialog: the title of a card drawn as a group went unsaid.
        g_object_set(gobj(), "accessible-role", GTK_ACCESSIBLE_ROLE_DIALOG, nullptr);
        gtk_accessible_update_property(GTK_ACCESSIBLE(gobj()), GTK_ACCESSIBLE_PROPERTY_MODAL, TRUE, -1);
        if (label) nameOnCard(*this, *label);
        // The card takes the keyboard while it shows, so the hidden window behind it keeps none.
        set_focusable(true);
        column_.set_parent(*this);
    }
    ~Surface() override { column_.unparent(); }

    // Laid over the card's top edge, 20 in from each side.
    void setLine(ProgressLine* line) {
        if (line_) line_->unparent();
        line_ = line;
        // First among the children, so it is read before the content.
        if (line_) gtk_widget_insert_after(GTK_WIDGET(line_->gobj()), GTK_WIDGET(gobj()), nullptr);
    }

protected:
    Gtk::SizeRequestMode get_request_mode_vfunc() const override { return Gtk::SizeRequestMode::HEIGHT_FOR_WIDTH; }
    void measure_vfunc(Gtk::Orientation orientation, int forSize, int& minimum, int& natural, int& minimumBaseline,
                       int& naturalBaseline) const override {
        column_.measure(orientation, forSize, minimum, natural, minimumBaseline, naturalBaseline);
    }
    void size_allocate_vfunc(int width, int height, int baseline) override {
        column_.size_allocate(Gtk::Allocation(0, 0, width, height), baseline);
        if (line_) {
            int ignored = 0;
            line_->measure(Gtk::Orientation::HORIZONTAL, -1, ignored, ignored, ignored, ignored);
            line_->size_allocate(Gtk::Allocation(20, 0, std::max(width - 40, 0), 2), -1);
        }
    }
    void snapshot_vfunc(const Glib::RefPtr<Gtk::Snapshot>& snapshot) override {
        raisedSurface(*this, snapshot, Elevation::tray, OnboardingCardLook::kRadius, [&] {
            const graphene_rect_t bounds{{0, 0}, {float(get_width()), float(get_height())}};
            GskRoundedRect shape;
            gsk_rounded_rect_init_from_rect(&shape, &bounds, float(OnboardingCardLook::kRadius));
            gtk_snapshot_push_rounded_clip(snapshot->gobj(), &shape);
            snapshot_child(column_, snapshot);
            if (line_) snapshot_child(*line_, snapshot);
            gtk_snapshot_pop(snapshot->gobj());
        });
    }

private:
    Gtk::Widget& column_;
    ProgressLine* line_ = nullptr;
};

OnboardingCardView::OnboardingCardView(std::shared_ptr<OnboardingModel> onboarding, OnboardingStep step,
                                       Options options)
    : Glib::ObjectBase("VelmoOnboardingCardView"),
      onboarding_(std::move(onboarding)),
      step_(step),
      options_(std::move(options)) {
    scroller_.set_policy(Gtk::PolicyType::NEVER, Gtk::PolicyType::AUTOMATIC);
    nameScroller(scroller_, "Card");
    scroller_.set_propagate_natural_height(true);
    scroller_.set_vexpand(true);
    switch (step_.which()) {
        case OnboardingStep::Case::question:
            content_ = std::make_unique<QuestionContent>(onboarding_, *step_.askedQuestion());
            break;
        case OnboardingStep::Case::choice:
            content_ = std::make_unique<ChoiceContent>(onboarding_, *step_.offeredChoice());
            break;
        case OnboardingStep::Case::welcome:
            content_ = std::make_unique<WelcomeContent>();
            break;
        case OnboardingStep::Case::account:
            content_ = std::make_unique<AccountContent>(onboarding_, options_.signInIsOff);
            break;
        case OnboardingStep::Case::structure:
            // Made at the first allocation, once the area's width tells whether it lays out wide.
            break;
        case OnboardingStep::Case::intro:
        case OnboardingStep::Case::tour:
        case OnboardingStep::Case::done:
            break;
    }
    if (content_) {
        const int side = int(OnboardingCardLook::kEdge) - (step_.askedQuestion() ? kOnboardingAnswerPadding : 0);
        content_->set_margin_start(side);
        content_->set_margin_end(side);
        content_->set_margin_top(int(OnboardingCardLook::kEdge));
        content_->set_margin_bottom(16);
        content_->set_hexpand(true);
        scroller_.set_child(*content_);
    }
    column_.append(scroller_);

    footerSpacer_.set_hexpand(true);
    footerBox_.set_margin_start(int(OnboardingCardLook::kEdge));
    footerBox_.set_margin_end(int(OnboardingCardLook::kEdge));
    footerBox_.set_margin_bottom(int(OnboardingCardLook::kEdge));
    footerBox_.set_margin_top(8);
    column_.append(footerBox_);

    std::optional<std::string> label;
    if (const auto question = step_.askedQuestion()) label = std::string(onboardingWording(*question).title);
    else if (const auto choice = step_.offeredChoice()) label = std::string(onboardingWording(*choice).title);
    else if (step_ == OnboardingStep::welcome) label = std::string(OnboardingCardLook::kWelcomeTitle);
    else if (step_ == OnboardingStep::account) label = std::string(OnboardingCardLook::kAccountTitle);
    // The card takes the keyboard itself, so it is never met without a name.
    else if (step_ == OnboardingStep::structure) label = std::string(StructureCardLook::kTitle);
    surface_ = std::make_unique<Surface>(column_, label);
    surface_->set_parent(*this);
    if (const auto progress = step_.cardProgress()) {
        progress_ = std::make_unique<ProgressLine>(*progress, options_.reduceMotion, options_.progressBefore);
        surface_->setLine(progress_.get());
    }

    const auto follow = [this] { refreshFooter(); };
    watches_.push_back(onboarding_->state.subscribe(follow));
    watches_.push_back(onboarding_->accountPhase.subscribe(follow));
    refreshFooter();

    // Each card puts the keyboard on its first control as it shows, where a screen reader, which
    // follows the focus, reads it with the card named by its title around it; Tab goes on from
    // there. The scroller is no stop of its own: a focused control scrolls into view.
    scroller_.set_focusable(false);
    signal_map().connect([this] {
        keyboardPending_ = true;
        keyboardTurn_.disconnect();
        keyboardTurn_ = Glib::signal_idle().connect([this] {
            // The structure card's content is made at its first allocation, which takes it then.
            if (content_ || step_ != OnboardingStep::structure) keyboardToFirstControl();
            return false;
        });
    });
}

OnboardingCardView::~OnboardingCardView() {
    keyboardTurn_.disconnect();
    watches_.clear();
    emptyOnboardingBox(footerBox_);
    scroller_.unset_child();
    surface_->setLine(nullptr);
    surface_->unparent();
    surface_.reset();
    emptyOnboardingBox(column_);
}

Gtk::Widget& OnboardingCardView::card() noexcept { return *surface_; }

void OnboardingCardView::act(const std::function<void(OnboardingModel&)>& call, bool animated) {
    // The call may move the first run on and with it replace this card: hold the model through it.
    const std::shared_ptr<OnboardingModel> onboarding = onboarding_;
    if (animated) call(*onboarding);
    else withoutAnimation([&] { call(*onboarding); });
}

void OnboardingCardView::refreshFooter() {
    // A model that has moved past this card's step is about to replace it.
    if (onboarding_->state->step != step_) return;
    const OnboardingFooterLook look = OnboardingFooterLook::of(*onboarding_);
    if (hasFooter_ && look == footer_) return;
    hasFooter_ = true;
    footer_ = look;
    emptyOnboardingBox(footerBox_);
    const auto button = [this](ControlButtonRole role, const OnboardingFooterLook::Button& shown,
                               std::function<void(OnboardingModel&)> call) {
        auto made = std::make_unique<ControlButton>(
            role, [this, call = std::move(call)] { act(call); }, shown.title, shown.key);
        describeOnCard(made->button().button(), shown.spokenHint);
        made->set_sensitive(shown.isEnabled);
        made->set_valign(Gtk::Align::CENTER);
        return made;
    };
    back_.reset();
    skip_.reset();
    primary_.reset();
    if (footer_.back) {
        back_ = button(ControlButtonRole::quiet, *footer_.back, [](OnboardingModel& model) { model.goBack(); });
        footerBox_.append(*back_);
    }
    footerBox_.append(footerSpacer_);
    // Back reaches 12 into the footer's side inset.
    footerBox_.set_margin_start(int(OnboardingCardLook::kEdge) - (footer_.back ? 12 : 0));
    if (footer_.skip) {
        skip_ = button(ControlButtonRole::quiet, *footer_.skip, [](OnboardingModel& model) { model.skip(); });
        footerBox_.append(*skip_);
    }
    primary_ = button(ControlButtonRole::primary, footer_.primary, [](OnboardingModel& model) { model.primaryAction(); });
    footerBox_.append(*primary_);
}

void OnboardingCardView::keyboardToFirstControl() {
    keyboardPending_ = false;
    if (!get_mapped()) return;
    // The content's first control (an answer, the switch, a space), else the main button: on a
    // card without controls of its own, Back would come first and say nothing of the card.
    if (content_ && content_->child_focus(Gtk::DirectionType::TAB_FORWARD)) return;
    if (primary_ && primary_->grab_focus()) return;
    surface_->grab_focus();
}

void OnboardingCardView::makeStructureContent(bool wide) {
    // A content laid out anew for another width takes the keyboard back from the one it replaces.
    GtkWidget* focus = get_root() ? gtk_root_get_focus(get_root()->gobj()) : nullptr;
    const bool takesKeyboard =
        keyboardPending_ || (content_ && focus && gtk_widget_is_ancestor(focus, GTK_WIDGET(content_->gobj())));
    isWide_ = wide;
    Gtk::Widget* made = options_.makeStructure ? options_.makeStructure(onboarding_, wide, options_.reduceMotion)
                                               : nullptr;
    // Without a maker (the cards' own tests) the card shows its footer over an empty content, whose
    // main button still leaves the step with the plan as proposed.
    content_.reset(made ? made : new Gtk::Box(Gtk::Orientation::VERTICAL, 0));
    content_->set_margin_start(int(OnboardingCardLook::kEdge));
    content_->set_margin_end(int(OnboardingCardLook::kEdge));
    content_->set_margin_top(int(OnboardingCardLook::kEdge));
    content_->set_margin_bottom(16);
    content_->set_hexpand(true);
    scroller_.set_child(*content_);
    if (takesKeyboard && get_mapped()) {
        keyboardPending_ = true;
        keyboardTurn_.disconnect();
        keyboardTurn_ = Glib::signal_idle().connect([this] {
            keyboardToFirstControl();
            return false;
        });
    }
}

Gtk::SizeRequestMode OnboardingCardView::get_request_mode_vfunc() const { return Gtk::SizeRequestMode::CONSTANT_SIZE; }

void OnboardingCardView::measure_vfunc(Gtk::Orientation, int, int& minimum, int& natural, int& minimumBaseline,
                                       int& naturalBaseline) const {
    // It takes whatever area its host gives it and fits the card inside.
    minimum = natural = 0;
    minimumBaseline = naturalBaseline = -1;
}

void OnboardingCardView::size_allocate_vfunc(int width, int height, int) {
    if (step_ == OnboardingStep::structure) {
        const bool wide = OnboardingCardLook::isWide(step_, width);
        if (!content_ || wide != isWide_) makeStructureContent(wide);
    }
    const int cardWidth = int(OnboardingCardLook::width(step_, width));
    // An area narrower than the card's margins leaves no card to lay out.
    surface_->set_child_visible(cardWidth > 0);
    if (cardWidth <= 0) return;
    int ignored = 0;
    int minimumHeight = 0;
    int naturalHeight = 0;
    surface_->measure(Gtk::Orientation::HORIZONTAL, -1, ignored, ignored, ignored, ignored);
    surface_->measure(Gtk::Orientation::VERTICAL, cardWidth, minimumHeight, naturalHeight, ignored, ignored);
    // The scroller spans the card, so its content wraps at the card's width.
    naturalHeight += propagatedHeightShortfall(scroller_, cardWidth);
    const int tallest = int(OnboardingCardLook::maximumHeight(height));
    const int cardHeight = std::max(std::min(naturalHeight, tallest), 0);
    const int x = (width - cardWidth) / 2;
    // Centred in the area below the 36 of padding at the top.
    const int top = int(OnboardingCardLook::kTopPadding);
    const int y = top + std::max((height - top - cardHeight) / 2, 0);
    surface_->size_allocate(Gtk::Allocation(x, y, cardWidth, cardHeight), -1);
}

// TickSlot

TickSlot::TickSlot(bool isTicked) : Gtk::Box(Gtk::Orientation::HORIZONTAL, 0), isTicked_(isTicked) {
    tick_ = std::make_unique<Tick>();
    tick_->set_hexpand(true);
    tick_->set_halign(Gtk::Align::CENTER);
    tick_->set_valign(Gtk::Align::CENTER);
    append(*tick_);
    set_size_request(20, -1);
    // The tick expands to centre itself in the slot; the slot itself stays 20 wide, or a row with
    // short texts (the All row) would share its spare width with it and push its icon along.
    set_hexpand(false);
    unheardOnCard(*this);
    unheardOnCard(*tick_);
    tick_->set_opacity(isTicked_ ? 1 : 0);
}

TickSlot::~TickSlot() { emptyOnboardingBox(*this); }

void TickSlot::setTicked(bool isTicked) {
    isTicked_ = isTicked;
    tick_->set_opacity(isTicked_ ? 1 : 0);
}

// PlanRow

PlanRow::PlanRow(Fields fields)
    : Glib::ObjectBase("VelmoPlanRow"),
      fields_(std::move(fields)),
      look_(PlanRowLook::of(fields_.isTicked, fields_.showsTick, fields_.isCompact)) {
    tick_ = std::make_unique<TickSlot>(look_.showsTick);
    row_.append(*tick_);
    icon_ = std::make_unique<SymbolView>(Symbol{fields_.icon}, 18, false);
    icon_->set_size_request(20, 20);
    icon_->set_valign(Gtk::Align::CENTER);
    icon_->add_css_class(GtkTokenSheet::foregroundClass(look_.iconColor));
    unheardOnCard(*icon_);
    row_.append(*icon_);

    name_.set_text(fields_.name);
    onboardingText(name_, *look_.nameStyle, look_.nameColor);
    name_.set_single_line_mode(true);
    name_.set_ellipsize(Pango::EllipsizeMode::END);
    summary_.set_text(fields_.summary);
    onboardingText(summary_, TextStyle::metadata, ColorToken::textTertiary);
    summary_.set_single_line_mode(true);
    // One line, shortened first where the row runs out of room: the space column keeps its width.
    ellipsizeByDesign(summary_);
    summary_.set_hexpand(true);
    texts_.set_orientation(fields_.isCompact ? Gtk::Orientation::HORIZONTAL : Gtk::Orientation::VERTICAL);
    // Side by side, the name keeps its width while the summary shrinks.
    if (fields_.isCompact) texts_.set_layout_manager(NameBeforeSummary::create(8));
    texts_.append(name_);
    texts_.append(summary_);
    texts_.set_hexpand(true);
    texts_.set_valign(Gtk::Align::CENTER);
    row_.append(texts_);
    spacer_.set_size_request(4, -1);
    row_.append(spacer_);
    key_ = std::make_unique<KeyHint>(fields_.key.value_or(std::string(PlanRowLook::kKeyPlaceholder)),
                                     KeyHintStyle::quiet);
    key_->set_valign(Gtk::Align::CENTER);
    // A row without a key lays the cap out unseen, so every row keeps its texts as wide.
    if (!fields_.key) key_->set_opacity(0);
    row_.append(*key_);
    row_.set_margin_start(8);
    row_.set_margin_end(8);
    row_.set_size_request(-1, int(look_.minimumHeight));
    setChild(&row_);
    set_hexpand(true);
    reader_ = std::make_unique<ControlStateReader>(*this, [this](const ControlState& state, const auto&) {
        const ControlState::Fill fill = onboardingRowFill(state);
        if (fill == fill_) return;
        fill_ = fill;
        queue_draw();
    });
}

PlanRow::~PlanRow() {
    reader_.reset();
    setChild(nullptr);
    emptyOnboardingBox(texts_);
    emptyOnboardingBox(row_);
}

void PlanRow::snapshot_vfunc(const Glib::RefPtr<Gtk::Snapshot>& snapshot) {
    onboardingGround(*this, snapshot, ControlState::fillColor(fill_), PlanRowLook::kRadius);
    snapshot_child(row_, snapshot);
    if (fields_.isFocused) {
        focusRing(snapshot, get_width(), get_height(),
                  FocusRing{.radius = PlanRowLook::kRadius, .isVisible = true, .isInside = true});
    }
}

// RenameRow

RenameRow::RenameRow(std::shared_ptr<OnboardingModel> onboarding, Icon icon, bool isTicked, bool isCompact)
    : Glib::ObjectBase("VelmoRenameRow"), onboarding_(std::move(onboarding)), isCompact_(isCompact) {
    tick_ = std::make_unique<TickSlot>(isTicked);
    row_.append(*tick_);
    icon_ = std::make_unique<SymbolView>(Symbol{icon}, 18, false);
    icon_->set_size_request(20, 20);
    icon_->set_valign(Gtk::Align::CENTER);
    icon_->add_css_class(GtkTokenSheet::foregroundClass(ColorToken::textPrimary));
    unheardOnCard(*icon_);
    row_.append(*icon_);
    field_.set_placeholder_text("Name");
    field_.set_has_frame(false);
    field_.set_hexpand(true);
    field_.set_valign(Gtk::Align::CENTER);
    field_.set_text(*onboarding_->renameText);
    nameOnCard(field_, "Name of the space");
    field_.add_css_class(GtkTokenSheet::foregroundClass(ColorToken::textPrimary));
    field_.signal_changed().connect([this] {
        if (syncing_) return;
        syncing_ = true;
        onboarding_->renameText.set(field_.get_text());
        syncing_ = false;
    });
    field_.signal_activate().connect([this] {
        const std::shared_ptr<OnboardingModel> held = onboarding_;
        withoutAnimation([&] { held->commitRename(); });
    });
    auto keys = Gtk::EventControllerKey::create();
    keys->signal_key_pressed().connect(
        [this](guint keyval, guint, Gdk::ModifierType) {
            if (keyval != GDK_KEY_Escape) return false;
            const std::shared_ptr<OnboardingModel> held = onboarding_;
            withoutAnimation([&] { held->cancelRename(); });
            return true;
        },
        false);
    field_.add_controller(keys);
    row_.append(field_);
    key_ = std::make_unique<KeyHint>(std::string(OnboardingCardLook::kReturnKey), KeyHintStyle::chip);
    key_->set_valign(Gtk::Align::CENTER);
    row_.append(*key_);
    row_.set_margin_start(8);
    row_.set_margin_end(8);
    row_.set_parent(*this);
    textWatch_ = onboarding_->renameText.subscribe([this] {
        if (syncing_ || std::string(field_.get_text()) == *onboarding_->renameText) return;
        syncing_ = true;
        field_.set_text(*onboarding_->renameText);
        syncing_ = false;
    });
}

RenameRow::~RenameRow() {
    textWatch_ = {};
    emptyOnboardingBox(row_);
    row_.unparent();
}

void RenameRow::on_map() {
    Gtk::Widget::on_map();
    // Typing goes straight into the name.
    field_.grab_focus();
}

Gtk::SizeRequestMode RenameRow::get_request_mode_vfunc() const { return Gtk::SizeRequestMode::HEIGHT_FOR_WIDTH; }

void RenameRow::measure_vfunc(Gtk::Orientation orientation, int forSize, int& minimum, int& natural,
                              int& minimumBaseline, int& naturalBaseline) const {
    row_.measure(orientation, forSize, minimum, natural, minimumBaseline, naturalBaseline);
    if (orientation == Gtk::Orientation::VERTICAL) {
        const int least = int(isCompact_ ? PlanRowLook::kCompactHeight : PlanRowLook::kHeight);
        minimum = std::max(minimum, least);
        natural = std::max(natural, least);
    }
    minimumBaseline = naturalBaseline = -1;
}

void RenameRow::size_allocate_vfunc(int width, int height, int baseline) {
    row_.size_allocate(Gtk::Allocation(0, 0, width, height), baseline);
}

void RenameRow::snapshot_vfunc(const Glib::RefPtr<Gtk::Snapshot>& snapshot) {
    onboardingGround(*this, snapshot, ColorToken::surfaceField, PlanRowLook::kRadius);
    snapshot_child(row_, snapshot);
    // The row in rename is always marked.
    focusRing(snapshot, get_width(), get_height(),
              FocusRing{.radius = PlanRowLook::kRadius, .isVisible = true, .isInside = true});
}

}  // namespace velmo
