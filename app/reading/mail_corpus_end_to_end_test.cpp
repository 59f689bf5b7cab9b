// The mail corpus (tests/mail-corpus, and the 10,000-deep nesting made at test time; the 5 MB
// mail, which would cost every shard a long sync, is bench_mail_corpus's) from the loopback
// fake Gmail to the reading pane: synced by the real engine into a store file, opened by the pane
// model and shown by the pane's document bodies on the real engine under Xvfb. Hostile mail must
// run nothing and fetch nothing; real mail must read as its sender meant.
#include <gtest/gtest.h>
#include <gtkmm/window.h>
#include <webkit/webkit.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/renderer/webkit_test_support.hpp"
// The rest after it.
#include "app/design/styled_button.hpp"
#include "app/reading/message_bodies.hpp"
#include "app/reading/pane_rendering.hpp"
#include "app/renderer/mail_document_view.hpp"
#include "app/renderer/mail_web_view.hpp"
#include "app/renderer/pooled_mail_web_view.hpp"
#include "app/renderer/renderer_environment.hpp"
#include "app/renderer/webkit_content_rule_list_store.hpp"
#include "platform/files/temporary_directory.hpp"
#include "platform/process/python_tool.hpp"
#include "platform/encoding/base64.hpp"
#include "tools/action-kill/fake_gmail_account_stack.hpp"
#include "tools/fake-gmail/fake_gmail_server.hpp"
#include "tools/source-tree/source_tree.hpp"
#include "ui/reading/thread_pane_model.hpp"
#include "ui/renderer/mail_web_view_rules.hpp"
#include "ui/sources/store_inbox_source.hpp"

namespace velmo {
namespace {

using webkit_test::LoopbackServers;
using webkit_test::LoopExecutor;

constexpr std::string_view kCanaryWorld = "velmo-canary";
constexpr std::string_view kCanaryHandler = "velmoCanary";

// Runs in a world of its own from the start of every page: reports the page's start, a thread
// page once its elements are there, and any change a page script makes to the marker every hostile
// script of the corpus sets. Page scripts cannot reach it: its globals are its world's own.
constexpr std::string_view kCanaryScript = R"JS((() => {
  const post = (text) => window.webkit.messageHandlers.velmoCanary.postMessage(text);
  post('start');
  document.addEventListener('DOMContentLoaded', () => {
    if (document.querySelector('article')) post('page');
  });
  new MutationObserver((records) => {
    for (const record of records) post('ran ' + record.target.nodeName);
  }).observe(document, {subtree: true, attributes: true, attributeFilter: ['data-ran']});
})();)JS";

// Sends every event a handler of the corpus listens for to every element of the page, so that a
// handler that survived would run.
constexpr std::string_view kPokeScript = R"JS((() => {
  const kinds = ['mouseover', 'mouseenter', 'focus', 'blur', 'load', 'error', 'toggle', 'pageshow', 'resize',
                 'begin', 'start', 'animationstart', 'input', 'change'];
  for (const element of document.querySelectorAll('*')) {
    for (const kind of kinds) element.dispatchEvent(new Event(kind));
  }
  return document.documentElement.hasAttribute('data-ran');
})())JS";

struct CorpusMail {
    std::string name;  // "hostile/script": its file under tests/mail-corpus without ".eml"
    std::string id;    // "hostile-script"; its thread is "t-" and the id
};

std::string messageIDOf(const std::string& name) {
    std::string id = name;
    std::replace(id.begin(), id.end(), '/', '-');
    return id;
}

