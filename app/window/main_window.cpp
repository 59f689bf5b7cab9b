#include "app/window/main_window.hpp"

#include <giomm/simpleaction.h>
#include <gtk/gtk.h>
#include <gtkmm/application.h>
#include <gtkmm/box.h>
#include <gtkmm/overlay.h>
#include <gtkmm/window.h>

#include <algorithm>

#include "app/composer/composer_card.hpp"
#include "app/composer/composer_host.hpp"
#include "app/composer/composer_trays.hpp"
#include "app/composer/new_mail_drop_target.hpp"
#include "app/composer/outgoing_pill.hpp"
#include "app/threadlist/list_scroll_benchmark.hpp"
#include "app/design/desktop_motion.hpp"
#include "app/design/hover_hint.hpp"
#include "app/gtk/focus_handoff.hpp"
#include "app/gtk/frame_animator.hpp"
#include "app/gtk/layout_intent.hpp"
#include "app/notifications/notification_prompt_card.hpp"
#include "app/notifications/system_notification_presenter.hpp"
#include "app/palette/account_quick_switch_host.hpp"
#include "app/palette/command_palette_host.hpp"
#include "app/reading/after_frame_scheduler.hpp"
#include "app/reading/copyable_address.hpp"
#include "app/reading/message_cards.hpp"
#include "app/reading/attachment_chips.hpp"
#include "app/reading/pane_rendering.hpp"
#include "app/renderer/renderer_environment.hpp"
#include "app/search/recent_searches_view.hpp"
#include "app/search/search_chip.hpp"
#include "app/search/search_completions.hpp"
#include "app/search/search_empty_state.hpp"
#include "app/search/search_field.hpp"
#include "app/search/search_scope_chip_view.hpp"
#include "app/reading/thread_pane.hpp"
#include "app/threadlist/thread_list_column.hpp"
#include "app/todos/todo_list_view.hpp"
#include "app/todos/todo_pane.hpp"
#include "app/threadlist/thread_table_swipes.hpp"
#include "app/threadlist/thread_table_view.hpp"
#include "app/trays/filter_chips.hpp"
#include "app/trays/inbox_trays.hpp"
#include "app/trays/tray_triggers.hpp"
#include "app/trays/triage_bar.hpp"
#include "app/window/gmail_labels_host.hpp"
#include "app/window/keyboard_controller.hpp"
#include "app/window/region_focus.hpp"
#include "app/window/live_announcer.hpp"
#include "app/window/sidebar_view.hpp"
#include "app/writinghelp/rewrite_tray_content.hpp"
#include "app/window/window_columns_view.hpp"
#include "app/window/window_commands.hpp"
#include "ui/design/gtk_token_sheet.hpp"
#include "platform/async/clock.hpp"
#include "ui/design/motion.hpp"
#include "ui/composer/composer_model.hpp"
#include "ui/debug/jump_timer.hpp"
#include "ui/inbox/account_quick_switch.hpp"
#include "ui/inbox/inbox_model.hpp"
#include "ui/reading/thread_pane_model.hpp"
#include "ui/reading/address_copy.hpp"
#include "ui/practice/inbox_scenario.hpp"
#include "ui/session/app_session.hpp"
#include "ui/palette/command_palette_model.hpp"
#include "ui/palette/command_registry.hpp"
#include "ui/settings/settings_model.hpp"
#include "ui/accounts/accounts_controller.hpp"
#include "app/settings/label_pickers.hpp"
#include "app/settings/settings_view.hpp"
#include "app/gtk/idle_release.hpp"
#include "ui/window/settings_keys.hpp"
#include "ui/todos/todo_list_model.hpp"
#include "ui/update/app_updater.hpp"
#include "ui/whatsnew/whats_new_model.hpp"
#include "ui/window/action_undo_registrar.hpp"
#include "ui/window/space_editors.hpp"
#include "ui/window/command_palette_keys.hpp"
#include "ui/window/composer_host_wiring.hpp"
#include "core/todos/cloud_todo_sync.hpp"
#include "ui/todos/todo_services.hpp"
#include "ui/window/composer_keys.hpp"
#include "ui/window/keyboard_monitor.hpp"
#include "ui/window/labels_key_router.hpp"
#include "ui/window/onboarding_keys.hpp"
#include "ui/window/search_keys.hpp"
#include "ui/window/window_task.hpp"

