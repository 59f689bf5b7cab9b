#include "app/renderer/mail_web_view.hpp"

#include <gtk/gtk.h>
#include <webkit/webkit.h>

#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>

#include <cmath>
#include <exception>
#include <utility>

#include "app/gtk/system_clipboard.hpp"
#include "app/renderer/renderer_environment.hpp"
#include "app/renderer/webkit_content_rule_list_store.hpp"
#include "app/renderer/webkit_inline_image_scheme.hpp"
#include "platform/async/uptime_clock.hpp"
#include "platform/log/dropped_failure.hpp"
#include "platform/log/logger.hpp"
#include "platform/log/signposter.hpp"
#include "ui/renderer/inline_image_scheme.hpp"
#include "ui/renderer/renderer_deadline.hpp"

namespace velmo {
namespace {

namespace Rules = MailWebViewRules;

const Logger& mailWebViewLog() {
    static const Logger log("velmo", "Renderer");
    return log;
}

// An unmeasured page keeps its default size; the log tells why the measurement failed.
void logFailedMeasurement(std::string_view what) {
    logDroppedFailure(mailWebViewLog(), LogLevel::notice, what, std::current_exception());
}

Signposter& rendererSignposter() {
    static Signposter poster("velmo", "Renderer");
    return poster;
}

// Ends the "load" interval on every way out of a load.
struct LoadInterval {
    LoadInterval() : state(rendererSignposter().beginInterval("load")) {}
    ~LoadInterval() { rendererSignposter().endInterval("load", state); }
    LoadInterval(const LoadInterval&) = delete;
    LoadInterval& operator=(const LoadInterval&) = delete;
    SignpostIntervalState state;
};

// The view's own scripts, made once for the process and shared by every view.
WebKitUserScript* userScript(const std::string& source) {
    const std::string world(Rules::worldName);
    return webkit_user_script_new_for_world(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                            WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_END, world.c_str(), nullptr,
                                            nullptr);
}
WebKitUserScript* heightUserScript() {
    static WebKitUserScript* const script = userScript(Rules::heightScript());
    return script;
}
WebKitUserScript* hoverUserScript() {
    static WebKitUserScript* const script = userScript(Rules::hoverScript());
    return script;
}

WebKitUserScript* focusUserScript() {
    static WebKitUserScript* const script = userScript(Rules::focusScript());
    return script;
}

ScriptValue scriptValue(JSCValue* value, int depth = 0) {
    if (value == nullptr || depth > 8) return {};
    if (jsc_value_is_number(value)) return {jsc_value_to_double(value)};
    if (jsc_value_is_boolean(value)) return {jsc_value_to_boolean(value) != 0};
    if (jsc_value_is_string(value)) {
        char* text = jsc_value_to_string(value);
        ScriptValue result{std::string(text != nullptr ? text : "")};
        g_free(text);
        return result;
    }
    if (jsc_value_is_array(value)) {
        JSCValue* length = jsc_value_object_get_property(value, "length");
        const gint32 count = jsc_value_to_int32(length);
        g_object_unref(length);
        ScriptValue::List list;
        for (gint32 index = 0; index < count; ++index) {
            JSCValue* element = jsc_value_object_get_property_at_index(value, static_cast<guint>(index));
            list.push_back(scriptValue(element, depth + 1));
            g_object_unref(element);
        }
        return {std::move(list)};
    }
    return {};
}

using ScriptAnswer = std::optional<ScriptValue>;

asio::awaitable<ScriptAnswer> runScript(WebKitWebView* view, std::string script) {
    std::function<void(std::shared_ptr<Resumer<ScriptAnswer>>)> registration =
        [view, &script](std::shared_ptr<Resumer<ScriptAnswer>> resumer) {
            const std::string world(Rules::worldName);
            webkit_web_view_evaluate_javascript(
                view, script.c_str(), static_cast<gssize>(script.size()), world.c_str(), nullptr, nullptr,
                [](GObject* source, GAsyncResult* result, gpointer data) {
                    std::unique_ptr<std::shared_ptr<Resumer<ScriptAnswer>>> waiter(
                        static_cast<std::shared_ptr<Resumer<ScriptAnswer>>*>(data));
                    GError* error = nullptr;
                    JSCValue* value =
                        webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, &error);
                    if (value == nullptr) {
                        const std::string message = error != nullptr ? error->message : "The script failed.";
                        if (error != nullptr) g_error_free(error);
                        (*waiter)->fail(std::make_exception_ptr(std::runtime_error(message)));
                        return;
                    }
                    ScriptAnswer answer;
                    if (!jsc_value_is_undefined(value) && !jsc_value_is_null(value)) answer = scriptValue(value);
                    g_object_unref(value);
                    (*waiter)->resume(std::move(answer));
                },
                new std::shared_ptr<Resumer<ScriptAnswer>>(std::move(resumer)));
        };
    co_return co_await park<ScriptAnswer>(std::move(registration));
}

Rules::NavigationRequest navigationRequest(WebKitNavigationAction* action) {
    Rules::NavigationRequest request;
    switch (webkit_navigation_action_get_navigation_type(action)) {
        case WEBKIT_NAVIGATION_TYPE_LINK_CLICKED: request.type = Rules::NavigationType::linkActivated; break;
        case WEBKIT_NAVIGATION_TYPE_FORM_SUBMITTED: request.type = Rules::NavigationType::formSubmitted; break;
        case WEBKIT_NAVIGATION_TYPE_BACK_FORWARD: request.type = Rules::NavigationType::backForward; break;
        case WEBKIT_NAVIGATION_TYPE_RELOAD: request.type = Rules::NavigationType::reload; break;
        case WEBKIT_NAVIGATION_TYPE_FORM_RESUBMITTED: request.type = Rules::NavigationType::formResubmitted; break;
        case WEBKIT_NAVIGATION_TYPE_OTHER: request.type = Rules::NavigationType::other; break;
    }
    if (WebKitURIRequest* uriRequest = webkit_navigation_action_get_request(action)) {
        if (const char* uri = webkit_uri_request_get_uri(uriRequest)) request.url = uri;
    }
    // WebKitGTK does not say which frame a navigation is for; every one is judged as the main
    // frame's, which lets nothing through that the main frame could not do.
    request.mainFrame = true;
    return request;
}

Rules::MenuItemKind menuItemKind(WebKitContextMenuItem* item) {
    if (webkit_context_menu_item_is_separator(item)) return Rules::MenuItemKind::separator;
    switch (webkit_context_menu_item_get_stock_action(item)) {
        case WEBKIT_CONTEXT_MENU_ACTION_COPY: return Rules::MenuItemKind::copy;
        case WEBKIT_CONTEXT_MENU_ACTION_SELECT_ALL: return Rules::MenuItemKind::selectAll;
        default: return Rules::MenuItemKind::other;
    }
}

// One of the view's scripts with the handler of the messages it posts, in the view's own world.
void addReporter(WebKitUserContentManager* manager, std::string_view name, WebKitUserScript* script,
                 GCallback handler, gpointer view) {
    const std::string signal = "script-message-received::" + std::string(name);
    g_signal_connect(manager, signal.c_str(), handler, view);
    webkit_user_content_manager_register_script_message_handler(manager, std::string(name).c_str(),
                                                                std::string(Rules::worldName).c_str());
    webkit_user_content_manager_add_script(manager, script);
}

// When Tab runs off the page's end, the engine hands the move to the toolkit from the view itself;
// GTK 4 then goes into the view's children first, and the view keeps a hidden text view of its own
// there (it only translates keys into editing commands). That helper took the keyboard and held
// it, so Tab never left the page. Out of the chain, the move goes on past the view.
void keepKeyHelpersOutOfFocusChain(WebKitWebView* view) {
    for (GtkWidget* child = gtk_widget_get_first_child(GTK_WIDGET(view)); child != nullptr;
         child = gtk_widget_get_next_sibling(child)) {
        if (GTK_IS_TEXT_VIEW(child)) gtk_widget_set_can_focus(child, FALSE);
    }
}

bool isTabKey(guint keyval) {
    return keyval == GDK_KEY_Tab || keyval == GDK_KEY_ISO_Left_Tab || keyval == GDK_KEY_KP_Tab;
}

void openWithDefaultHandler(const LinkTarget& target) {
    // The desktop's handler for the scheme, started by GIO: never a shell, never a command line.
    g_app_info_launch_default_for_uri_async(
        target.url.text().c_str(), nullptr, nullptr,
        [](GObject*, GAsyncResult* result, gpointer) {
            GError* error = nullptr;
            if (!g_app_info_launch_default_for_uri_finish(result, &error) && error != nullptr) g_error_free(error);
        },
        nullptr);
}

}  // namespace