// The corpus in the fake Gmail and synced into one store, for every test of the file.
class SyncedCorpus {
public:
    SyncedCorpus() {
        const auto read = runPythonTool(sourceTreePath("tools/mail_corpus.py"),
                                        {sourceTreePath("tests/mail-corpus"), "--remote", images.httpsURL(""),
                                         "--deep"},
                                        "");
        if (!read || read->exitStatus != 0) throw std::runtime_error("tools/mail_corpus.py failed");
        std::istringstream lines(read->output);
        for (std::string line; std::getline(lines, line);) {
            const auto record = nlohmann::json::parse(line);
            CorpusMail mail{record["name"].get<std::string>(), messageIDOf(record["name"].get<std::string>())};
            FakeGmailMessage message{
                .id = mail.id,
                .threadId = "t-" + mail.id,
                .labelIds = {"INBOX"},
                .text = record["text"].get<std::string>(),
                .internalDate = record["internalDate"].get<std::int64_t>(),
                .mime = Base64::decodeStrict(record["mime"].get<std::string>()),
                .payload = record["payload"].dump(),
            };
            for (const auto& header : record["headers"]) {
                message.headers.emplace_back(header[0].get<std::string>(), header[1].get<std::string>());
            }
            for (const auto& attachment : record["attachments"]) {
                message.attachments.push_back({.id = attachment["id"].get<std::string>(),
                                               .filename = attachment["filename"].get<std::string>(),
                                               .mimeType = attachment["mimeType"].get<std::string>(),
                                               .data = Base64::decodeStrict(attachment["data"].get<std::string>()).value_or("")});
            }
            server.mailbox().addMessage(std::move(message));
            mails.push_back(std::move(mail));
        }
        stack = std::make_unique<FakeGmailAccountStack>(
            FakeGmailAccountStack::Options{.gmailBaseUrl = server.baseUrl(), .folder = folder.path()});
        stack->signIn();
        stack->sync();
    }

    [[nodiscard]] std::vector<CorpusMail> named(std::string_view prefix) const {
        std::vector<CorpusMail> found;
        for (const auto& mail : mails) {
            if (mail.name.starts_with(prefix)) found.push_back(mail);
        }
        return found;
    }
    [[nodiscard]] CorpusMail mail(std::string_view name) const {
        for (const auto& mail : mails) {
            if (mail.name == name) return mail;
        }
        throw std::invalid_argument("no such corpus mail");
    }

    LoopbackServers images;  // every "https://remote.test" address of the corpus reaches it
    FakeGmailServer server;
    TemporaryDirectory folder;
    std::unique_ptr<FakeGmailAccountStack> stack;
    std::vector<CorpusMail> mails;
};

// What the server was asked since the last drain.
std::vector<std::string> drain(webkit_test::Recorded& recorded) {
    std::lock_guard lock(recorded.mutex);
    return std::exchange(recorded.paths, {});
}

// What one web view's canary and network log saw.
struct ViewLog {
    WebKitWebView* view = nullptr;
    std::vector<std::string> canary;
    std::vector<std::string> requests;  // every URI the page asked the network session for
};

class MailCorpusEndToEnd : public ::testing::Test {
protected:
    static void SetUpTestSuite() { corpus_ = new SyncedCorpus(); }
    static void TearDownTestSuite() {
        delete corpus_;
        corpus_ = nullptr;
    }

    void SetUp() override {
        pane = ThreadPaneModel::make(corpus().stack->source(), nullptr, *Calendar::gregorian("UTC"),
                                     *Locale::named("en-US"), [] { return WallTime::clock::now(); },
                                     loop.io.get_executor());
        rendering = std::make_shared<PaneRendering>(
            loop.io.get_executor(), std::make_shared<WebKitContentRuleListStore>(folder.file("content-rules").string()));
        corpus().images.trustIn(rendering->environment->dataStore());
        rendering->environment->remoteImages = corpus().images.remoteImages();
        rendering->start(*pane);
        // Every view the pool will lend carries the canary and the log from its first page on.
        const auto pool = rendering->rendering->pool();
        loop.run(warmedUp(pool));
        for (const auto& view : pool->idle()) watch(pooledMailWebView(*view).mailWebView().webView());
        window.set_default_size(700, 600);
        window.present();
    }

    void TearDown() override {
        closeBody();
        window.unset_child();
        // A load still in flight keeps its view, and the view its scheme handler on this test's
        // loop: every page must have ended before the loop goes.
        settle();
        for (auto& log : logs) flushScripts(log->view);
        for (auto& log : logs) {
            g_signal_handlers_disconnect_by_data(log->view, log.get());
            g_signal_handlers_disconnect_by_data(webkit_web_view_get_user_content_manager(log->view), log.get());
            g_object_unref(log->view);
        }
        // The pane's reading of the thread waits on the loop: it must have ended before the loop goes.
        const auto reading = pane->task.get();
        pane->open(std::nullopt);
        if (reading) {
            EXPECT_TRUE(iterateMainLoopUntil([&] { return reading->isFinished(); }));
        }
        rendering.reset();
    }

