#pragma once
// The composer's dictation strip: in a few words where dictation stands, and the next useful
// actions (the level meter and the language chips while listening, Install, Open Settings, Try
// again, Polish, Keep as spoken). It draws what `dictationLineItems` gives and changes nothing
// but through the composer and dictation models. Main thread only.
#include <gtkmm/box.h>
#include <gtkmm/label.h>

#include <memory>
#include <optional>
#include <vector>

#include "ui/composer/composer_bar_look.hpp"
#include "ui/observation/observer_list.hpp"
#include "ui/writinghelp/dictation_line_items.hpp"

namespace velmo {

class ComposerModel;
class DictationModel;
class FrameAnimator;
class StyledButton;

// A capsule 48 wide and 2 high, scaled from its leading edge by the level (a silent meter keeps a
// dot of 0.04), moving on the row spring, or at once under reduced motion. Unheard.
class DictationMeter : public Gtk::Widget {
public:
    static constexpr int kWidth = 48;
    static constexpr int kHeight = 2;
    static constexpr double kLeast = 0.04;

    explicit DictationMeter(bool reduceMotion);
    ~DictationMeter() override;
    DictationMeter(const DictationMeter&) = delete;
    DictationMeter& operator=(const DictationMeter&) = delete;

    void setLevel(float level);
    // The horizontal scale drawn now, and the capsule's width at it.
    [[nodiscard]] double scale() const noexcept { return shown_; }
    [[nodiscard]] double drawnWidth() const noexcept { return kWidth * shown_; }
    [[nodiscard]] bool isAnimating() const;

protected:
    void measure_vfunc(Gtk::Orientation orientation, int forSize, int& minimum, int& natural, int& minimumBaseline,
                       int& naturalBaseline) const override;
    void snapshot_vfunc(const Glib::RefPtr<Gtk::Snapshot>& snapshot) override;

private:
    bool reduceMotion_;
    double shown_ = kLeast;
    std::unique_ptr<FrameAnimator> animator_;
};

class DictationLine : public Gtk::Box {
public:
    // `reduceMotion`: the desktop's setting; the process-wide switch is read as well.
    DictationLine(std::shared_ptr<ComposerModel> model, bool reduceMotion,
                  ComposerBarLook::StrokeOf strokes = ComposerBarLook::defaultStrokes());
    ~DictationLine() override;
    DictationLine(const DictationLine&) = delete;
    DictationLine& operator=(const DictationLine&) = delete;

    [[nodiscard]] const std::vector<DictationLineItem>& items() const noexcept { return items_; }
    // The shown parts, none while not shown.
    [[nodiscard]] Gtk::Label* status() noexcept { return status_; }
    [[nodiscard]] DictationMeter* meter() noexcept { return meter_; }
    [[nodiscard]] StyledButton* button(DictationLineItem::Action action) noexcept;
    // German, then English, each that this computer can recognise.
    [[nodiscard]] const std::vector<StyledButton*>& languageChips() const noexcept { return chips_; }
    [[nodiscard]] Gtk::Box* languageChooser() noexcept { return chooser_; }
    [[nodiscard]] Gtk::Box* polishHint() noexcept { return polishHint_; }

private:
    void follow();
    void refresh();
    void rebuild();
    // `now`: at the end, when no click can be under way.
    void clear(bool now);
    void act(DictationLineItem::Action action);
    // Appends a part to `into`, kept until the next rebuild.
    template <class W>
    W& adopt(Gtk::Box& into, std::unique_ptr<W> widget);
    StyledButton& makeButton(Gtk::Box& into, const DictationLineItem& item);
    void makeChooser(const std::vector<DictationLanguage>& languages);
    void makePolishHint();

    std::shared_ptr<ComposerModel> model_;
    bool reduceMotion_;
    ComposerBarLook::StrokeOf strokes_;
    std::shared_ptr<DictationModel> dictation_;
    std::vector<DictationLineItem> items_;
    std::optional<DictationLanguage> chipsLanguage_;
    // Labels handed to buttons outlive them; the parts go in reverse order of adoption.
    std::vector<std::unique_ptr<Gtk::Widget>> labels_;
    std::vector<std::unique_ptr<Gtk::Widget>> parts_;
    std::vector<std::pair<DictationLineItem::Action, StyledButton*>> buttons_;
    std::vector<StyledButton*> chips_;
    Gtk::Label* status_ = nullptr;
    DictationMeter* meter_ = nullptr;
    Gtk::Box* chooser_ = nullptr;
    Gtk::Box* polishHint_ = nullptr;
    Gtk::Box spacer_;
    std::vector<Subscription> composerSubscriptions_;
    std::vector<Subscription> dictationSubscriptions_;
};

}  // namespace velmo