std::shared_ptr<MailWebView> MailWebView::create(std::shared_ptr<RendererEnvironment> environment,
                                                 asio::any_io_executor mainExecutor, Sleep sleep) {
    // Making a WebKit view starts the web process where none runs.
    if (!environment->acquireWebProcess()) throw LoadError(LoadError::Case::contentProcessCannotStart);
    std::shared_ptr<MailWebView> view(new MailWebView(std::move(environment), std::move(mainExecutor),
                                                      sleep ? std::move(sleep) : systemUptimeSleep()));
    view->build();
    return view;
}

MailWebView::MailWebView(std::shared_ptr<RendererEnvironment> environment, asio::any_io_executor mainExecutor,
                         Sleep sleep)
    : onOpenLink(openWithDefaultHandler),
      clipboard(std::make_shared<SystemClipboard>()),
      environment_(std::move(environment)),
      executor_(std::move(mainExecutor)),
      sleep_(std::move(sleep)),
      schemeHandler_(std::make_shared<InlineImageSchemeHandler>(executor_)) {}

void MailWebView::build() {
    WebKitSettings* settings = webkit_settings_new();
    g_object_set(settings, "enable-javascript-markup", FALSE, "javascript-can-open-windows-automatically", FALSE,
                 "enable-fullscreen", FALSE, "media-playback-requires-user-gesture", TRUE,
                 "enable-back-forward-navigation-gestures", FALSE, "enable-developer-extras", FALSE, nullptr);
    contentManager_ = webkit_user_content_manager_new();
    // Related to a live view of the environment, so the views share its web process; the settings
    // and the content manager (with this view's scripts and rule list) stay this view's own. A
    // related view brings its network session, the environment's, and WebKit refuses a second.
    // A mail's page is a document to a reader; the role is fixed once the node is made.
    WebKitWebView* related = environment_->relatedView();
    webView_ = WEBKIT_WEB_VIEW(g_object_ref_sink(
        related != nullptr
            ? g_object_new(WEBKIT_TYPE_WEB_VIEW, "accessible-role", GTK_ACCESSIBLE_ROLE_DOCUMENT, "related-view", related, "settings", settings,
                           "user-content-manager", contentManager_, nullptr)
            : g_object_new(WEBKIT_TYPE_WEB_VIEW, "accessible-role", GTK_ACCESSIBLE_ROLE_DOCUMENT, "network-session", environment_->dataStore(), "settings", settings,
                           "user-content-manager", contentManager_, nullptr)));
    g_object_unref(settings);
    environment_->noteView(webView_);
    keepKeyHelpersOutOfFocusChain(webView_);
    const GdkRGBA clear{0, 0, 0, 0};  // the page is drawn on whatever the host shows behind it
    webkit_web_view_set_background_color(webView_, &clear);

    schemeHandler_->provider = environment_->inlineImages;
    WebKitInlineImageScheme::of(webkit_web_view_get_context(webView_)).attach(webView_, schemeHandler_);

    g_signal_connect(webView_, "decide-policy",
                     G_CALLBACK(+[](WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                    gpointer self) -> gboolean {
                         static_cast<MailWebView*>(self)->decide(decision, static_cast<int>(type));
                         return TRUE;
                     }),
                     this);
    g_signal_connect(webView_, "create",
                     G_CALLBACK(+[](WebKitWebView*, WebKitNavigationAction*, gpointer) -> GtkWidget* {
                         return nullptr;  // links meant for a new window went to the host at the decision
                     }),
                     nullptr);
    g_signal_connect(webView_, "load-changed", G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, gpointer data) {
                         auto* self = static_cast<MailWebView*>(data);
                         if (event == WEBKIT_LOAD_STARTED) {
                             self->pageStarted_ = true;
                         } else if (event == WEBKIT_LOAD_FINISHED) {
                             if (std::exchange(self->swallowFinish_, false) || !self->pageStarted_) return;
                             self->finishPendingLoad();
                         }
                     }),
                     this);
    g_signal_connect(webView_, "load-failed",
                     G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent, gchar*, GError* error, gpointer data) -> gboolean {
                         auto* self = static_cast<MailWebView*>(data);
                         // A page left for a newer one is cancelled; the newer load is not what failed.
                         self->swallowFinish_ = true;  // the finish that follows belongs to this failure
                         if (g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED) ||
                             !self->pageStarted_) {
                             return TRUE;
                         }
                         self->failPendingLoad(LoadError::Case::failed, error != nullptr ? error->message : "");
                         return TRUE;
                     }),
                     this);
    g_signal_connect(webView_, "web-process-terminated",
                     G_CALLBACK(+[](WebKitWebView*, WebKitWebProcessTerminationReason, gpointer self) {
                         auto* view = static_cast<MailWebView*>(self);
                         view->environment_->noteWebProcessEnded();
                         view->handleContentProcessTermination();
                     }),
                     this);
    g_signal_connect(webView_, "context-menu",
                     G_CALLBACK(+[](WebKitWebView*, WebKitContextMenu* menu, WebKitHitTestResult*,
                                    gpointer self) -> gboolean {
                         static_cast<MailWebView*>(self)->customizeMenu(menu);
                         return FALSE;
                     }),
                     this);

    // Each report's handler is connected before its name is registered, so no message is missed.
    addReporter(contentManager_, Rules::sizeHandlerName, heightUserScript(),
                G_CALLBACK(+[](WebKitUserContentManager*, JSCValue* value, gpointer self) {
                    static_cast<MailWebView*>(self)->handleSize(scriptValue(value));
                }),
                this);
    addReporter(contentManager_, Rules::hoverHandlerName, hoverUserScript(),
                G_CALLBACK(+[](WebKitUserContentManager*, JSCValue* value, gpointer self) {
                    static_cast<MailWebView*>(self)->handleHover(scriptValue(value));
                }),
                this);

    addReporter(contentManager_, Rules::focusHandlerName, focusUserScript(),
                G_CALLBACK(+[](WebKitUserContentManager*, JSCValue* value, gpointer self) {
                    static_cast<MailWebView*>(self)->handleFocus(scriptValue(value));
                }),
                this);

    // Seen before the page's own scroll handling, so a forwarded scroll never moves the page.
    scrollController_ = gtk_event_controller_scroll_new(GTK_EVENT_CONTROLLER_SCROLL_BOTH_AXES);
    gtk_event_controller_set_propagation_phase(scrollController_, GTK_PHASE_CAPTURE);
    g_signal_connect(scrollController_, "scroll",
                     G_CALLBACK(+[](GtkEventControllerScroll* controller, double dx, double dy,
                                    gpointer self) -> gboolean {
                         return static_cast<MailWebView*>(self)->handleScroll(GTK_EVENT_CONTROLLER(controller), dx,
                                                                              dy);
                     }),
                     this);
    gtk_widget_add_controller(GTK_WIDGET(webView_), scrollController_);  // the widget takes it

    // Sees each Tab the page is given, before the engine does.
    tabController_ = gtk_event_controller_key_new();
    gtk_event_controller_set_propagation_phase(tabController_, GTK_PHASE_CAPTURE);
    g_signal_connect(tabController_, "key-pressed",
                     G_CALLBACK(+[](GtkEventControllerKey* controller, guint keyval, guint, GdkModifierType,
                                    gpointer self) -> gboolean {
                         if (isTabKey(keyval)) {
                             static_cast<MailWebView*>(self)->noteTab(
                                 gtk_event_controller_get_current_event(GTK_EVENT_CONTROLLER(controller)));
                         }
                         return FALSE;
                     }),
                     this);
    gtk_widget_add_controller(GTK_WIDGET(webView_), tabController_);

    copyLinkAction_ = g_simple_action_new("copy-link", nullptr);
    g_signal_connect(copyLinkAction_, "activate", G_CALLBACK(+[](GSimpleAction*, GVariant*, gpointer data) {
                         auto* self = static_cast<MailWebView*>(data);
                         if (self->menuLink_) self->copyLink(*self->menuLink_);
                     }),
                     this);
}