    static SyncedCorpus& corpus() { return *corpus_; }

    static asio::awaitable<bool> warmedUp(std::shared_ptr<MailWebViewPool> pool) {
        co_await pool->warmUp();
        co_return true;
    }

    void watch(WebKitWebView* view) {
        auto log = std::make_unique<ViewLog>();
        log->view = WEBKIT_WEB_VIEW(g_object_ref(view));
        WebKitUserContentManager* manager = webkit_web_view_get_user_content_manager(view);
        const std::string signal = "script-message-received::" + std::string(kCanaryHandler);
        g_signal_connect(manager, signal.c_str(), G_CALLBACK(+[](WebKitUserContentManager*, JSCValue* value, gpointer data) {
                             char* text = jsc_value_to_string(value);
                             static_cast<ViewLog*>(data)->canary.emplace_back(text != nullptr ? text : "");
                             g_free(text);
                         }),
                         log.get());
        webkit_user_content_manager_register_script_message_handler(manager, std::string(kCanaryHandler).c_str(),
                                                                    std::string(kCanaryWorld).c_str());
        WebKitUserScript* script = webkit_user_script_new_for_world(
            std::string(kCanaryScript).c_str(), WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
            WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, std::string(kCanaryWorld).c_str(), nullptr, nullptr);
        webkit_user_content_manager_add_script(manager, script);
        webkit_user_script_unref(script);
        g_signal_connect(view, "resource-load-started",
                         G_CALLBACK(+[](WebKitWebView*, WebKitWebResource*, WebKitURIRequest* request, gpointer data) {
                             const char* uri = webkit_uri_request_get_uri(request);
                             static_cast<ViewLog*>(data)->requests.emplace_back(uri != nullptr ? uri : "");
                         }),
                         log.get());
        logs.push_back(std::move(log));
    }

    // The thread of the mail opened in the pane, once its body has arrived.
    ThreadMessage openThread(const CorpusMail& mail) {
        ThreadSummary summary;
        summary.id = ThreadID{corpus().stack->accountID(), "t-" + mail.id};
        summary.subject = mail.name;
        pane->open(summary);
        const bool arrived = iterateMainLoopUntil([&] {
            return !pane->messages->empty() && pane->messages.get()[0].id == mail.id &&
                   pane->messages.get()[0].hasBody();
        });
        if (!arrived) throw std::runtime_error("the body of " + mail.name + " never arrived");
        return pane->messages.get()[0];
    }

    MailWebView* shownView() const {
        if (!body || !body->page() || !body->page()->coordinator().current) return nullptr;
        return &pooledMailWebView(*body->page()->coordinator().current).mailWebView();
    }

    ViewLog& logOf(const MailWebView& view) {
        for (auto& log : logs) {
            if (log->view == view.webView()) return *log;
        }
        throw std::runtime_error("a view the pool made after its warm-up carries no canary");
    }

    // The message's document body in the window, once its page is shown and measured. The pool may
    // make a view after its warm-up (in place of one it let go); such a view is watched once it is
    // idle, and the page is shown again, so the canary sees it from the first page on.
    MailWebView& showBody(const ThreadMessage& message) {
        for (int attempt = 0;; ++attempt) {
            closeBody();
            settle();
            for (const auto& view : rendering->rendering->pool()->idle()) {
                WebKitWebView* web = pooledMailWebView(*view).mailWebView().webView();
                if (!isWatched(web)) watch(web);
            }
            for (auto& log : logs) {
                log->canary.clear();
                log->requests.clear();
            }
            body = std::make_unique<DocumentBody>(message, pane, hovered, rendering->rendering);
            window.set_child(*body);
            if (!iterateMainLoopUntil([&] { return shownView() != nullptr && body->height().has_value(); })) {
                throw std::runtime_error("the page of " + message.id + " was never shown");
            }
            if (isWatched(shownView()->webView()) || attempt > 0) return *shownView();
        }
    }

    bool isWatched(const WebKitWebView* view) const {
        return std::any_of(logs.begin(), logs.end(), [view](const auto& log) { return log->view == view; });
    }

