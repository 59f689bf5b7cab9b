#include "app/composer/outgoing_pill.hpp"

#include <glibmm/main.h>

#include <utility>

#include "app/composer/discarded_line.hpp"
#include "app/composer/outgoing_line_view.hpp"
#include "app/trays/undo_pill.hpp"
#include "ui/composer/composer_model.hpp"
#include "ui/inbox/inbox_model.hpp"

namespace velmo {
namespace {

constexpr double kPillLeading = 12;
constexpr unsigned kTickMilliseconds = 1000;

}  // namespace

// One pill: its capsule and what it shows, which goes first.
struct OutgoingPill::Pill {
    std::unique_ptr<PillFrame> frame = std::make_unique<PillFrame>(kPillLeading);
    std::unique_ptr<Gtk::Widget> content;

    explicit Pill(std::unique_ptr<Gtk::Widget> shown) : content(std::move(shown)) { frame->row().append(*content); }
};

OutgoingPill::OutgoingPill(std::shared_ptr<InboxModel> inbox, std::shared_ptr<ComposerModel> composer, Clock now)
    : Gtk::Box(Gtk::Orientation::VERTICAL, 8), inbox_(inbox), composer_(std::move(composer)), now_(std::move(now)) {
    set_halign(Gtk::Align::CENTER);
    set_margin_start(8);
    set_margin_end(8);
    const auto follow = [this] { refresh(); };
    subscriptions_.push_back(composer_->outbox.outgoing.subscribe(follow));
    subscriptions_.push_back(composer_->discarded.subscribe(follow));
    if (inbox) subscriptions_.push_back(inbox->openThread.subscribe(follow));
    refresh();
}

OutgoingPill::~OutgoingPill() {
    tick_.disconnect();
    retire(outgoing_);
    retire(discarded_);
    retired_.clear();
}

OutgoingLineView* OutgoingPill::outgoingLine() const noexcept {
    return outgoing_ ? static_cast<OutgoingLineView*>(outgoing_->content.get()) : nullptr;
}

DiscardedLine* OutgoingPill::discardedLine() const noexcept {
    return discarded_ ? static_cast<DiscardedLine*>(discarded_->content.get()) : nullptr;
}

std::optional<ThreadID> OutgoingPill::openThread() const {
    const auto inbox = inbox_.lock();
    if (!inbox || !inbox->openThread.get()) return std::nullopt;
    return inbox->openThread.get()->id;
}

void OutgoingPill::refresh() {
    // An idle window does no work each second.
    const bool sends = !composer_->outbox.outgoing.get().empty();
    if (sends && !tick_.connected()) {
        tick_ = Glib::signal_timeout().connect(
            [this] {
                tick();
                return true;
            },
            kTickMilliseconds);
    } else if (!sends) {
        tick_.disconnect();
    }
    tick();
    const auto& draft = composer_->discarded.get();
    // The reading pane's reply area shows a discarded reply of its own thread.
    const bool shownInThread = draft && draft->kind == DraftKind::reply && draft->thread && draft->thread == openThread();
    showDiscarded(draft && !shownInThread);
    set_visible(outgoing_ || discarded_);
}

void OutgoingPill::tick() {
    std::optional<ComposerOutgoingLine> line;
    if (!composer_->outbox.outgoing.get().empty()) line = composer_->outbox.outgoingLineOutside(openThread(), now_());
    showOutgoing(line);
}

void OutgoingPill::showOutgoing(const std::optional<ComposerOutgoingLine>& line) {
    if (line == shownLine_) return;
    shownLine_ = line;
    retire(outgoing_);
    if (line) {
        outgoing_ = std::make_unique<Pill>(std::make_unique<OutgoingLineView>(composer_, *line, true, now_));
        prepend(*outgoing_->frame);
    }
    set_visible(outgoing_ || discarded_);
}

void OutgoingPill::showDiscarded(bool shows) {
    if (shows == static_cast<bool>(discarded_)) return;
    retire(discarded_);
    if (shows) {
        discarded_ = std::make_unique<Pill>(std::make_unique<DiscardedLine>(composer_, false));
        append(*discarded_->frame);
    }
    set_visible(outgoing_ || discarded_);
}

// A pill's own button may be what is running: it goes once the main loop is idle.
void OutgoingPill::retire(std::unique_ptr<Pill>& pill) {
    if (!pill) return;
    remove(*pill->frame);
    retired_.release(std::move(pill));
}

}  // namespace velmo