MailWebView::~MailWebView() {
    g_signal_handlers_disconnect_by_data(webView_, this);
    g_signal_handlers_disconnect_by_data(contentManager_, this);
    g_signal_handlers_disconnect_by_data(scrollController_, this);
    g_signal_handlers_disconnect_by_data(tabController_, this);
    unwatchRoot();
    if (lastTab_ != nullptr) gdk_event_unref(lastTab_);
    g_signal_handlers_disconnect_by_data(copyLinkAction_, this);
    WebKitInlineImageScheme::of(webkit_web_view_get_context(webView_)).detach(webView_);
    g_object_unref(copyLinkAction_);
    g_object_unref(contentManager_);
    g_object_unref(webView_);
}

asio::awaitable<void> MailWebView::load(RenderedDocument document) {
    recoveries_ = 0;
    co_await performLoad(std::move(document));
}

asio::awaitable<void> MailWebView::performLoad(RenderedDocument document) {
    const auto self = shared_from_this();  // a page in flight keeps its view
    LoadInterval interval;
    const ContentRules::Compiled rules = co_await environment_->compiledRules();
    failPendingLoad(LoadError::Case::superseded);
    installContentRules(webView_, document.allowsRemoteImages ? *rules.allowImages : *rules.blockEverything);
    schemeHandler_->provider = environment_->inlineImages;
    schemeHandler_->remoteImages = document.allowsRemoteImages ? environment_->remoteImages : nullptr;
    std::map<std::string, std::string> messageIDs;
    for (const auto& message : document.messages) messageIDs.emplace(message.key, message.id);
    schemeHandler_->messageIDs = std::move(messageIDs);
    rendered_ = std::move(document);
    updateHoveredLink(std::nullopt);
    handleFocus({});  // the page that held a control is gone
    if (!environment_->acquireWebProcess()) throw LoadError(LoadError::Case::contentProcessCannotStart);
    ++expectedLoads_;
    const long long generation = ++loadGeneration_;
    const Duration limit = loadTimeout;
    std::function<void(std::shared_ptr<Resumer<bool>>)> registration = [&](std::shared_ptr<Resumer<bool>> resumer) {
        pendingLoad_ = std::move(resumer);
        pageStarted_ = false;
        swallowFinish_ = false;
        webkit_web_view_load_html(webView_, rendered_->html.c_str(), "about:blank");
        loadTimer_ = Task::spawn(executor_, [view = weak_from_this(), sleep = sleep_, limit, generation] {
            return expireLoad(view, sleep, limit, generation);
        });
    };
    co_await park<bool>(std::move(registration));
    try {
        co_await evaluate(std::string(Rules::afterLoadScript));
    } catch (...) {
        // Only makes the engine lay the page out; its answer does not matter.
    }
}

