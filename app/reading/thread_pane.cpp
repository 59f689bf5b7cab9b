#include "app/reading/thread_pane.hpp"

#include "app/reading/after_frame_scheduler.hpp"
#include "app/reading/open_thread.hpp"
#include "app/reading/pane_rendering.hpp"
#include "app/reading/thread_empty_state.hpp"
#include "ui/design/gtk_token_sheet.hpp"
#include "ui/inbox/inbox_model.hpp"
#include "ui/reading/thread_open_timer.hpp"
#include "ui/reading/thread_pane_model.hpp"
#include "ui/todos/todo_list_model.hpp"

namespace velmo {
namespace {

// No composer window has landed to write a new mail in: the empty pane keeps its "C New mail" key
// to itself until one does.
constexpr bool kThreadPaneOffersNewMail = false;

// The pane model the debug harness reaches; main thread only, never released.
std::weak_ptr<ThreadPaneModel>& shownPane() {
    static auto* pane = new std::weak_ptr<ThreadPaneModel>();
    return *pane;
}

void fill(Gtk::Widget& widget) {
    widget.set_hexpand(true);
    widget.set_vexpand(true);
}

}  // namespace

std::shared_ptr<ThreadPaneModel> ThreadPane::currentPane() { return shownPane().lock(); }

ThreadPane::ThreadPane(std::shared_ptr<InboxModel> model, std::optional<std::string> greeting,
                       ThreadCardMaker makeCard, std::shared_ptr<PaneRendering> rendering,
                       std::shared_ptr<ComposerModel> composer)
    : Gtk::Box(Gtk::Orientation::VERTICAL, 0),
      model_(std::move(model)),
      greeting_(std::move(greeting)),
      makeCard_(std::move(makeCard)),
      rendering_(std::move(rendering)),
      composer_(std::move(composer)),
      todos_(Gtk::Orientation::VERTICAL, 0) {
    fill(*this);
    fill(todos_);
    add_css_class(GtkTokenSheet::backgroundClass(ColorToken::surfaceBase));
    const auto refreshed = [this] { refresh(); };
    subscriptions_.push_back(model_->openThread.subscribe(refreshed));
    // A to-do place shown or left moves the list's place, which no inbox value follows.
    const auto followList = [this] {
        const auto& list = model_->todos.get();
        listPlace_ = list ? list->place.subscribe([this] { refresh(); }) : Subscription{};
        refresh();
    };
    subscriptions_.push_back(model_->todos.subscribe(followList));
    if (const auto& list = model_->todos.get()) listPlace_ = list->place.subscribe(refreshed);
    subscriptions_.push_back(model_->threadPane->thread.subscribe(refreshed));
    // A to-do place is chosen with the place.
    subscriptions_.push_back(model_->onPlaceChange.subscribe([this](const auto&, const auto&) { refresh(); }));
    signal_map().connect([this] { start(); });
    refresh();
}

ThreadPane::~ThreadPane() {
    listPlace_ = {};
    subscriptions_.clear();
    thread_.reset();
    empty_.reset();
}

void ThreadPane::setGreeting(std::optional<std::string> greeting) {
    if (greeting == greeting_) return;
    greeting_ = std::move(greeting);
    if (content_ != Content::empty) return;
    if (empty_) remove(*empty_);
    empty_.reset();
    refresh();
}

ThreadPane::Content ThreadPane::chosen() const {
    // The pane shows what its own model holds, which follows the inbox one frame later.
    if (model_->showsTodos() && !model_->openThread.get() && model_->todos.get()) return Content::todos;
    if (!model_->threadPane->thread.get()) return Content::empty;
    return Content::thread;
}

void ThreadPane::refresh() {
    const Content next = chosen();
    const bool built = (next == Content::todos && todos_.get_parent() != nullptr) ||
                       (next == Content::empty && empty_) || (next == Content::thread && thread_);
    if (next == content_ && built) return;
    content_ = next;
    if (todos_.get_parent() != nullptr) remove(todos_);
    if (empty_) remove(*empty_);
    if (thread_) remove(*thread_);
    // The open thread's own state (tracker, hovered link) lives only while threads show.
    if (next != Content::thread) thread_.reset();
    if (next != Content::empty) empty_.reset();
    switch (next) {
        case Content::todos: append(todos_); break;
        case Content::empty:
            if (!empty_) empty_ = std::make_unique<ThreadEmptyState>(greeting_, kThreadPaneOffersNewMail);
            fill(*empty_);
            append(*empty_);
            break;
        case Content::thread:
            if (!thread_) thread_ = std::make_unique<OpenThread>(model_, model_->threadPane, makeCard_,
                                                          rendering_ ? rendering_->rendering : nullptr, composer_);
            append(*thread_);
            break;
    }
}

void ThreadPane::start() {
    const auto& pane = model_->threadPane;
    shownPane() = pane;
    AfterFrameScheduler::shared().follow(*this);
    model_->afterFrame = scheduleAfterFrame;
    pane->onOpen = [](const ThreadSummary& thread) { ThreadOpenTimer::shared().begin(thread); };
    pane->onShown = [](const ThreadSummary& thread, int messages, int documents) {
        ThreadOpenTimer::shared().shown(thread, messages, documents);
    };
    if (rendering_) rendering_->start(*pane);
}

}  // namespace velmo