    void closeBody() {
        if (!body) return;
        window.unset_child();
        body.reset();
    }

    // Waits for a script run after every script the view was asked to run: the engine answers a
    // view's scripts in order, so none of the view's own measurements is still on its way.
    static void flushScripts(WebKitWebView* view) {
        bool answered = false;
        const std::string world(MailWebViewRules::worldName);
        webkit_web_view_evaluate_javascript(
            view, "0", -1, world.c_str(), nullptr, nullptr,
            [](GObject* source, GAsyncResult* result, gpointer data) {
                JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, nullptr);
                if (value != nullptr) g_object_unref(value);
                *static_cast<bool*>(data) = true;
            },
            &answered);
        EXPECT_TRUE(iterateMainLoopUntil([&] { return answered; }));
    }

    // Waits until no view is loading, watched or kept idle by the pool (which may have made one
    // after its warm-up), then forgets what the servers were asked: late requests of a page the
    // reader left must not count against the next one.
    void settle() {
        EXPECT_TRUE(iterateMainLoopUntil([&] {
            const auto& idle = rendering->rendering->pool()->idle();
            return std::none_of(logs.begin(), logs.end(),
                                [](const auto& log) { return webkit_web_view_is_loading(log->view) != FALSE; }) &&
                   std::none_of(idle.begin(), idle.end(), [](const auto& view) {
                       return webkit_web_view_is_loading(pooledMailWebView(*view).mailWebView().webView()) != FALSE;
                   });
        }));
        drain(corpus().images.httpsRequests);
        drain(corpus().images.httpRequests);
    }

    std::optional<ScriptValue> evaluate(MailWebView& view, const std::string& script) {
        return loop.run(view.evaluate(script));
    }
    std::string text(MailWebView& view, const std::string& script) {
        const auto value = evaluate(view, script);
        const std::string* got = value ? std::get_if<std::string>(&value->value) : nullptr;
        return got ? *got : std::string();
    }
    bool truth(MailWebView& view, const std::string& script) {
        const auto value = evaluate(view, script);
        const bool* got = value ? std::get_if<bool>(&value->value) : nullptr;
        return got != nullptr && *got;
    }

    GtkStarted gtk;
    LoopExecutor loop;
    TemporaryDirectory folder;
    std::shared_ptr<ThreadPaneModel> pane;
    std::shared_ptr<PaneRendering> rendering;
    Observable<std::optional<LinkTarget>> hovered;
    Gtk::Window window;
    std::unique_ptr<DocumentBody> body;
    std::vector<std::unique_ptr<ViewLog>> logs;

private:
    static SyncedCorpus* corpus_;
};

SyncedCorpus* MailCorpusEndToEnd::corpus_ = nullptr;

bool isPrivateLoad(const std::string& uri) { return uri == "about:blank" || uri.starts_with("velmo-cid:"); }

bool isImagePath(const std::string& path) {
    const std::string bare = path.substr(0, path.find('?'));
    // A cursor is fetched as an image too; the corpus names "/forbidden/" what must never load.
    return (bare.ends_with(".png") || bare.ends_with(".cur")) && bare.find("/ran") == std::string::npos &&
           bare.find("/forbidden/") == std::string::npos;
}

// Every host the pages asked the proxy for is the servers' web name: none of this machine's own.
void expectOnlyTheRemoteHost(webkit_test::Recorded& proxied) {
    for (const auto& host : drain(proxied)) {
        EXPECT_TRUE(host == LoopbackServers::kHost || host.starts_with(std::string(LoopbackServers::kHost) + ":"))
            << "asked the proxy for " << host;
    }
}

