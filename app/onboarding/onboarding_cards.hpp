#pragma once
// The first run's cards: the raised panel in the middle of the window with the step's content, a
// footer of Back, Skip and the main button, and the thin progress line along its top edge; and the
// small views of the card family (heading, answer rows, tick, rows of the structure card). They
// read the onboarding model and call it, keeping nothing of their own but the progress line's
// drawn fraction. They take no key: the first run's key routing hands keys to the model, and the
// cards only show the caps of what those keys do. Main thread only.
#include <gtkmm/box.h>
#include <gtkmm/entry.h>
#include <gtkmm/label.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/switch.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/gtk/single_child_widget.hpp"
#include "ui/design/control_state.hpp"
#include "ui/design/icon.hpp"
#include "ui/observation/observer_list.hpp"
#include "ui/onboarding/onboarding_card_look.hpp"
#include "ui/onboarding/onboarding_step.hpp"

namespace velmo {

class ControlButton;
class ControlStateReader;
class FocusStop;
class FrameAnimator;
class KeyHint;
class MarkView;
class OnboardingModel;
class StyledButton;
class SymbolView;

// The tick mark of the onboarding rows: a stroked tick 11.2 square in a 16 square, "Done" to
// assistive technologies. It shows and hides at once.
class Tick : public Gtk::Widget {
public:
    Tick();
    ~Tick() override;

protected:
    Gtk::SizeRequestMode get_request_mode_vfunc() const override;
    void measure_vfunc(Gtk::Orientation orientation, int forSize, int& minimum, int& natural, int& minimumBaseline,
                       int& naturalBaseline) const override;
    void snapshot_vfunc(const Glib::RefPtr<Gtk::Snapshot>& snapshot) override;
};

// The card's step among the numbered cards: a 2-high separator line with the accent part over
// it. To assistive technologies a progress bar named "Progress" whose description says the step
// ("Step 3 of 13"), since this toolkit gives a progress bar no value text.
class ProgressLine : public Gtk::Widget {
public:
    // `shownBefore`, when set, is the fraction the line showed on the card before; it moves from
    // there to this card's.
    ProgressLine(CardProgress progress, bool reduceMotion, std::optional<double> shownBefore = std::nullopt);
    ~ProgressLine() override;

    void setProgress(CardProgress progress);
    [[nodiscard]] const CardProgress& progress() const noexcept { return progress_; }
    [[nodiscard]] double shown() const noexcept { return shown_; }
    [[nodiscard]] bool isMoving() const noexcept;

protected:
    Gtk::SizeRequestMode get_request_mode_vfunc() const override;
    void measure_vfunc(Gtk::Orientation orientation, int forSize, int& minimum, int& natural, int& minimumBaseline,
                       int& naturalBaseline) const override;
    void snapshot_vfunc(const Glib::RefPtr<Gtk::Snapshot>& snapshot) override;
    void on_map() override;

private:
    void describeProgress();

    CardProgress progress_;
    bool reduceMotion_;
    double shown_;
    std::unique_ptr<FrameAnimator> animator_;
};

// A card's title (display style, a heading to assistive technologies) and its detail line.
class CardHeading : public Gtk::Box {
public:
    CardHeading(const std::string& title, const std::optional<std::string>& detail);
    ~CardHeading() override;

    [[nodiscard]] Gtk::Label& title() noexcept { return *title_; }
    [[nodiscard]] Gtk::Label* detail() noexcept { return detail_.get(); }

private:
    Gtk::Label* title_ = nullptr;  // managed: the box owns it
    std::unique_ptr<Gtk::Label> detail_;
};

// The button look of the onboarding rows: `content` on the kit's control surface, which hands it
// the hover and press state, inside one keyboard stop whose ring is drawn inside with `radius`.
// A click, Space or Return run `action`. The accessible element is `button()`.
class RowFocusStyle : public Gtk::Box {
public:
    RowFocusStyle(double radius, Gtk::Widget& content, std::function<void()> action);
    ~RowFocusStyle() override;