asio::awaitable<void> MailWebView::expireLoad(std::weak_ptr<MailWebView> view, Sleep sleep, Duration limit,
                                              long long generation) {
    // A wait cut short ends as the time-out would.
    (void)co_await sleptOut(std::move(sleep), limit, WaitErrors::dropped);
    const auto alive = view.lock();
    if (alive && alive->loadGeneration_ == generation && alive->pendingLoad_) {
        alive->failPendingLoad(LoadError::Case::timedOut);
    }
}

void MailWebView::finishPendingLoad() {
    endLoadTimer();
    if (auto pending = std::exchange(pendingLoad_, nullptr)) pending->resume(true);
}

void MailWebView::failPendingLoad(LoadError::Case which, std::string engineError) {
    endLoadTimer();
    if (auto pending = std::exchange(pendingLoad_, nullptr)) {
        pending->fail(std::make_exception_ptr(LoadError(which, std::move(engineError))));
    }
}

void MailWebView::endLoadTimer() {
    // Left to run out, it would wake the idle main loop long after its load ended.
    if (auto timer = std::exchange(loadTimer_, std::nullopt)) timer->cancel();
}

void MailWebView::reset() {
    failPendingLoad(LoadError::Case::superseded);
    ++loadGeneration_;
    rendered_.reset();
    schemeHandler_->messageIDs.clear();
    schemeHandler_->remoteImages = nullptr;
    updateHoveredLink(std::nullopt);
    handleFocus({});
    pageStarted_ = false;
    // Without a web process that can start, the view stays as it is: it shows no page either way,
    // and no load is expected of it.
    if (!environment_->acquireWebProcess()) return;
    ++expectedLoads_;
    webkit_web_view_load_html(webView_, "", "about:blank");
}