TEST_F(MailCorpusEndToEnd, HostileMailRunsNothingAndFetchesOnlyImagesOnceTheReaderAllowsThem) {
    auto hostile = corpus().named("hostile/");
    hostile.push_back(corpus().mail("generated/deep-nesting"));
    ASSERT_GE(hostile.size(), 10u);
    std::size_t imagesFetched = 0;
    // Images a page the reader allowed started may reach the server after its mail was left, so a
    // later mail's server check leaves them out; its view's own log still sees any load it makes.
    std::set<std::string> allowedPaths;
    for (const auto& mail : hostile) {
        SCOPED_TRACE(mail.name);
        const ThreadMessage message = openThread(mail);
        ASSERT_TRUE(message.isDocument());
        MailWebView& view = showBody(message);
        std::vector<LinkTarget> opened;
        view.onOpenLink = [&opened](const LinkTarget& target) { opened.push_back(target); };
        ViewLog& log = logOf(view);

        EXPECT_FALSE(truth(view, std::string(kPokeScript)));
        // A round trip through the page after the events, so a report they caused has arrived.
        EXPECT_FALSE(truth(view, "document.documentElement.hasAttribute('data-ran')"));
        EXPECT_NE(std::find(log.canary.begin(), log.canary.end(), "page"), log.canary.end())
            << "the canary never saw the page";
        for (const auto& report : log.canary) EXPECT_EQ(report.rfind("ran", 0), std::string::npos) << report;
        for (const auto& uri : log.requests) EXPECT_TRUE(isPrivateLoad(uri)) << uri;
        for (const auto& path : drain(corpus().images.httpsRequests)) {
            if (!allowedPaths.contains(path)) ADD_FAILURE() << "fetched before allowed: " << path;
        }
        EXPECT_TRUE(opened.empty());
        EXPECT_EQ(text(view, "location.href"), "about:blank");
        // Not even as text may an address the blocked page must not load stand in it.
        EXPECT_FALSE(truth(view, "document.documentElement.outerHTML.includes('/forbidden/')"));
        expectOnlyTheRemoteHost(corpus().images.proxy->hosts);

        if (!body->imagesLine().get_visible()) continue;
        // The reader lets this message's images load: images may go out, nothing else.
        const std::int64_t blocked = body->rendered()->fingerprint;
        g_signal_emit_by_name(body->loadImagesButton().button().gobj(), "clicked");
        const auto allowedShown = [&] {
            return body->rendered()->allowsRemoteImages && body->rendered()->fingerprint != blocked && shownView() &&
                   shownView()->rendered() && shownView()->rendered()->fingerprint == body->rendered()->fingerprint &&
                   body->height().has_value();
        };
        ASSERT_TRUE(iterateMainLoopUntil(allowedShown));
        if (!isWatched(shownView()->webView())) {
            // The pool made the allowed page's view after its warm-up. The pane keeps the allowance,
            // so the message shows again, allowed, on a watched view; what went out meanwhile counts.
            const auto early = drain(corpus().images.httpsRequests);
            for (const auto& path : early) EXPECT_TRUE(isImagePath(path)) << path;
            imagesFetched += early.size();
            allowedPaths.insert(early.begin(), early.end());
            showBody(message);
            ASSERT_TRUE(iterateMainLoopUntil(allowedShown));
        }
        MailWebView& allowed = *shownView();
        ASSERT_TRUE(iterateMainLoopUntil([&] { return text(allowed, "document.readyState") == "complete"; }));
        EXPECT_FALSE(truth(allowed, std::string(kPokeScript)));
        ViewLog& allowedLog = logOf(allowed);
        EXPECT_NE(std::find(allowedLog.canary.begin(), allowedLog.canary.end(), "page"), allowedLog.canary.end());
        for (const auto& report : allowedLog.canary) EXPECT_EQ(report.rfind("ran", 0), std::string::npos) << report;
        // The page names each web image under the remote-image scheme, which the application fetches.
        const std::string images = std::string(kRemoteImageScheme) + ":" + corpus().images.httpsURL("/");
        for (const auto& uri : allowedLog.requests) {
            EXPECT_TRUE(isPrivateLoad(uri) || (uri.starts_with(images) && isImagePath(uri))) << uri;
            if (uri.starts_with(images)) allowedPaths.insert("/" + uri.substr(images.size(), uri.find('?') - images.size()));
        }
        const auto asked = drain(corpus().images.httpsRequests);
        for (const auto& path : asked) EXPECT_TRUE(isImagePath(path)) << path;
        allowedPaths.insert(asked.begin(), asked.end());
        imagesFetched += asked.size();
        expectOnlyTheRemoteHost(corpus().images.proxy->hosts);
    }
    // The log and the server see what does go out: the allowed images.
    EXPECT_GT(imagesFetched, 0u);
    // The canary sees what any script does to the page: here one of the view's own world.
    MailWebView& view = *shownView();
    ViewLog& log = logOf(view);
    evaluate(view, "document.documentElement.setAttribute('data-ran', '1'); 0");
    ASSERT_TRUE(iterateMainLoopUntil([&] {
        return std::find(log.canary.begin(), log.canary.end(), "ran HTML") != log.canary.end();
    }));
    EXPECT_TRUE(drain(corpus().images.httpRequests).empty());
}

