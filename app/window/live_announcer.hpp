#pragma once
#include <string>

#include "ui/window/announcer.hpp"

typedef struct _GtkWidget GtkWidget;

namespace Gtk {
class Widget;
}

namespace velmo {

// Announcements to the desktop's assistive technologies. This toolkit announces by itself from
// version 4.14 on; before that, the text goes into an off-screen label with the status role,
// whose changes screen readers read out as a live region. The window places that label.
// Main thread only.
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
    void detach();

private:
    Gtk::Widget* host_;
    GtkWidget* label_ = nullptr;
    std::string last_;
};

}  // namespace velmo