    [[nodiscard]] Gtk::Widget& button() noexcept;
    // The control a screen reader meets and the keyboard stops on: named, described and set as a
    // button would be.
    [[nodiscard]] Gtk::Widget& control() noexcept;
    [[nodiscard]] FocusStop& stop() noexcept { return *stop_; }

private:
    std::unique_ptr<StyledButton> button_;
    std::unique_ptr<FocusStop> stop_;
};

// One answer of a question card: its title, the tick while chosen and its number's key cap, on a
// ground that is strong while chosen or pressed and quiet while hovered.
class AnswerRow : public SingleChildWidget {
public:
    AnswerRow(int number, const std::string& title, bool isSelected);
    ~AnswerRow() override;

    void setSelected(bool isSelected);
    [[nodiscard]] bool isSelected() const noexcept { return isSelected_; }
    [[nodiscard]] ControlState::Fill fill() const noexcept { return fill_; }
    [[nodiscard]] Gtk::Label& title() noexcept { return title_; }
    [[nodiscard]] Tick& tick() noexcept { return *tick_; }

protected:
    void snapshot_vfunc(const Glib::RefPtr<Gtk::Snapshot>& snapshot) override;

private:
    void refresh();

    bool isSelected_;
    bool isHovered_ = false;
    bool isPressed_ = false;
    bool isEnabled_ = true;
    ControlState::Fill fill_ = ControlState::Fill::none;
    Gtk::Box row_{Gtk::Orientation::HORIZONTAL, 12};
    Gtk::Label title_;
    Gtk::Box spacer_;
    std::unique_ptr<Tick> tick_;
    std::unique_ptr<KeyHint> key_;
    std::unique_ptr<ControlStateReader> reader_;
};

class WelcomeContent : public Gtk::Box {
public:
    WelcomeContent();
    ~WelcomeContent() override;

private:
    std::unique_ptr<MarkView> mark_;
    std::unique_ptr<CardHeading> heading_;
};

// The account card: its heading and the line that follows the sign-in's phase, which keeps at
// least 48 of height so the card does not jump as the line changes.
class AccountContent : public Gtk::Box {
public:
    AccountContent(std::shared_ptr<OnboardingModel> onboarding, bool signInIsOff);
    ~AccountContent() override;

    [[nodiscard]] const AccountLineLook& line() const noexcept { return line_; }
    [[nodiscard]] Gtk::Label& lineTitle() noexcept { return lineTitle_; }
    [[nodiscard]] Gtk::Label& lineDetail() noexcept { return lineDetail_; }

private:
    void refresh();

    std::shared_ptr<OnboardingModel> onboarding_;
    bool signInIsOff_;
    AccountLineLook line_;
    std::unique_ptr<CardHeading> heading_;
    Gtk::Box lineBox_{Gtk::Orientation::HORIZONTAL, 8};
    std::unique_ptr<Tick> tick_;
    Gtk::Box texts_{Gtk::Orientation::VERTICAL, 4};
    Gtk::Label lineTitle_;
    Gtk::Label lineDetail_;
    Subscription phaseWatch_;
};

// A question card: its heading and one row per answer, numbered from 1; a row's click chooses it.
class QuestionContent : public Gtk::Box {
public:
    QuestionContent(std::shared_ptr<OnboardingModel> onboarding, OnboardingQuestion question);
    ~QuestionContent() override;

    [[nodiscard]] std::size_t rowCount() const noexcept { return rows_.size(); }
    [[nodiscard]] AnswerRow& row(std::size_t index) noexcept { return *rows_[index].row; }
    [[nodiscard]] RowFocusStyle& rowButton(std::size_t index) noexcept { return *rows_[index].button; }

private:
    struct Row {
        std::unique_ptr<AnswerRow> row;
        std::unique_ptr<RowFocusStyle> button;
    };
    void refresh();

    std::shared_ptr<OnboardingModel> onboarding_;
    OnboardingQuestion question_;
    std::unique_ptr<CardHeading> heading_;
    Gtk::Box list_{Gtk::Orientation::VERTICAL, 4};
    std::vector<Row> rows_;
    Subscription stateWatch_;
};

// A choice card: its heading, the switch with its title and detail, and "More about this", which
// opens the choice's longer text.
class ChoiceContent : public Gtk::Box {
public:
    ChoiceContent(std::shared_ptr<OnboardingModel> onboarding, OnboardingChoice choice);
    ~ChoiceContent() override;