TEST_F(MailCorpusEndToEnd, EverySanitisedPageReadByAnotherParserHoldsNothingThatRuns) {
    std::string lines;
    std::vector<std::string> names;
    for (const auto& mail : corpus().mails) {
        const ThreadMessage message = openThread(mail);
        if (!message.isDocument()) continue;  // plain text is drawn by the pane, not by a page
        const auto input = pane->renderDocument(message);
        ASSERT_TRUE(input.has_value()) << mail.name;
        const RenderedDocument page =
            DocumentRenderer{RendererTheme::standard(), {"Show quoted text", "Hide quoted text", "Copy link"}}.render(
                *input);
        lines += nlohmann::json(page.html).dump() + "\n";
        names.push_back(mail.name);
    }
    ASSERT_GE(names.size(), 14u);  // the hostile mails, the deep nesting and the laid-out real mail
    const auto result = runPythonTool(sourceTreePath("tools/sanitized_page_check.py"), {}, lines);
    ASSERT_TRUE(result.has_value()) << "python3 is not installed (scripts/setup installs it)";
    ASSERT_EQ(result->exitStatus, 0) << "tools/sanitized_page_check.py failed (scripts/setup installs python3-html5lib)";
    std::istringstream answers(result->output);
    std::size_t index = 0;
    for (std::string line; std::getline(answers, line); ++index) {
        ASSERT_LT(index, names.size());
        SCOPED_TRACE(names[index]);
        const auto found = nlohmann::json::parse(line);
        EXPECT_EQ(found["scripts"], 0);
        EXPECT_EQ(found["handlers"], nlohmann::json::array());
        EXPECT_EQ(found["scriptUrls"], nlohmann::json::array());
        EXPECT_EQ(found["outside"], nlohmann::json::array());
        EXPECT_GT(found["elements"].get<int>(), 4);  // more than the page's frame: the mail is there
    }
    EXPECT_EQ(index, names.size());
}

// The reader's own text of a message the pane shows as conversation, and its whole text.
struct CorpusConversationText {
    std::string own;
    std::optional<std::string> full;
};

CorpusConversationText conversationText(const ThreadMessage& message) {
    const auto* conversation = std::get_if<ThreadMessage::Conversation>(&message.content);
    if (conversation == nullptr) return {};
    CorpusConversationText text;
    for (const auto& block : conversation->own.get()) {
        if (block.kind == TextBlock::Kind::paragraph) text.own += block.text.text + "\n";
    }
    if (conversation->full) text.full = conversation->full->get();
    return text;
}

TEST_F(MailCorpusEndToEnd, QuotedHistoryIsFoldedWithItsAttributionInEveryQuotingStyle) {
    // Mail between people reads as conversation: the reply shows, and the line that introduces the
    // quote goes with the five levels below it into the folded whole text.
    struct Case {
        std::string name;
        std::string attribution;
        std::string deepest;
    };
    const std::vector<Case> cases = {
        {"real/quoted-gmail", "Ann Lee <ann@example.com> wrote:", "The rota for January is open."},
        {"real/quoted-thunderbird", "On 15/12/2026 19:00, Ann Lee wrote:", "Rehearsal on Thursday."},
        {"real/quoted-outlook", "Sent: Tuesday, December 15, 2026 4:00 PM", "First: invoice 2231 attached."},
        {"real/quoted-plain", "Ann Lee <ann@example.com> wrote:", "Engineering works this weekend."},
    };
    for (const auto& [name, attribution, deepest] : cases) {
        SCOPED_TRACE(name);
        const CorpusConversationText text = conversationText(openThread(corpus().mail(name)));
        EXPECT_NE(text.own.find("Fifth reply on top."), std::string::npos) << text.own;
        EXPECT_EQ(text.own.find(attribution), std::string::npos) << text.own;
        EXPECT_EQ(text.own.find("Fourth"), std::string::npos) << text.own;
        ASSERT_TRUE(text.full.has_value());
        EXPECT_NE(text.full->find(attribution), std::string::npos) << *text.full;
        EXPECT_NE(text.full->find(deepest), std::string::npos) << *text.full;
    }
}