asio::awaitable<std::optional<ScriptValue>> MailWebView::evaluate(std::string script) {
    WebKitWebView* view = webView_;
    g_object_ref(view);
    std::function<asio::awaitable<ScriptAnswer>()> work = [view, script = std::move(script)] {
        return runScript(view, script);
    };
    std::exception_ptr error;
    ScriptAnswer answer;
    try {
        answer = co_await withDeadline<ScriptAnswer>(scriptTimeout, "A renderer script", std::move(work), sleep_);
    } catch (...) {
        error = std::current_exception();
    }
    g_object_unref(view);
    if (error) std::rethrow_exception(error);
    co_return answer;
}

asio::awaitable<double> MailWebView::contentHeight() {
    ScriptAnswer answer;
    try {
        answer = co_await evaluate(std::string(Rules::contentHeightScript));
    } catch (...) {
        logFailedMeasurement("The content height could not be measured");
        co_return 0;
    }
    co_return Rules::contentHeight(answer);
}

asio::awaitable<ContentSize> MailWebView::contentSize() {
    ScriptAnswer answer;
    try {
        answer = co_await evaluate(std::string(Rules::contentSizeScript));
    } catch (...) {
        logFailedMeasurement("The content size could not be measured");
        co_return ContentSize{};
    }
    co_return Rules::contentSize(answer);
}