    [[nodiscard]] Gtk::Switch& toggle() noexcept { return switch_; }
    [[nodiscard]] StyledButton& moreButton() noexcept { return *more_; }
    [[nodiscard]] Gtk::Label& moreText() noexcept { return moreText_; }

private:
    void refresh();

    std::shared_ptr<OnboardingModel> onboarding_;
    OnboardingChoice choice_;
    std::unique_ptr<CardHeading> heading_;
    Gtk::Box toggleRow_{Gtk::Orientation::HORIZONTAL, 24};
    Gtk::Box toggleTexts_{Gtk::Orientation::VERTICAL, 4};
    Gtk::Label toggleTitle_;
    Gtk::Label toggleDetail_;
    Gtk::Box toggleEnd_{Gtk::Orientation::HORIZONTAL, 8};
    std::unique_ptr<KeyHint> spaceKey_;
    Gtk::Switch switch_;
    Gtk::Box moreBox_{Gtk::Orientation::VERTICAL, 8};
    Gtk::Label moreTitle_;
    std::unique_ptr<StyledButton> more_;
    Gtk::Label moreText_;
    bool refreshing_ = false;
    std::vector<Subscription> watches_;
};

// One card of the first run for one step, placed in the area it is given (the window's content):
// min(width − 48, the step's limit) wide, as tall as its content up to the height less 68, centred
// with 36 above; its content scrolls above the footer when longer.
class OnboardingCardView : public Gtk::Widget {
public:
    // The structure card's content (`StructureContent`, structure_content.hpp), given the model
    // and whether it lays out wide; none leaves the structure card with an empty content.
    using StructureMaker = std::function<Gtk::Widget*(const std::shared_ptr<OnboardingModel>&, bool isWide,
                                                      bool reduceMotion)>;
    struct Options {
        bool reduceMotion = false;
        bool signInIsOff = false;  // the launch keeps off the user's data (the account card's notice)
        StructureMaker makeStructure{};
        std::optional<double> progressBefore{};  // the fraction the previous card's line showed
    };

    OnboardingCardView(std::shared_ptr<OnboardingModel> onboarding, OnboardingStep step, Options options);
    ~OnboardingCardView() override;
    OnboardingCardView(const OnboardingCardView&) = delete;
    OnboardingCardView& operator=(const OnboardingCardView&) = delete;

    [[nodiscard]] const OnboardingStep& step() const noexcept { return step_; }
    [[nodiscard]] Gtk::Widget& card() noexcept;
    [[nodiscard]] Gtk::Widget* content() noexcept { return content_.get(); }
    [[nodiscard]] Gtk::ScrolledWindow& scroller() noexcept { return scroller_; }
    [[nodiscard]] ProgressLine* progressLine() noexcept { return progress_.get(); }
    [[nodiscard]] const OnboardingFooterLook& footer() const noexcept { return footer_; }
    // None while the footer does not offer them.
    [[nodiscard]] ControlButton* backButton() noexcept { return back_.get(); }
    [[nodiscard]] ControlButton* skipButton() noexcept { return skip_.get(); }
    [[nodiscard]] ControlButton& primaryButton() noexcept { return *primary_; }
    // Whether the structure content was laid out wide when it was made.
    [[nodiscard]] bool isWide() const noexcept { return isWide_; }

protected:
    Gtk::SizeRequestMode get_request_mode_vfunc() const override;
    void measure_vfunc(Gtk::Orientation orientation, int forSize, int& minimum, int& natural, int& minimumBaseline,
                       int& naturalBaseline) const override;
    void size_allocate_vfunc(int width, int height, int baseline) override;

private:
    class Surface;

    void refreshFooter();
    void keyboardToFirstControl();
    void makeStructureContent(bool wide);
    void act(const std::function<void(OnboardingModel&)>& call, bool animated = false);

