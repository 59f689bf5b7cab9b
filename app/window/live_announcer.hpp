#pragma once
#include <string>
#include <vector>

#include "ui/window/announcer.hpp"

typedef struct _GtkWidget GtkWidget;
typedef struct _GdkFrameClock GdkFrameClock;
typedef struct _GObject GObject;
typedef struct _GParamSpec GParamSpec;

namespace Gtk {
class Widget;
}

namespace velmo {

// Announcements to the desktop's assistive technologies. This toolkit announces by itself from
// version 4.14 on. Before that its bridge sends a screen reader that only listens two things an
// announcement can ride on: a change of the status label's name, which the bridge sends once the
// label is known to the bus (made so here, without waiting for a client to walk the tree), and a
// change of the description of the widget holding the keyboard, which a screen reader speaks as
// it happens. The text goes to both; the focused widget gets its own description back once the
// keyboard leaves it, and while no widget holds the keyboard (a closing card's field gone) the
// texts wait for the one that takes it next. The window places the label. Main thread only.
class LiveAnnouncer final : public Announcer {
public:
    // `host` is the widget announcements are made from (and the label's parent); it must outlive
    // the announcer or take the label out first through `detach()`.
    explicit LiveAnnouncer(Gtk::Widget& host);
    ~LiveAnnouncer() override;
    LiveAnnouncer(const LiveAnnouncer&) = delete;
    LiveAnnouncer& operator=(const LiveAnnouncer&) = delete;

    void announce(const std::string& text) override;
    // The status label, none where the toolkit announces by itself.
    [[nodiscard]] GtkWidget* statusLabel() const noexcept { return label_; }
    // The text last announced.
    [[nodiscard]] const std::string& lastText() const noexcept { return last_; }
    // The widget whose description carries the last announcement, none once it has its own back.
    [[nodiscard]] GtkWidget* carrier() const noexcept { return carrier_; }
    void detach();

    // The status label's name while nothing has been announced.
    static constexpr const char* kEmptyName = "Announcements";

private:
    void speakOnFocus();
    void giveBackDescription();
    void watchFocus();
    static void onFocusMoved(GObject* root, GParamSpec* spec, LiveAnnouncer* self);
    static void onAfterPaint(GdkFrameClock* clock, LiveAnnouncer* self);

    Gtk::Widget* host_;
    GtkWidget* label_ = nullptr;
    std::string last_;
    // The texts waiting for the frame in which the window settles where the keyboard lands, or for
    // a widget to take the keyboard.
    std::vector<std::string> pending_;
    GdkFrameClock* waitingClock_ = nullptr;
    gulong paintHandler_ = 0;
    // The focused widget lent the announcement as its description, and what it had before.
    GtkWidget* carrier_ = nullptr;
    bool carrierHadDescription_ = false;
    std::string carrierDescription_;
    GObject* watchedRoot_ = nullptr;
    gulong focusHandler_ = 0;
};

}  // namespace velmo