asio::awaitable<std::vector<MessageFrame>> MailWebView::messageFrames() {
    if (!rendered_) co_return std::vector<MessageFrame>{};
    ScriptAnswer answer;
    try {
        answer = co_await evaluate(Rules::messageFramesScript());
    } catch (...) {
        logFailedMeasurement("The message frames could not be measured");
        co_return std::vector<MessageFrame>{};
    }
    co_return Rules::messageFrames(answer, rendered_ ? &*rendered_ : nullptr);
}

void MailWebView::scrollToMessage(const std::string& messageID, bool animated) {
    const auto script = Rules::scrollToMessageScript(rendered_ ? &*rendered_ : nullptr, messageID, animated);
    if (!script) return;
    const std::string world(Rules::worldName);
    webkit_web_view_evaluate_javascript(webView_, script->c_str(), static_cast<gssize>(script->size()), world.c_str(),
                                        nullptr, nullptr, nullptr, nullptr);
}

void MailWebView::updateHoveredLink(std::optional<LinkTarget> link) {
    if (link == hoveredLink_) return;
    hoveredLink_ = std::move(link);
    if (onHoverLink) onHoverLink(hoveredLink_);
}

void MailWebView::handleSize(const ScriptValue& body) {
    if (const auto height = Rules::reportedHeight(body, rendered_.has_value()); height && onContentHeightChange) {
        onContentHeightChange(*height);
    }
}

void MailWebView::handleHover(const ScriptValue& body) {
    const auto* href = std::get_if<std::string>(&body.value);
    if (href == nullptr) return;
    updateHoveredLink(Rules::hoveredLink(*href, rendered_ ? &*rendered_ : nullptr));
}

void MailWebView::setAccessibleName(std::string name) {
    accessibleName_ = std::move(name);
    if (!pageControl_) showAccessibleName();
}

void MailWebView::showAccessibleName() {
    auto* accessible = GTK_ACCESSIBLE(webView_);
    if (accessibleName_.empty()) {
        gtk_accessible_reset_property(accessible, GTK_ACCESSIBLE_PROPERTY_LABEL);
    } else {
        gtk_accessible_update_property(accessible, GTK_ACCESSIBLE_PROPERTY_LABEL, accessibleName_.c_str(), -1);
    }
}

void MailWebView::handleFocus(const ScriptValue& body) {
    const auto previousControl = pageControl_;
    pageControl_ = Rules::focusedControl(body);
    // The engine's own account of the page reaches the bus unplugged from the window's tree with this
    // toolkit, and a reader drops it, so the view itself carries the name, kind and state of the
    // page's control that holds the keyboard; a reader hears the focused node's name change.
    auto* accessible = GTK_ACCESSIBLE(webView_);
    if (!pageControl_) {
        showAccessibleName();
        gtk_accessible_reset_state(accessible, GTK_ACCESSIBLE_STATE_EXPANDED);
        return;
    }
    // Orca speaks a focused node's new name and nothing when it is the old one: a control named
    // as the one before it would pass unheard without the empty name between them.
    if (previousControl && Rules::accessibleName(*previousControl) == Rules::accessibleName(*pageControl_)) {
        gtk_accessible_update_property(accessible, GTK_ACCESSIBLE_PROPERTY_LABEL, "", -1);
    }
    gtk_accessible_update_property(accessible, GTK_ACCESSIBLE_PROPERTY_LABEL,
                                   Rules::accessibleName(*pageControl_).c_str(), -1);
    if (pageControl_->expanded) {
        gtk_accessible_update_state(accessible, GTK_ACCESSIBLE_STATE_EXPANDED, *pageControl_->expanded ? TRUE : FALSE, -1);
    } else {
        gtk_accessible_reset_state(accessible, GTK_ACCESSIBLE_STATE_EXPANDED);
    }
}