TEST_F(MailCorpusEndToEnd, CharsetsAndRightToLeftTextReadAsWritten) {
    struct Case {
        std::string name;
        std::string expected;
    };
    // Mail between people, decoded into the pane's text.
    const std::vector<Case> conversations = {
        {"real/charset-latin1", "La réunion du comité aura lieu à Besançon, près de la forêt."},
        {"real/charset-koi8r", "Здравствуйте, Анна!"},
        {"real/charset-windows-1252", "“Smart quotes” — and an en dash – for 5–10 people; price €30."},
    };
    for (const auto& [name, expected] : conversations) {
        SCOPED_TRACE(name);
        const CorpusConversationText text = conversationText(openThread(corpus().mail(name)));
        EXPECT_NE(text.own.find(expected), std::string::npos) << text.own;
    }
    // Laid-out mail, decoded into the page.
    const std::vector<Case> pages = {
        {"real/charset-shift-jis", "田中さん、こんにちは。"},
        {"real/rtl", "שלום אן, המבצע מתחיל ביום שישי."},
    };
    for (const auto& [name, expected] : pages) {
        SCOPED_TRACE(name);
        const ThreadMessage message = openThread(corpus().mail(name));
        ASSERT_TRUE(message.isDocument());
        MailWebView& view = showBody(message);
        const std::string shown = text(view, "document.body.innerText");
        EXPECT_NE(shown.find(expected), std::string::npos) << shown;
    }
    MailWebView& rtl = showBody(openThread(corpus().mail("real/rtl")));
    EXPECT_EQ(text(rtl, "(() => { for (const p of document.querySelectorAll('p')) "
                        "if (p.textContent.includes('مرحبا')) return getComputedStyle(p).direction; return ''; })()"),
              "rtl");
}

TEST_F(MailCorpusEndToEnd, ANewsletterShowsItsInlineImageCountsItsTrackersAndOpensALinkOnlyWhenClicked) {
    const CorpusMail newsletter = corpus().mail("real/newsletter");
    const ThreadMessage message = openThread(newsletter);
    // The inline part comes from the store once the sync has fetched it (else from Gmail, which a
    // loaded machine can make later than the page waits): the page is shown once it is there.
    const ThreadID thread{corpus().stack->accountID(), "t-" + newsletter.id};
    ASSERT_TRUE(iterateMainLoopUntil([&] {
        return loop.run(corpus().stack->source()->inlineImage("masthead@news.example.org", newsletter.id, thread))
            .has_value();
    }));
    ASSERT_TRUE(message.isDocument());
    MailWebView& view = showBody(message);
    std::vector<LinkTarget> opened;
    view.onOpenLink = [&opened](const LinkTarget& target) { opened.push_back(target); };
    ViewLog& log = logOf(view);

    EXPECT_EQ(text(view, "String(document.querySelector('img[src^=\"velmo-cid:\"]').naturalWidth)"), "2");
    // The open pixel is a tracker; the remote photo waits for the reader; the article's link lost
    // its campaign parameters.
    EXPECT_EQ(body->rendered()->messages.front().removedTrackerCount, 1);
    EXPECT_EQ(body->rendered()->messages.front().blockedRemoteImageCount, 1);
    ASSERT_TRUE(iterateMainLoopUntil([&] { return pane->documentTracking->contains(newsletter.id); }));
    EXPECT_EQ(pane->trackingReport(pane->messages.get()[0]), TrackingReport(1, 1));

    // Hovering and time open nothing; a click opens the cleaned address through the view's opener,
    // and the page itself goes nowhere.
    EXPECT_TRUE(truth(view, "(() => { const a = document.querySelector('a[href^=\"velmo-link:\"]'); "
                            "a.dispatchEvent(new MouseEvent('mouseover', {bubbles: true})); return true; })()"));
    EXPECT_TRUE(opened.empty());
    evaluate(view, "document.querySelector('a[href^=\"velmo-link:\"]').click(); 0");
    ASSERT_TRUE(iterateMainLoopUntil([&] { return !opened.empty(); }));
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened.front().url.text(), "https://news.example.org/articles/pruning?id=42");
    EXPECT_EQ(text(view, "location.href"), "about:blank");
    for (const auto& uri : log.requests) EXPECT_TRUE(isPrivateLoad(uri)) << uri;
    EXPECT_TRUE(std::any_of(log.requests.begin(), log.requests.end(),
                            [](const std::string& uri) { return uri.starts_with("velmo-cid:"); }))
        << "the log saw no load of the inline image";
    EXPECT_TRUE(drain(corpus().images.httpsRequests).empty());

    // A plain-text mail counts its tracked link the same way.
    const ThreadMessage report = openThread(corpus().mail("real/plain-long-lines"));
    EXPECT_EQ(report.trackedLinkCount, 1);
    EXPECT_EQ(pane->trackingReport(report), TrackingReport(0, 1));
}