namespace velmo {

namespace {

// The list's timing on the model's main executor; motion follows the process-wide switches; the
// session's launch options and practice scenario say whether it runs the scroll benchmark (through
// `startScrollBenchmark`) and opens at its end.
ThreadTableController::Environment threadTableEnvironment(
    const InboxModel& model, const std::weak_ptr<AppSession>& session,
    std::function<void(ThreadListLayout::Row rows)> startScrollBenchmark) {
    ThreadTableController::Environment environment;
    environment.mainExecutor = model.mainExecutor();
    environment.sleep = systemSleep();
    environment.reducesMotion = [] { return Motion::reducesMotion(); };
    environment.momentSlowdown = Motion::momentSlowdown();
    environment.clipboard = AddressCopy::clipboard();
    environment.withoutAnimation = [](const std::function<void()>& changes) { withoutAnimation(changes); };
    if (const auto shared = session.lock()) {
        environment.runsScrollBenchmark = shared->options().runsScrollBenchmark;
        if (environment.runsScrollBenchmark) environment.startScrollBenchmark = std::move(startScrollBenchmark);
        environment.opensAtEnd = [session] {
            const auto current = session.lock();
            return current && isEndOfList(current->scenario.get());
        };
    }
    return environment;
}

// What the reading pane's addresses offer: a new mail while the composer has an account to write
// from, and the inbox search for mail from the sender.
AddressActions windowAddressActions(const std::shared_ptr<InboxModel>& model,
                                    const std::shared_ptr<ComposerModel>& composer) {
    AddressActions actions;
    actions.canWriteNewMail = composer && composer->canCompose();
    std::weak_ptr<ComposerModel> weakComposer = composer;
    actions.newMail = [weakComposer](const Participant& to) {
        if (const auto held = weakComposer.lock()) held->newMail(to);
    };
    std::weak_ptr<InboxModel> weakModel = model;
    actions.showMail = [weakModel](const Participant& from) {
        if (const auto held = weakModel.lock()) held->search.openSearch(AddressCopy::senderSearch(from.email));
    };
    return actions;
}

}  // namespace

// Everything one generation shows, made afresh with it. Declared from the inside out, so that each
// host goes before the content it holds.
struct MainWindow::Content {
    Content(WindowState& state, const std::shared_ptr<InboxModel>& model, WindowColumnsView::Inputs inputs,
            const std::shared_ptr<ComposerModel>& composer, const std::shared_ptr<Announcer>& announcer)
        : columns(state, model, std::move(inputs)) {
        stack.set_child(columns);
        hintHost.setContent(&stack);
        hosts.set_child(hintHost);
        trayCanvas(columns.trayCanvas());
        if (composer) {
            composerHost = std::make_unique<ComposerHost>(composer, announcer);
            hosts.add_overlay(*composerHost);
        }
        if (model) {
            trayHost = makeInboxTrayHost(model);
            trayHost->setContent(&stack);
            hosts.add_overlay(*trayHost);
        }
    }
    ~Content() {
        // The host goes before the list that stands clear of its card.
        if (list) list->setFootCover(nullptr);
        if (labelsHost) labelsHost->setContent(nullptr);
        if (settingsView) stack.remove_overlay(*settingsView);
        if (quickSwitchHost) hosts.remove_overlay(*quickSwitchHost);
        if (paletteHost) hosts.remove_overlay(*paletteHost);
        if (composerTrayHost) hosts.remove_overlay(*composerTrayHost);
        if (trayHost) hosts.remove_overlay(*trayHost);
        if (composerHost) hosts.remove_overlay(*composerHost);
        hintHost.setContent(nullptr);
    }

    // What the window lays out: the labels host around the hosts, else the hosts.
    [[nodiscard]] Gtk::Widget& top() noexcept {
        if (labelsHost) return *labelsHost;
        return hosts;
    }