void MailWebView::decide(WebKitPolicyDecision* decision, int type) {
    const RenderedDocument* shown = rendered_ ? &*rendered_ : nullptr;
    switch (static_cast<WebKitPolicyDecisionType>(type)) {
        case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION: {
            const auto request = navigationRequest(
                webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision)));
            const auto verdict = Rules::decideNavigation(request, expectedLoads_, shown);
            if (verdict.takesExpectedLoad) --expectedLoads_;
            if (verdict.allow) {
                webkit_policy_decision_use(decision);
                return;
            }
            webkit_policy_decision_ignore(decision);
            if (verdict.openLink && onOpenLink) onOpenLink(*verdict.openLink);
            return;
        }
        case WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION: {
            const auto request = navigationRequest(
                webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision)));
            webkit_policy_decision_ignore(decision);
            if (auto link = Rules::newWindowLink(request, shown); link && onOpenLink) {
                onOpenLink(*link);
            }
            return;
        }
        case WEBKIT_POLICY_DECISION_TYPE_RESPONSE: {
            std::optional<std::string> url;
            WebKitURIResponse* response =
                webkit_response_policy_decision_get_response(WEBKIT_RESPONSE_POLICY_DECISION(decision));
            if (const char* uri = response != nullptr ? webkit_uri_response_get_uri(response) : nullptr) url = uri;
            if (Rules::allowsResponse(url)) {
                webkit_policy_decision_use(decision);
            } else {
                webkit_policy_decision_ignore(decision);
            }
            return;
        }
    }
    webkit_policy_decision_ignore(decision);
}

void MailWebView::handleContentProcessTermination() {
    if (pendingLoad_) {
        ++loadGeneration_;
        failPendingLoad(LoadError::Case::contentProcessEnded);
        return;
    }
    if (!rendered_) return;
    if (recoveries_ == 0) {
        recoveries_ = 1;
        asio::co_spawn(executor_, recover(shared_from_this(), *rendered_), asio::detached);
        return;
    }
    handBackLostPage();
}

void MailWebView::handBackLostPage() {
    const RenderedDocument lost = *rendered_;
    reset();
    // A copy: the host may replace the callback while it runs.
    if (const auto failure = onContentProcessFailure) failure(lost);
}

asio::awaitable<void> MailWebView::recover(std::shared_ptr<MailWebView> view, RenderedDocument document) {
    try {
        co_await view->performLoad(std::move(document));
    } catch (const LoadError& error) {
        // A page whose process cannot start again is lost as surely as one whose process ended
        // twice, and no second end will come to say so.
        if (error.which() == LoadError::Case::contentProcessCannotStart && view->rendered_) view->handBackLostPage();
    } catch (...) {
        // The host learns of a page it cannot keep only through a second end of its process.
    }
}

void MailWebView::customizeMenu(WebKitContextMenu* menu) {
    std::vector<WebKitContextMenuItem*> items;
    std::vector<Rules::MenuItemKind> kinds;
    for (GList* node = webkit_context_menu_get_items(menu); node != nullptr; node = node->next) {
        auto* item = static_cast<WebKitContextMenuItem*>(node->data);
        items.push_back(WEBKIT_CONTEXT_MENU_ITEM(g_object_ref(item)));
        kinds.push_back(menuItemKind(item));
    }
    const bool offerCopyLink = hoveredLink_.has_value() && strings.has_value();
    menuLink_ = offerCopyLink ? hoveredLink_ : std::nullopt;
    const std::vector<int> plan = Rules::contextMenuPlan(kinds, offerCopyLink);
    webkit_context_menu_remove_all(menu);
    for (const int index : plan) {
        if (index == Rules::kCopyLinkItem) {
            webkit_context_menu_append(menu, webkit_context_menu_item_new_from_gaction(
                                                 G_ACTION(copyLinkAction_), strings->copyLink.c_str(), nullptr));
        } else {
            webkit_context_menu_append(menu, items[static_cast<std::size_t>(index)]);
        }
    }
    for (auto* item : items) g_object_unref(item);
}