    std::shared_ptr<OnboardingModel> onboarding_;
    OnboardingStep step_;
    Options options_;
    bool isWide_ = false;
    OnboardingFooterLook footer_;
    bool hasFooter_ = false;
    std::unique_ptr<Surface> surface_;
    Gtk::Box column_{Gtk::Orientation::VERTICAL, 0};
    Gtk::ScrolledWindow scroller_;
    std::unique_ptr<Gtk::Widget> content_;
    Gtk::Box footerBox_{Gtk::Orientation::HORIZONTAL, 8};
    std::unique_ptr<ControlButton> back_;
    Gtk::Box footerSpacer_;
    std::unique_ptr<ControlButton> skip_;
    std::unique_ptr<ControlButton> primary_;
    std::unique_ptr<ProgressLine> progress_;
    std::vector<Subscription> watches_;
    bool keyboardPending_ = false;  // shown, its first control not yet given the keyboard
    sigc::connection keyboardTurn_;
};

// The tick column of the structure card's rows: the tick, opaque while ticked, in 20 of width;
// silent to assistive technologies (the row says whether it is ticked).
class TickSlot : public Gtk::Box {
public:
    explicit TickSlot(bool isTicked);
    ~TickSlot() override;

    void setTicked(bool isTicked);
    [[nodiscard]] bool isTicked() const noexcept { return isTicked_; }

private:
    bool isTicked_;
    std::unique_ptr<Tick> tick_;
};

// A structure card row at rest (the All row too): tick, icon, name and summary, and the key cap
// of a ticked row, on a ground that is quiet while hovered and strong while pressed. The card puts
// it in a button and decides what it shows.
class PlanRow : public SingleChildWidget {
public:
    struct Fields {
        Icon icon = Icon::label;
        std::string name;
        std::string summary;
        std::optional<std::string> key{};
        bool isTicked = false;
        bool showsTick = true;
        bool isFocused = false;
        bool isCompact = false;
    };

    explicit PlanRow(Fields fields);
    ~PlanRow() override;

    [[nodiscard]] const Fields& fields() const noexcept { return fields_; }
    [[nodiscard]] const PlanRowLook& look() const noexcept { return look_; }
    [[nodiscard]] Gtk::Label& name() noexcept { return name_; }
    [[nodiscard]] Gtk::Label& summary() noexcept { return summary_; }
    [[nodiscard]] KeyHint& key() noexcept { return *key_; }
    [[nodiscard]] TickSlot& tickSlot() noexcept { return *tick_; }
    [[nodiscard]] ControlState::Fill fill() const noexcept { return fill_; }

protected:
    void snapshot_vfunc(const Glib::RefPtr<Gtk::Snapshot>& snapshot) override;

private:
    Fields fields_;
    PlanRowLook look_;
    ControlState::Fill fill_ = ControlState::Fill::none;
    Gtk::Box row_{Gtk::Orientation::HORIZONTAL, 8};
    std::unique_ptr<TickSlot> tick_;
    std::unique_ptr<SymbolView> icon_;
    Gtk::Box texts_;
    Gtk::Label name_;
    Gtk::Label summary_;
    Gtk::Box spacer_;
    std::unique_ptr<KeyHint> key_;
    std::unique_ptr<ControlStateReader> reader_;
};

// A structure card row while its space is renamed: the field "Name of the space" edits the model's
// rename text and takes the keyboard focus when shown; Enter commits, Escape cancels.
class RenameRow : public Gtk::Widget {
public:
    RenameRow(std::shared_ptr<OnboardingModel> onboarding, Icon icon, bool isTicked, bool isCompact);
    ~RenameRow() override;

    [[nodiscard]] Gtk::Entry& field() noexcept { return field_; }

protected:
    Gtk::SizeRequestMode get_request_mode_vfunc() const override;
    void measure_vfunc(Gtk::Orientation orientation, int forSize, int& minimum, int& natural, int& minimumBaseline,
                       int& naturalBaseline) const override;
    void size_allocate_vfunc(int width, int height, int baseline) override;
    void snapshot_vfunc(const Glib::RefPtr<Gtk::Snapshot>& snapshot) override;
    void on_map() override;

private:
    std::shared_ptr<OnboardingModel> onboarding_;
    bool isCompact_;
    Gtk::Box row_{Gtk::Orientation::HORIZONTAL, 8};
    std::unique_ptr<TickSlot> tick_;
    std::unique_ptr<SymbolView> icon_;
    Gtk::Entry field_;
    std::unique_ptr<KeyHint> key_;
    bool syncing_ = false;
    Subscription textWatch_;
};

}  // namespace velmo