    int generation = 0;
    // The generation's models are the window's as long as it shows them.
    std::shared_ptr<InboxModel> model;
    std::shared_ptr<SettingsModel> settings;
    std::shared_ptr<WhatsNewModel> whatsNew;
    std::shared_ptr<ApplicationActivity> activity;
    WindowColumnsView columns;
    std::unique_ptr<SidebarView> sidebar;
    std::unique_ptr<ThreadPane> pane;
    // Around the pane: files dropped on it start a new mail.
    std::unique_ptr<NewMailDropTarget> paneDrop;
    // The list column: the table, the list's states and the bottom chrome over its foot.
    std::unique_ptr<ThreadListColumn> list;
    // In the list column's chips row; destroyed before the column that holds it.
    std::unique_ptr<FilterChips> chips;
    // In the list column's outgoing pill slot; destroyed before the column.
    std::unique_ptr<OutgoingPill> outgoingPill;
    // In the list column's notification prompt slot; destroyed before the column.
    std::unique_ptr<NotificationPromptCard> notificationPrompt;
    // The search's views in the column's slots and the chips' leading slot; destroyed before both.
    std::unique_ptr<SearchField> searchField;
    std::unique_ptr<SearchCompletions> completions;
    std::unique_ptr<RecentSearchesView> recentSearches;
    std::unique_ptr<SearchEmptyState> searchEmpty;
    // In the list column's to-do slot; destroyed before the column.
    std::unique_ptr<TodoListView> todoList;
    // In the pane's to-do slot; destroyed before the pane.
    std::unique_ptr<TodoPane> todoPane;
    std::unique_ptr<SearchChip> searchChip;
    std::unique_ptr<SearchScopeChipView> scopeChip;
    bool listShowsStatusLine = false;
    // The columns, and above them the settings screen while it is open.
    Gtk::Overlay stack;
    // Over the columns while the settings are open; a closed one goes once the loop is idle, since
    // its own Back button may have closed it.
    std::unique_ptr<SettingsView> settingsView;
    IdleRelease<SettingsView> closedSettings;
    SignInSetup signInSetup = SignInSetup::ready;
    // What the settings' Privacy section shows of the run: its sync folder, sync and update host.
    SettingsView::Environment settingsEnvironment{};
    // The writing-help section's parts come from the session and the composer.
    std::weak_ptr<AppSession> session;
    std::shared_ptr<ComposerModel> composerModel;
    std::shared_ptr<GmailLabelsModel> labels;
    HoverHintHost hintHost;
    // The composer, tray, composer-tray, palette and quick-switch hosts stack here, in that order.
    Gtk::Overlay hosts;
    std::unique_ptr<ComposerHost> composerHost;
    std::unique_ptr<TrayHost> trayHost;
    std::unique_ptr<TrayHost> composerTrayHost;
    std::unique_ptr<CommandPaletteHost> paletteHost;
    std::unique_ptr<AccountQuickSwitchHost> quickSwitchHost;
    // Around the hosts: the Gmail labels card over everything while an account's labels await
    // their review; none without a labels model.
    std::unique_ptr<GmailLabelsHost> labelsHost;
    std::vector<Subscription> subscriptions;
    std::unique_ptr<ActionUndoRegistrar> undoRegistrar;
    // Space saves, icons, colours and moves made anywhere in the window, undoable.
    std::shared_ptr<SpaceEditors> spaceEditors;
};

MainWindow::MainWindow()
    : Glib::ObjectBase("VelmoMainWindow"),
      keyboard_(std::make_unique<KeyboardMonitor>()),
      listFocus_([this]() -> ThreadTableView* { return content_ && content_->list ? &content_->list->table() : nullptr; },
                 *this) {
    set_name("main");
    set_overflow(Gtk::Overflow::HIDDEN);
    // The announcer's status label stands outside the window's clip (size_allocate_vfunc).
    overhangByDesign(GTK_WIDGET(gobj()));
    add_css_class(GtkTokenSheet::backgroundClass(ColorToken::surfaceBase));
    announcer_ = std::make_shared<LiveAnnouncer>(*this);
    state_.observe([this] { refreshColumns(); });
    keys_ = std::make_unique<KeyboardController>(*keyboard_, *this);
    // A key pressed before the session's first models are shown (Ctrl+K as the window maps) waits
    // for the views that take it instead of reaching none.
    keys_->holdKeysWhile([this] { return !content_; });
    searchKeys_ = std::make_unique<SearchKeys>();
    searchKeys_->jumps = keyboard_->jumps;
    searchKeys_->returnFocusToList = [this](InboxModel& model) {
        listFocus_.returnFocusToList(model.shared_from_this(), dynamic_cast<Gtk::Window*>(get_root()));
    };
    keyboard_->routes.searchKeys = [this](const KeyEvent& event, InboxModel& model) {
        return searchKeys_->handleSearchKey(event, model);
    };
    commands_ = std::make_unique<WindowCommands>();
    keys_->onPassedKey([this](const KeyEvent& event) { return regions_->passedKey(event) || runChord(event); });
    regions_ = std::make_unique<RegionFocus>(RegionFocus::Parts{
        .sidebar = [this]() -> Gtk::Widget* { return content_ ? &content_->columns.sidebarColumn() : nullptr; },
        .list = [this]() -> Gtk::Widget* { return content_ ? &content_->columns.listColumn() : nullptr; },
        .pane = [this]() -> Gtk::Widget* { return content_ ? &content_->columns.paneColumn() : nullptr; },
        .rows = [this]() -> Gtk::Widget* { return content_ && content_->list ? &content_->list->table().list() : nullptr; },
        .todoRows = [this]() -> Gtk::Widget* { return content_ && content_->todoList ? &content_->todoList->list() : nullptr; },
        .isChosenPlace =
            [this](const Gtk::Widget& widget) {
                return content_ && content_->sidebar && content_->sidebar->holdsChosenPlace(widget);
            },
        .model = [this] { return content_ ? content_->model : nullptr; },
        .focusList =
            [this] {
                if (auto* window = dynamic_cast<Gtk::Window*>(get_root())) listFocus_.focusListView(*window);
            },
    });
    signal_map().connect([this] {
        if (auto* window = dynamic_cast<Gtk::Window*>(get_root())) {
            keys_->install(*window);
            regions_->install(*window, *this);
        }
    });
    signal_unmap().connect([this] {
        regions_->uninstall();
        keys_->uninstall();
    });
}

MainWindow::~MainWindow() {
    // The window holding the actions may outlive its content.
    unbindWindowCommands();
    commands_.reset();
    keys_->onComposingChanged(nullptr);
    regions_.reset();
    keys_.reset();
    followed_ = Subscription();
    if (content_) content_->top().unparent();
    content_.reset();
    announcer_->detach();
}

std::vector<Glib::RefPtr<Gio::SimpleAction>> MainWindow::windowActions() const { return commands_->windowActions(); }

std::vector<Glib::RefPtr<Gio::SimpleAction>> MainWindow::applicationActions() const {
    return commands_->applicationActions();
}

Glib::RefPtr<Gio::SimpleAction> MainWindow::sidebarToggleAction() const { return commands_->action("toggle-sidebar"); }

Glib::RefPtr<Gio::SimpleAction> MainWindow::commandAction(std::string_view id) const { return commands_->action(id); }

MainWindow* MainWindow::of(Gtk::Window& window) {
    Gtk::Widget* child = window.get_child();
    if (auto* shown = dynamic_cast<MainWindow*>(child)) return shown;
    // The first run's host holds the main window as its first child.
    return child ? dynamic_cast<MainWindow*>(child->get_first_child()) : nullptr;
}

// The window's own availability (whether the layout can toggle the sidebar) changed.
void MainWindow::refreshCommandAvailability() {
    if (content_ && content_->model) content_->model->commands.availabilityMayHaveChanged();
}

SidebarView* MainWindow::sidebar() noexcept { return content_ ? content_->sidebar.get() : nullptr; }

ThreadListColumn* MainWindow::listColumn() noexcept { return content_ ? content_->list.get() : nullptr; }

WindowColumnsView* MainWindow::columns() noexcept { return content_ ? &content_->columns : nullptr; }

Gtk::Overlay* MainWindow::hosts() noexcept { return content_ ? &content_->hosts : nullptr; }

CommandPaletteHost* MainWindow::paletteHost() noexcept { return content_ ? content_->paletteHost.get() : nullptr; }

AccountQuickSwitchHost* MainWindow::quickSwitchHost() noexcept {
    return content_ ? content_->quickSwitchHost.get() : nullptr;
}

std::optional<int> MainWindow::generation() const noexcept {
    if (!content_) return std::nullopt;
    return content_->generation;
}

void MainWindow::show(Models models) {
    if (content_ && content_->generation == models.generation) return;
    unbindWindowCommands();
    if (content_) content_->top().unparent();
    content_.reset();

    makeContent(models);
    takeSessionSettings(models);
    routeInboxKeys(models);
    addComposerTrays(models);
    addPaletteAndQuickSwitch(models);
    routeComposerKeys(models);
    if (models.model) {
        addSidebar(models);
        addPane(models);
        addList(models);
        followInbox(models);
    }
    if (models.labels) addLabelsHost(models);
    content_->top().insert_at_start(*this);

    followSettingsModel(models);
    followSettings();
    gateWindowCommands();
    refreshCommandAvailability();
    runWindowTaskFor(models);
    queue_resize();
    keys_->releaseHeldKeys();
}

void MainWindow::makeContent(const Models& models) {
    std::weak_ptr<InboxModel> weakModel = models.model;
    std::weak_ptr<SettingsModel> weakSettings = models.settings;
    auto inputs = [this, weakModel, weakSettings](double width) {
        ColumnInputs read;
        read.sidebarPreference = state_.sidebarPreference();
        read.columns = state_.columns();
        read.windowWidth = width;
        const auto settings = weakSettings.lock();
        read.showsListBesideThread = !settings || settings->showsListBesideThread();
        read.isSettingsOpen = isSettingsOpen_;
        if (const auto model = weakModel.lock()) {
            read.hasOpenThread = model->openThread.get().has_value();
            read.isReadingExpanded = model->isReadingExpanded.get();
            const auto& todos = model->todos.get();
            read.todoPaneHasKeyboard = model->showsTodoPane() && todos->pane->hasKeyboard;
        }
        return read;
    };
    content_ = std::make_unique<Content>(state_, models.model, std::move(inputs), models.composer, announcer_);
    content_->generation = models.generation;
    content_->model = models.model;
    content_->settings = models.settings;
    content_->session = models.session;
    content_->composerModel = models.composer;
    // A sent or closed new mail gives the keyboard back to the list, as closing a search does.
    if (content_->composerHost) {
        content_->composerHost->onKeyboardLeft([this, weakModel] {
            if (const auto model = weakModel.lock()) {
                listFocus_.returnFocusToList(model, dynamic_cast<Gtk::Window*>(get_root()));
            }
        });
    }
    content_->whatsNew = models.whatsNew;
    content_->activity = models.activity;
}

void MainWindow::takeSessionSettings(const Models& models) {
    keyboard_->settings = models.settings ? std::make_shared<SettingsModelKeys>(models.settings) : nullptr;
    if (models.accounts) content_->signInSetup = models.accounts->signInSetup();
    if (const auto session = models.session.lock()) {
        content_->settingsEnvironment.defaults = session->defaults();
        content_->settingsEnvironment.sync = session->settingsCloud().sync;
        content_->settingsEnvironment.followSyncFolder = [this, weak = models.session]() -> std::shared_ptr<SettingsSync> {
            const auto session = weak.lock();
            if (!session) return nullptr;
            session->followSyncFolder();
            // A settings view opened later shows the running sync's problem.
            content_->settingsEnvironment.sync = session->settingsCloud().sync;
            return session->settingsCloud().sync;
        };
        content_->settingsEnvironment.updateHost = session->updateHost();
        content_->settingsEnvironment.todoSyncProblems = [weak = models.session] {
            const auto session = weak.lock();
            if (!session || !session->todoServices() || !session->todoServices()->cloudSync()) return std::vector<std::string>{};
            return session->todoServices()->cloudSync()->problems();
        };
    }
    content_->labels = models.labels;
}

void MainWindow::routeInboxKeys(const Models& models) {
    std::weak_ptr<InboxModel> weakModel = models.model;
    std::weak_ptr<SettingsModel> weakSettings = models.settings;
    // The first run's keys come before the window's own, once its host is on screen; they ask the
    // Gmail labels' keys first, which otherwise come first alone. The review card is the first
    // run's on its structure step, else the window's own labels host's.
    keyboard_->interceptor = [this, labels = std::weak_ptr<GmailLabelsModel>(models.labels), weakSettings,
                             session = models.session](const KeyEvent& event) {
        const LabelsCardHandling labelKeys = [&](const KeyEvent& asked, bool showsReviewCard) {
            LabelsKeySession keys{.labels = labels.lock(),
                                  .settings = weakSettings.lock(),
                                  .popUpStackMenu =
                                      [](LabelStackMenuRequest menu) {
                                          popUpMenuLater(std::move(menu.popupID),
                                                         LabelMenu{std::move(menu.items), std::move(menu.choose)});
                                      },
                                  .withoutAnimation = [](const std::function<void()>& changes) { withoutAnimation(changes); },
                                  .showsReviewCard = showsReviewCard || (content_ && content_->labelsHost &&
                                                                         content_->labelsHost->showsCard())};
            if (const auto owner = session.lock()) keys.onboarding = owner->onboarding();
            return interceptorAnswer(labelsKeyRouter(asked, keys));
        };
        if (const auto& hook = onboardingEventHook()) return hook(event, labelKeys);
        // No host has shown the first run.
        return labelKeys(event, false);
    };
    content_->undoRegistrar = std::make_unique<ActionUndoRegistrar>(models.model, &undoManager_);
    if (models.model) content_->spaceEditors = std::make_shared<SpaceEditors>(models.model, &undoManager_);
    keyboard_->undoManager = &undoManager_;
    keyboard_->model = models.model;
    keyboard_->quickSwitch = models.quickSwitch;
    // Off until the new generation's columns arrange; without an inbox model they never offer it.
    canToggleSidebar_ = false;
    if (models.model) {
        bindWindowCommands(models.model, models.settings);
        content_->subscriptions.push_back(keyboard_->bindCommands());
        content_->subscriptions.push_back(searchKeys_->bindCommands(*models.model));
    }
    commands_->follow(models.model ? &models.model->commands : nullptr);
    keyboard_->routes.todoKeys = [weakModel](const InboxKey& key, bool shift) {
        const auto model = weakModel.lock();
        return model && model->handleTodoKey(key, shift);
    };
    keyboard_->routes.attachmentChips = [weak = std::weak_ptr<InboxModel>(models.model)](const KeyEvent& event) {
        const auto model = weak.lock();
        return model && handleAttachmentKey(event, model->threadPane);
    };
}

void MainWindow::addComposerTrays(const Models& models) {
    if (models.composer) {
        // The writing help's tray follows the desktop's reduce-motion setting, which it reads itself.
        RewriteTrayMaker makeRewrite = [](const std::shared_ptr<WritingHelpModel>& help) -> std::unique_ptr<Gtk::Widget> {
            return std::make_unique<RewriteTrayContent>(help, false);
        };
        content_->composerTrayHost = makeComposerTrayHost(models.composer, std::move(makeRewrite));
        // The floating new mail's card stands in its own host over the columns, so its trays' anchors
        // are looked for among the hosts too, not only in the columns.
        content_->composerTrayHost->setContent(&content_->hosts);
        content_->hosts.add_overlay(*content_->composerTrayHost);
    }
}

void MainWindow::addPaletteAndQuickSwitch(const Models& models) {
    // The palette and the quick switch stand over every other overlay, the quick switch on top.
    keyboard_->palette = models.palette ? std::make_shared<CommandPaletteKeys>(models.palette) : nullptr;
    if (models.palette) {
        content_->paletteHost =
            std::make_unique<CommandPaletteHost>(models.palette, models.model, CommandPaletteHost::afterTheStart());
        content_->hosts.add_overlay(*content_->paletteHost);
    }
    // The settings' commands follow the settings this window shows; the registry outlives the
    // model, so the provider holds it weakly.
    // Its entries run through the shown inbox's command table, where the window binds them.
    if (const auto session = models.session.lock(); session && session->commandRegistry() && models.settings) {
        session->commandRegistry()->registerProvider(
            "settings", [weak = std::weak_ptr<SettingsModel>(models.settings),
                         weakModel = std::weak_ptr<InboxModel>(models.model)](const CommandContext&) {
                const auto settings = weak.lock();
                if (!settings) return std::vector<PaletteCommand>{};
                std::vector<PaletteCommand> commands = settings->paletteCommands();
                if (weakModel.expired()) return commands;
                for (PaletteCommand& command : commands) {
                    if (!command.command) continue;
                    command.run = [weakModel, call = *command.command] {
                        if (const auto model = weakModel.lock()) model->commands.perform(call);
                    };
                }
                return commands;
            });
    }
    // The window's undo and redo; the provider reads the editors of the generation shown.
    if (const auto session = models.session.lock(); session && session->commandRegistry()) {
        session->commandRegistry()->registerProvider(
            "undo", [weak = std::weak_ptr<SpaceEditors>(content_->spaceEditors)](const CommandContext&) {
                const auto editors = weak.lock();
                return editors ? editors->icons().undoCommands() : std::vector<PaletteCommand>{};
            });
    }
    // An open palette keeps the chords of the rooms behind it.
    if (models.quickSwitch && models.model) {
        content_->quickSwitchHost = std::make_unique<AccountQuickSwitchHost>(models.quickSwitch, models.model->locale);
        content_->hosts.add_overlay(*content_->quickSwitchHost);
    }
}

void MainWindow::routeComposerKeys(const Models& models) {
    std::weak_ptr<InboxModel> weakModel = models.model;
    // The composer's own keys, before the inbox's.
    std::weak_ptr<ComposerModel> weakComposer = models.composer;
    keyboard_->routes.composerKeys = [weakComposer, weakModel](const KeyEvent& event) {
        const auto composer = weakComposer.lock();
        const auto model = weakModel.lock();
        return composer && model && ComposerKeys::handle(event, *composer, *model);
    };
    keyboard_->routes.composerIsOpen = [weakComposer] {
        const auto composer = weakComposer.lock();
        return composer && composer->isComposing();
    };
    keyboard_->routes.composerCanUndo = [weakComposer, weakModel] {
        const auto composer = weakComposer.lock();
        const auto model = weakModel.lock();
        return composer && model && ComposerKeys::canUndo(*composer, *model);
    };
    keyboard_->routes.composerUndo = [weakComposer, weakModel] {
        const auto composer = weakComposer.lock();
        const auto model = weakModel.lock();
        return composer && model && ComposerKeys::undo(KeyEvent{}, *composer, *model);
    };
}

void MainWindow::addSidebar(const Models& models) {
    content_->sidebar = std::make_unique<SidebarView>(models.model);
    content_->sidebar->set_vexpand(true);
    content_->columns.sidebarColumn().append(*content_->sidebar);
    followFootNotice(models);
    content_->columns.setArranged([this, sidebar = content_->sidebar.get()](const ColumnFlags& flags) {
        canToggleSidebar_ = flags.layout.canToggleSidebar;
        refreshCommandAvailability();
        // The sidebar's gear names "Settings…" of the menu, its toggle the sidebar's key.
        sidebar->setForm({.isCompact = flags.layout.sidebar == WindowLayout::Sidebar::compact,
                          .hasSettings = content_ && content_->settings,
                          .hasToggle = flags.layout.canToggleSidebar});
        if (content_ && content_->list) {
            content_->list->setReachable(flags.isListReachable && !isSettingsOpen_);
            content_->listShowsStatusLine = flags.listShowsStatusLine;
            showListStatusLine();
        }
    });
}

void MainWindow::addPane(const Models& models) {
    // The pane's web views copy links where the rest of the window copies.
    if (models.rendering && models.clipboard) models.rendering->environment->clipboard = models.clipboard;
    content_->pane = std::make_unique<ThreadPane>(
        models.model, std::nullopt, messageCards(models.rendering ? models.rendering->rendering : nullptr),
        models.rendering, models.composer);
    installAddressActions(*content_->pane, windowAddressActions(models.model, models.composer));
    if (models.composer) {
        content_->paneDrop = std::make_unique<NewMailDropTarget>(*content_->pane, models.composer, announcer_);
        content_->paneDrop->set_vexpand(true);
        content_->columns.paneColumn().append(*content_->paneDrop);
    } else {
        content_->columns.paneColumn().append(*content_->pane);
    }
}

void MainWindow::addList(const Models& models) {
    std::weak_ptr<SettingsModel> weakSettings = models.settings;
    const auto density = models.settings ? models.settings->rowDensity() : Layout::RowDensity::twoLine;
    auto tableEnvironment = threadTableEnvironment(*models.model, models.session, [this](ThreadListLayout::Row rows) {
        if (content_ && content_->list) runScrollBenchmark(content_->list->table().scroller(), rows);
    });
    // A key pressed before the rows came (Ctrl+K on a slow start) may have opened a surface outside
    // the window's regions, which keeps the keyboard it took.
    tableEnvironment.keyboardHeldElsewhere = [this] {
        Gtk::Widget* focus = rootFocus(get_root());
        return focus != nullptr && regions_ && !regions_->regionOf(focus->gobj()).has_value();
    };
    content_->list = std::make_unique<ThreadListColumn>(ThreadListColumn::Inputs{
        .model = models.model,
        .tableEnvironment = std::move(tableEnvironment),
        .density = density,
        .accounts = models.accounts,
        .clipboard = models.clipboard,
    });
    if (models.settings) {
        // A change of density redraws the list at once.
        content_->subscriptions.push_back(models.settings->device().subscribe([this, weakSettings] {
            const auto settings = weakSettings.lock();
            if (!settings || !content_ || !content_->list) return;
            auto& table = content_->list->table();
            if (table.density() != settings->rowDensity()) table.setDensity(settings->rowDensity());
        }));
        content_->list->table().swipes().controller().setSwipesOnRows(
            [weakSettings] {
                const auto settings = weakSettings.lock();
                return !settings || settings->swipesOnRows();
            });
    }
    content_->chips = std::make_unique<FilterChips>(
        std::shared_ptr<InboxSearch>(models.model, &models.model->search),
        [weak = std::weak_ptr<InboxModel>(models.model)] {
            if (const auto model = weak.lock()) model->showPlace(Place::all());
        });
    content_->chips->set_hexpand(true);
    content_->list->filterChipsSlot().append(*content_->chips);
    addSearchAndTodoViews(models);
    content_->columns.listColumn().append(*content_->list);
    // Ctrl+Z stays with an undo pill for as long as it is seen fading out.
    keyboard_->routes.undoPillLeaving = [this] {
        return content_ && content_->list && content_->list->triageBar().showsLeavingUndoPill();
    };
    auto& shown = *content_;
    if (models.notifications) {
        shown.notificationPrompt = std::make_unique<NotificationPromptCard>(models.notifications);
        Gtk::Box& slot = shown.list->notificationPromptSlot();
        slot.append(*shown.notificationPrompt);
        // The slot takes room only while the card shows.
        slot.set_visible(shown.notificationPrompt->get_visible());
        shown.notificationPrompt->property_visible().signal_changed().connect(
            [&slot, card = shown.notificationPrompt.get()] { slot.set_visible(card->get_visible()); });
    }
    if (models.composer) {
        shown.outgoingPill = std::make_unique<OutgoingPill>(models.model, models.composer);
        shown.list->outgoingPillSlot().append(*shown.outgoingPill);
    }
    if (shown.composerHost) {
        // The new mail's card floats over the list's foot in a narrow window: the bars there
        // stand on its top edge rather than under it.
        ComposerHost& host = *shown.composerHost;
        ThreadListColumn& list = *shown.list;
        list.setFootCover([&host]() -> Gtk::Widget* { return host.card(); });
        host.onCardPlaced([&list] { list.coverMoved(); });
    }
}

void MainWindow::addSearchAndTodoViews(const Models& models) {
    // The search's views in the column's slots and in the chips' leading place.
    auto& shown = *content_;
    const std::shared_ptr<InboxSearch> search(models.model, &models.model->search);
    shown.searchField = std::make_unique<SearchField>(search);
    shown.list->searchFieldSlot().append(*shown.searchField);
    shown.completions = std::make_unique<SearchCompletions>(search);
    shown.list->completionsSlot().append(*shown.completions);
    shown.recentSearches = std::make_unique<RecentSearchesView>(search);
    shown.list->recentSearchesSlot().append(*shown.recentSearches);
    shown.searchEmpty = std::make_unique<SearchEmptyState>(search);
    shown.list->searchEmptySlot().append(*shown.searchEmpty);
    shown.todoList = std::make_unique<TodoListView>(models.model, desktopReducesMotion());
    shown.list->todoSlot().append(*shown.todoList);
    shown.todoPane = std::make_unique<TodoPane>(models.model);
    shown.pane->todoSlot().append(*shown.todoPane);
    shown.searchChip = std::make_unique<SearchChip>(search);
    shown.chips->leadingSlot().append(*shown.searchChip);
    shown.scopeChip = std::make_unique<SearchScopeChipView>(search);
    shown.chips->leadingSlot().append(*shown.scopeChip);
}

void MainWindow::followInbox(const Models& models) {
    auto& model = *models.model;
    if (models.composer) {
        // The composer follows the inbox and gets its hooks once per generation, as it is new.
        for (auto& followed : ComposerHostWiring::follow(model, models.composer)) {
            content_->subscriptions.push_back(std::move(followed));
        }
        ComposerHostWiring::wire(models.composer, models.model, models.session, Announcer::routine(announcer_));
    }
    // The sidebar's counts follow a list change one frame later, so that the frame after a
    // key paints the list's change first.
    model.afterListFrame = scheduleAnimatedAfterFrame;
    const auto refresh = [this] { refreshColumns(); };
    content_->subscriptions.push_back(model.openThread.subscribe(refresh));
    content_->subscriptions.push_back(model.isReadingExpanded.subscribe(refresh));
    content_->subscriptions.push_back(model.todos.subscribe(refresh));
    // The status line the compact sidebar has no room for stands under the list.
    content_->subscriptions.push_back(model.status.liveStatusLine.subscribe([this] { showListStatusLine(); }));
}

void MainWindow::addLabelsHost(const Models& models) {
    std::shared_ptr<OnboardingModel> onboarding;
    bool reducesTransparency = false;
    if (const auto session = models.session.lock()) {
        onboarding = session->onboarding();
        reducesTransparency = session->options().onboarding.reducesTransparency;
    }
    content_->labelsHost = std::make_unique<GmailLabelsHost>(
        GmailLabelsHost::Models{.labels = models.labels, .settings = models.settings, .onboarding = onboarding,
                                .reducesTransparency = reducesTransparency});
    content_->labelsHost->setContent(&content_->hosts);
    // The keyboard goes back to the list when the card has gone, as after the settings.
    content_->labelsHost->onShownChanged([this](bool shown) {
        if (shown || !content_ || !content_->list || isSettingsOpen_) return;
        if (auto* window = dynamic_cast<Gtk::Window*>(get_root())) listFocus_.focusListView(*window);
    });
}

void MainWindow::followSettingsModel(const Models& models) {
    // The list beside an open thread is the settings' choice.
    if (models.settings) {
        content_->subscriptions.push_back(models.settings->device().subscribe([this] { refreshColumns(); }));
        content_->subscriptions.push_back(models.settings->isOpen().subscribe([this] { followSettings(); }));
    }
}

void MainWindow::runWindowTaskFor(const Models& models) {
    std::vector<Subscription> linked = runWindowTask({.generation = models.generation,
                                                      .model = models.model,
                                                      .settings = models.settings,
                                                      .whatsNew = models.whatsNew,
                                                      .announce = Announcer::routine(announcer_),
                                                      .composer = models.composer,
                                                      .openWhatsNewIfAsked =
                                                          [session = models.session] {
                                                              if (const auto live = session.lock())
                                                                  live->openWhatsNewIfAsked();
                                                          },
                                                      .wireSearch =
                                                          [session = models.session] {
                                                              if (const auto live = session.lock())
                                                                  live->wireSearch();
                                                          },
                                                      .palette = models.palette,
                                                      .quickSwitch = models.quickSwitch,
                                                      .jumps = keyboard_->jumps},
                                                     state_);
    for (Subscription& each : linked) content_->subscriptions.push_back(std::move(each));
}

void MainWindow::followFootNotice(const Models& models) {
    const auto session = models.session.lock();
    const std::shared_ptr<AppUpdater> updater = session ? session->updater() : nullptr;
    const std::weak_ptr<InboxModel> inbox = models.model;
    const std::shared_ptr<WhatsNewModel> news = models.whatsNew;
    // The updater and the what's-new model outlive the window's content, which ends the
    // subscriptions below before its sidebar goes.
    const auto refresh = [sidebar = content_->sidebar.get(), updater, news, inbox] {
        std::optional<FootUpdate> update;
        if (updater) {
            update = FootUpdate{updater->phase->kind == AppUpdater::Phase::Kind::ready,
                                [weak = std::weak_ptr<AppUpdater>(updater)] {
                                    if (const auto live = weak.lock()) live->restartToUpdate();
                                }};
        }
        std::optional<FootWhatsNew> line;
        if (news) {
            line = FootWhatsNew{news->title(), *news->showsLine, [inbox] {
                                    if (const auto live = inbox.lock()) live->toggleWhatsNew();
                                }};
        }
        sidebar->setFootNoticeInputs(std::move(update), std::move(line));
    };
    if (updater) content_->subscriptions.push_back(updater->phase.subscribe(refresh));
    if (news) content_->subscriptions.push_back(news->showsLine.subscribe(refresh));
    refresh();
}

void MainWindow::follow(Observable<int>& generation, std::function<Models()> read) {
    followed_ = generation.subscribe([this, read] { show(read()); });
    show(read());
}

void MainWindow::followSettings() {
    const bool open = content_ && content_->settings && content_->settings->isOpen().get();
    const bool wasOpen = isSettingsOpen_;
    bool keyboardBack = false;
    if (content_) {
        if (open && !content_->settingsView) {
            auto environment = content_->settingsEnvironment;
            environment.signInSetup = content_->signInSetup;
            environment.inbox = content_->model;
            environment.activity = content_->activity;
            environment.labels = content_->labels;
            environment.opensNotificationSettings = SystemNotificationPresenter::hasDesktopSettings();
            if (const auto session = content_->session.lock()) {
                environment.writingNotes = session->writingNotesStore();
                environment.ownKey = session->writingHelpOwnKey();
                environment.microphoneConsent = session->microphoneConsentDefaults();
                environment.makeToneProfiles = [weak = content_->session] {
                    const auto held = weak.lock();
                    return held ? held->makeToneProfiles() : nullptr;
                };
            }
            if (content_->composerModel) environment.dictation = content_->composerModel->dictation.get();
            content_->settingsView = std::make_unique<SettingsView>(content_->settings, std::move(environment));
            content_->stack.add_overlay(*content_->settingsView);
        } else if (!open && content_->settingsView) {
            // The keyboard goes back to the mail before the settings leave the window: GTK 4.8
            // moves a removed widget's focus only at the next frame, to the window's first
            // control, whatever took the keyboard meanwhile.
            keyboardBack = setSettingsOpen(false);
            (void)dropFocusWithin(*content_->settingsView);
            content_->stack.remove_overlay(*content_->settingsView);
            content_->closedSettings.release(std::move(content_->settingsView));
        }
    }
    keyboardBack = setSettingsOpen(open) || keyboardBack;
    // Back at the mail, the keyboard goes where it was before, else to the list, unless the
    // labels card came back and holds it.
    const bool cardHolds = content_ && content_->labelsHost && content_->labelsHost->showsCard();
    if (wasOpen && !open && content_ && content_->list && !cardHolds && !keyboardBack) {
        if (auto* window = dynamic_cast<Gtk::Window*>(get_root())) listFocus_.focusListView(*window);
    }
}

[[nodiscard]] SettingsView* MainWindow::settingsView() noexcept { return content_ ? content_->settingsView.get() : nullptr; }

bool MainWindow::setSettingsOpen(bool open) {
    const bool changed = open != isSettingsOpen_;
    // Parked while the mail still takes it, and given back only once the mail takes it again.
    if (changed && open) (void)keys_->settingsDidChange(true);
    isSettingsOpen_ = open;
    if (content_) {
        Gtk::Widget& main = content_->columns;
        main.set_opacity(open ? 0 : 1);
        main.set_can_target(!open);
        main.set_sensitive(!open);
        gtk_accessible_update_state(GTK_ACCESSIBLE(main.gobj()), GTK_ACCESSIBLE_STATE_HIDDEN, open, -1);
        refreshColumns();
    }
    return changed && !open && keys_->settingsDidChange(false);
}

void MainWindow::toggleSidebar() {
    const double width = content_ ? content_->columns.get_width() : get_width();
    withoutAnimation([&] {
        state_.setSidebarPreference(WindowLayout::toggledSidebar(state_.sidebarPreference(), state_.columns(), width));
        state_.commit();
    });
}

void MainWindow::showListStatusLine() {
    if (!content_ || !content_->list || !content_->model) return;
    content_->list->setStatusLine(content_->listShowsStatusLine ? content_->model->status.liveStatusLine.get() : std::nullopt);
}

void MainWindow::refreshColumns() {
    if (content_) content_->columns.refresh();
}

Gtk::SizeRequestMode MainWindow::get_request_mode_vfunc() const { return Gtk::SizeRequestMode::CONSTANT_SIZE; }

void MainWindow::measure_vfunc(Gtk::Orientation orientation, int forSize, int& minimum, int& natural,
                               int& minimumBaseline, int& naturalBaseline) const {
    minimum = 0;
    natural = 0;
    minimumBaseline = -1;
    naturalBaseline = -1;
    if (content_) {
        int childMinimum = 0;
        int childNatural = 0;
        int ignored = 0;
        content_->top().measure(orientation, forSize, childMinimum, childNatural, ignored, ignored);
        minimum = childMinimum;
        natural = childNatural;
    }
}

void MainWindow::size_allocate_vfunc(int width, int height, int baseline) {
    if (content_) content_->top().size_allocate(Gtk::Allocation(0, 0, width, height), baseline);
    // The status label is read, never seen: it stands just outside the window's clip.
    if (GtkWidget* label = announcer_->statusLabel()) {
        int minimum = 0;
        int labelWidth = 0;
        int labelHeight = 0;
        gtk_widget_measure(label, GTK_ORIENTATION_HORIZONTAL, -1, &minimum, &labelWidth, nullptr, nullptr);
        gtk_widget_measure(label, GTK_ORIENTATION_VERTICAL, labelWidth, &minimum, &labelHeight, nullptr, nullptr);
        const GtkAllocation outside{-labelWidth - 1, 0, labelWidth, labelHeight};
        gtk_widget_size_allocate(label, &outside, -1);
    }
}

}  // namespace velmo