void MailWebView::copyHoveredLink() {
    if (hoveredLink_) copyLink(*hoveredLink_);
}

void MailWebView::copyLink(const LinkTarget& link) const {
    const std::shared_ptr<Clipboard> target = environment_->clipboard ? environment_->clipboard : clipboard;
    if (target) target->setText(link.url.text());
}

void MailWebView::noteTab(GdkEvent* event) {
    if (event == nullptr || event == lastTab_) return;  // the engine's own second pass of it
    if (lastTab_ != nullptr) gdk_event_unref(lastTab_);
    lastTab_ = gdk_event_ref(event);
    watchRoot();
}

bool MailWebView::swallowsHandedOnTab(GdkEvent* event) const {
    if (event == nullptr || event != lastTab_) return false;
    GtkRoot* root = gtk_widget_get_root(GTK_WIDGET(webView_));
    GtkWidget* focus = root != nullptr ? gtk_root_get_focus(root) : nullptr;
    // A Tab the page gave back while it keeps the keyboard is the window's to handle.
    if (focus != nullptr && (focus == GTK_WIDGET(webView_) || gtk_widget_is_ancestor(focus, GTK_WIDGET(webView_)))) {
        return false;
    }
    // The window never saw this Tab, which would have shown the rings: a move by key shows them.
    if (GTK_IS_WINDOW(root)) gtk_window_set_focus_visible(GTK_WINDOW(root), TRUE);
    return true;
}

void MailWebView::watchRoot() {
    auto* root = GTK_WIDGET(gtk_widget_get_root(GTK_WIDGET(webView_)));
    if (root == watchedRoot_) return;
    unwatchRoot();
    if (root == nullptr) return;
    watchedRoot_ = root;
    g_object_add_weak_pointer(G_OBJECT(root), reinterpret_cast<gpointer*>(&watchedRoot_));
    // In the capture phase: the window's own Tab, which would move the keyboard again, comes later.
    rootWatch_ = gtk_event_controller_key_new();
    gtk_event_controller_set_propagation_phase(rootWatch_, GTK_PHASE_CAPTURE);
    g_signal_connect(rootWatch_, "key-pressed",
                     G_CALLBACK(+[](GtkEventControllerKey* controller, guint, guint, GdkModifierType,
                                    gpointer self) -> gboolean {
                         return static_cast<MailWebView*>(self)->swallowsHandedOnTab(
                             gtk_event_controller_get_current_event(GTK_EVENT_CONTROLLER(controller)));
                     }),
                     this);
    gtk_widget_add_controller(root, rootWatch_);  // the window takes it
}

void MailWebView::unwatchRoot() {
    if (watchedRoot_ != nullptr) {
        g_signal_handlers_disconnect_by_data(rootWatch_, this);
        gtk_widget_remove_controller(watchedRoot_, rootWatch_);
        g_object_remove_weak_pointer(G_OBJECT(watchedRoot_), reinterpret_cast<gpointer*>(&watchedRoot_));
    }
    watchedRoot_ = nullptr;
    rootWatch_ = nullptr;
}

bool MailWebView::handleScroll(GtkEventController* controller, double dx, double dy) {
    if (!Rules::forwardsScroll(scrollsWithEnclosingView_, dx, dy)) return false;
    GtkWidget* enclosing = gtk_widget_get_ancestor(GTK_WIDGET(webView_), GTK_TYPE_SCROLLED_WINDOW);
    if (enclosing == nullptr) return false;
    GtkAdjustment* adjustment = gtk_scrolled_window_get_vadjustment(GTK_SCROLLED_WINDOW(enclosing));
    double step = dy;
    if (gtk_event_controller_scroll_get_unit(GTK_EVENT_CONTROLLER_SCROLL(controller)) == GDK_SCROLL_UNIT_WHEEL) {
        // A wheel notch moves as far as it would in the scrolled window itself.
        step = dy * std::pow(gtk_adjustment_get_page_size(adjustment), 2.0 / 3.0);
    }
    gtk_adjustment_set_value(adjustment, gtk_adjustment_get_value(adjustment) + step);
    return true;
}

}  // namespace velmo