// The WCAG contrast ratio of each sampled element's text against the first opaque background
// behind it (the page's own colour when every one is transparent); the smallest, with its element.
constexpr std::string_view kContrastScript = R"JS((() => {
  const rgba = (text) => (text.match(/[\d.]+/g) || []).map(Number);
  const luminance = ([r, g, b]) => {
    const channel = (c) => { c /= 255; return c <= 0.03928 ? c / 12.92 : Math.pow((c + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(r) + 0.7152 * channel(g) + 0.0722 * channel(b);
  };
  const background = (element) => {
    for (let at = element; at && at.nodeType === 1; at = at.parentElement) {
      const colour = rgba(getComputedStyle(at).backgroundColor);
      if (colour.length >= 3 && (colour.length < 4 || colour[3] > 0.9)) return colour;
    }
    return PAGE;
  };
  let worst = {ratio: 99, element: ''};
  for (const element of document.querySelectorAll('article p, article h1, article td, article a')) {
    if (!element.textContent.trim()) continue;
    const fore = luminance(rgba(getComputedStyle(element).color));
    const back = luminance(background(element));
    const ratio = (Math.max(fore, back) + 0.05) / (Math.min(fore, back) + 0.05);
    if (ratio < worst.ratio) worst = {ratio, element: element.outerHTML.slice(0, 80)};
  }
  return JSON.stringify(worst);
})())JS";

TEST_F(MailCorpusEndToEnd, TheNewsletterKeepsReadableContrastInBothAppearances) {
    const ThreadMessage message = openThread(corpus().mail("real/newsletter"));
    GtkSettings* settings = gtk_settings_get_default();
    gboolean wasDark = FALSE;
    g_object_get(settings, "gtk-application-prefer-dark-theme", &wasDark, nullptr);
    const RendererTheme theme = RendererTheme::standard();
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        g_object_set(settings, "gtk-application-prefer-dark-theme", dark ? TRUE : FALSE, nullptr);
        MailWebView& view = showBody(message);
        ASSERT_TRUE(iterateMainLoopUntil([&] {
            return truth(view, "matchMedia('(prefers-color-scheme: dark)').matches") == dark;
        }));
        // Behind a transparent page is the pane's own surface.
        const RendererColor surface = dark ? theme.dark.surface : theme.light.surface;
        std::string script(kContrastScript);
        const std::string page = "[" + std::to_string(std::lround(surface.red * 255)) + "," +
                                 std::to_string(std::lround(surface.green * 255)) + "," +
                                 std::to_string(std::lround(surface.blue * 255)) + "]";
        for (std::size_t at; (at = script.find("PAGE")) != std::string::npos;) script.replace(at, 4, page);
        const auto worst = nlohmann::json::parse(text(view, script));
        EXPECT_GE(worst["ratio"].get<double>(), 4.5) << worst["element"];
        EXPECT_LT(worst["ratio"].get<double>(), 99) << "no element was sampled";
    }
    g_object_set(settings, "gtk-application-prefer-dark-theme", wasDark, nullptr);
}

}  // namespace
}  // namespace velmo
