#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "core/assist/assist_error.hpp"
#include "core/assist/assist_relay.hpp"
#include "core/assist/keychain_assist_key_store.hpp"
#include "core/assist/store_writing_notes.hpp"
#include "core/assist/writing_assistant.hpp"
#include "platform/async/async_runtime.hpp"
#include "platform/keychain/in_memory_keychain.hpp"
#include "platform/text/utf8_text.hpp"
#include "tools/fake-messages/fake_messages_server.hpp"
#include "ui/session/app_session_fixture.hpp"
#include "ui/session/writing_help_stub.hpp"
#include "ui/session/writing_help_wiring.hpp"
#include "ui/composer/composer_model.hpp"
#include "ui/inbox/inbox_model.hpp"
#include "ui/settings/settings_model.hpp"
#include "ui/window/composer_host_wiring.hpp"
#include "ui/window/composer_tray_keys.hpp"
#include "ui/window/key_event.hpp"
#include "ui/writinghelp/writing_help_engine.hpp"
#include "ui/writinghelp/writing_help_model.hpp"
#include "ui/writinghelp/writing_notes_editor.hpp"

namespace velmo {
namespace {

const KeychainQuery kOwnKeyItem{"Velmo.Assist", "anthropic-api-key", std::nullopt};
const KeychainQuery kRelayTokenItem{"Velmo.Assist", "zcxxd-luhvtpm-ewydw", std::nullopt};
const KeychainQuery kApiKeyItem{"Velmo.Assist", "anthropic-api-key", std::nullopt};

TEST(RelayBaseURL, TrimsSpacesAndTabsAndFallsBackToThePlaceholder) {
    const struct {
        std::string host;
        std::string expected;
    } cases[] = {
        {" relay.example.com\t", "https://relay.example.com"},
        {"relay.example.com", "https://relay.example.com"},
        {"", "https://relay.velmo.invalid"},
        {"   \t ", "https://relay.velmo.invalid"},
        {"a b", "https://relay.velmo.invalid"},
        {"relay.example.com\n", "https://relay.velmo.invalid"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.host);
        EXPECT_EQ(relayBaseURL(c.host).text(), c.expected);
    }
}

TEST(WritingHelpRoute, ARelayHostSendsThroughTheRelayElseTheUsersOwnKey) {
    EXPECT_EQ(writingHelpRoute(""), WritingHelpWording::Route::ownKey);
    EXPECT_EQ(writingHelpRoute("relay.example.com"), WritingHelpWording::Route::relay);
}

struct WritingWiringTest : AppSessionTest {
    std::shared_ptr<InMemoryKeychain> keychain = std::make_shared<InMemoryKeychain>();

    std::shared_ptr<AppSession> practiceSession(std::optional<WritingHelpStubMode> stub = std::nullopt) {
        auto given = environment(noStack());
        given.keychain = keychain;
        LaunchOptions options;
        options.scenario = InboxScenario::small;
        options.keepsOffUserData = true;
        options.writingHelpStub = stub;
        return make(options, std::move(given));
    }
};

// A practice run keeps off the user's data: the key the settings save stays in memory, where the
// assistant reads it, and the keyring is never touched.
TEST_F(WritingWiringTest, WithoutARelayHostTheAssistantWaitsForTheUsersOwnKey) {
    if (!builtRelayHost().empty()) GTEST_SKIP() << "this build names a relay host";
    const auto session = practiceSession();
    const auto assistant = session->makeWritingAssistant();
    ASSERT_TRUE(std::holds_alternative<WritingAssistant::Access::OwnKey>(assistant->access().value));
    EXPECT_EQ(assistant->configuration(), AssistConfiguration{});
    EXPECT_FALSE(assistant->isConfigured());
    KeychainAssistKeyStore(*keychain, "Velmo.Assist", "anthropic-api-key").write("sk-ant-in-keyring");
    EXPECT_FALSE(assistant->isConfigured());
    session->writingHelpOwnKey()->write("sk-ant-own-key");
    EXPECT_TRUE(assistant->isConfigured());
    EXPECT_EQ(session->writingHelpOwnKey()->read(), "sk-ant-own-key");
    EXPECT_EQ(keychain->read(kApiKeyItem), "sk-ant-in-keyring");
    EXPECT_EQ(keychain->read(kRelayTokenItem), std::nullopt);
}

TEST_F(WritingWiringTest, TheTraysDisclosureNamesThePathOfThisBuild) {
    const auto session = practiceSession(WritingHelpStubMode::alternatives);
    const auto help = session->makeWritingHelpModel();
    EXPECT_EQ(help->route, writingHelpRoute(builtRelayHost()));
}

TEST_F(WritingWiringTest, AStubRunAnswersWithTheStubsAlternativesAndLeavesNoKeyringItem) {
    const auto session = practiceSession(WritingHelpStubMode::alternatives);
    const auto assistant = session->makeWritingAssistant();
    ASSERT_TRUE(std::holds_alternative<WritingAssistant::Access::Relay>(assistant->access().value));
    EXPECT_EQ(assistant->configuration().maxAttempts, 1);
    EXPECT_FALSE(assistant->configuration().refusalFallback);
    EXPECT_EQ(assistant->configuration().endpoint.text(), "https://" + std::string(WritingHelpStub::host) + "/v1/write");
    RewriteRequest request;
    request.draft = "Thursday? I can bring the samples.";
    // Through the composer's engine, as the writing-help model asks.
    WritingAssistantEngine engine(assistant);
    WritingHelpEngine& help = engine;
    const auto outcome = blockOn(AsyncRuntime::shared().workers(), help.rewrite(request, {}));
    const auto* completed = std::get_if<AssistOutcome<RewriteResult>::Completed>(&outcome.value);
    ASSERT_NE(completed, nullptr);
    ASSERT_EQ(completed->result.alternatives.size(), 3U);
    EXPECT_TRUE(completed->result.alternatives[0].starts_with("Thursday works for me."));
    EXPECT_EQ(keychain->read(kOwnKeyItem), std::nullopt);
    EXPECT_EQ(keychain->read(kRelayTokenItem), std::nullopt);
}

// A test run's endpoint: the own key from the keyring goes to the loopback server the given
// certificate vouches for, and to no server at all when the certificates cannot be read.
TEST_F(WritingWiringTest, AGivenEndpointTakesTheOwnKeyOnlyToTheServerItsCertificatesVouchFor) {
    if (!builtRelayHost().empty()) GTEST_SKIP() << "this build names a relay host";
    FakeMessagesServer server(FakeMessagesScheme::https);
    server.setStandingAnswer(streamedMessage(R"({"alternatives":["From the loopback server."]})"));
    const std::filesystem::path certificate = home.file("messages.pem");
    std::ofstream(certificate) << server.certificatePem();
    KeychainAssistKeyStore(*keychain, "Velmo.Assist", "anthropic-api-key").write("sk-ant-loopback-1");
    const auto rewrite = [this, &server](const std::string& certificates) {
        auto given = environment(noStack());
        given.keychain = keychain;
        LaunchOptions options;
        options.scenario = InboxScenario::small;
        options.writingHelpEndpoint = server.baseUrl() + "/v1/messages";
        options.writingHelpEndpointCertificates = certificates;
        const auto assistant = make(options, std::move(given))->makeWritingAssistant();
        EXPECT_EQ(assistant->configuration().endpoint.text(), server.baseUrl() + "/v1/messages");
        RewriteRequest request;
        request.draft = "Thursday? I can bring the samples.";
        return blockOn(AsyncRuntime::shared().workers(), assistant->rewrite(request));
    };

    const auto outcome = rewrite(certificate.string());
    const auto* completed = std::get_if<AssistOutcome<RewriteResult>::Completed>(&outcome.value);
    ASSERT_NE(completed, nullptr);
    EXPECT_EQ(completed->result.alternatives, (std::vector<std::string>{"From the loopback server."}));
    ASSERT_EQ(server.requests().size(), 1U);
    EXPECT_EQ(server.requests()[0].path, "/v1/messages");
    EXPECT_EQ(server.requests()[0].header("x-api-key"), "sk-ant-loopback-1");

    EXPECT_THROW((void)rewrite(home.file("missing.pem").string()), AssistError);
    EXPECT_EQ(server.requests().size(), 1U) << "a request went out trusting the system's store";
}

TEST_F(WritingWiringTest, TheRelayOfARunWithoutAccountsHasNoIdentityAndStoresNoToken) {
    const auto session = practiceSession();
    const auto relay = session->makeAssistRelay();
    EXPECT_EQ(relay->writeURL(), "https://relay.velmo.invalid/v1/write");
    std::optional<AssistError> failure;
    try {
        (void)blockOn(AsyncRuntime::shared().workers(), relay->token());
    } catch (const AssistError& error) {
        failure = error;
    }
    EXPECT_EQ(failure, AssistError(AssistError::Case::notSignedIn));
    EXPECT_EQ(keychain->read(kRelayTokenItem), std::nullopt);
}

TEST_F(WritingWiringTest, APracticeRunKeepsTheNotesInThePracticeMailsDatabase) {
    const auto session = practiceSession();
    ASSERT_FALSE(session->database.get().has_value());
    ASSERT_TRUE(session->store().has_value());
    const auto notes = std::dynamic_pointer_cast<StoreWritingNotes>(session->writingNotesStore());
    ASSERT_NE(notes, nullptr);
    EXPECT_TRUE(AppSession::sameDatabase(notes->store(), *session->store()));
    const auto addAccount = [](Connection& db) {
        db.execute("INSERT OR IGNORE INTO account (id, email, sync_state) VALUES ('a1', 'ann@example.com', 'idle')");
    };
    Store practiceStore = *session->store();
    blockOn(AsyncRuntime::shared().workers(), practiceStore.write(addAccount));
    const WritingNoteLevel level = WritingNoteLevel::account("a1");
    blockOn(AsyncRuntime::shared().workers(), notes->setNote(WritingNote("Sign as Ann"), level));
    const auto stored = blockOn(AsyncRuntime::shared().workers(), StoreWritingNotes(*session->store()).note(level));
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(stored->brief, "Sign as Ann");

    auto given = environment(noStack());
    given.openPracticeStore = []() -> Store { throw std::runtime_error("no memory"); };
    LaunchOptions options;
    options.keepsOffUserData = true;
    EXPECT_EQ(make(options, std::move(given))->writingNotesStore(), nullptr);
}

TEST_F(WritingWiringTest, TheNotesMoveToTheAccountsDatabaseOnceItShows) {
    const auto accounts = realStack(0, "");  // no account and no sign-in: the practice mailbox first
    auto given = environment(accounts);
    given.keychain = keychain;
    const auto session = make(LaunchOptions{}, std::move(given));
    const auto practice = std::dynamic_pointer_cast<StoreWritingNotes>(session->writingNotesStore());
    ASSERT_NE(practice, nullptr);
    EXPECT_TRUE(AppSession::sameDatabase(practice->store(), *session->store()));
    session->adoptLiveStore();
    const auto shown = std::dynamic_pointer_cast<StoreWritingNotes>(session->writingNotesStore());
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(AppSession::sameDatabase(shown->store(), accounts->mail()->store()));
}

// The session's writing help in the practice mail's composer: the rewrite runs through the stub, its notes come from the practice database, and the tray's keys
// reach the model through the composer.
TEST_F(WritingWiringTest, TheComposersWritingHelpRewritesThroughTheStub) {
    const auto session = practiceSession(WritingHelpStubMode::alternatives);
    const std::shared_ptr<ComposerModel> composer = session->composer.get();
    ASSERT_NE(composer, nullptr);
    session->model.get()->start();
    const std::vector<Subscription> followed = ComposerHostWiring::follow(*session->model.get(), composer);
    // As the composer host's wiring sets it, without starting the composer's own observations.
    const std::shared_ptr<WritingHelpModel> help = session->makeWritingHelpModel();
    composer->writingHelp.set(help);
    std::vector<std::string> said;
    help->announce = [&said](const std::string& text) { said.push_back(text); };

    // New mail starts from an account the sidebar lists once the practice mail has loaded.
    ASSERT_TRUE(main.runUntil([&] { return !composer->accounts.get().empty(); }, std::chrono::milliseconds(10'000)));
    composer->newMail();
    ASSERT_TRUE(main.runUntil([&] { return composer->session.get().has_value(); }, std::chrono::milliseconds(10'000)));
    const std::string account = composer->session.get()->draft.accountID;
    const auto addAccount = [account](Connection& db) {
        db.execute("INSERT OR IGNORE INTO account (id, email, sync_state) VALUES (:id, :id, 'idle')",
                   {{":id", account}});
    };
    Store practiceStore = *session->store();
    blockOn(AsyncRuntime::shared().workers(), practiceStore.write(addAccount));
    blockOn(AsyncRuntime::shared().workers(),
            StoreWritingNotes(practiceStore).setNote(WritingNote("Sign as Ann"), WritingNoteLevel::account(account)));
    composer->setBody("Thursday? I can bring the samples.");

    composer->openWritingHelp(false);
    ASSERT_EQ(help->step.get(), WritingHelpModel::Step::disclosure);
    const auto press = [&composer](KeyEvent::Key key) {
        return ComposerTrayKeys::handle(KeyEvent{.key = key}, *composer);
    };
    ASSERT_TRUE(press(KeyEvent::Key::return_));  // confirms the disclosure
    EXPECT_TRUE(session->settings()->hasDisclosedWritingHelp(account));
    ASSERT_TRUE(main.runUntil([&] { return help->alternatives().size() == 3; }, std::chrono::milliseconds(10'000)));
    EXPECT_EQ(said.back(), "3 alternatives");
    ASSERT_TRUE(main.runUntil([&] { return help->notes()->isLoaded.get(); }, std::chrono::milliseconds(10'000)));
    const auto stored = help->notes()->notes->find(WritingNoteLevel::account(account));
    ASSERT_NE(stored, help->notes()->notes->end());
    EXPECT_EQ(stored->second.brief, "Sign as Ann");

    EXPECT_TRUE(press(KeyEvent::Key::down));
    EXPECT_TRUE(press(KeyEvent::Key::down));
    EXPECT_TRUE(press(KeyEvent::Key::up));
    EXPECT_EQ(help->highlight.get(), 1);
    const std::string second(trimWhitespaceAndNewlines(help->alternatives()[1]));
    EXPECT_TRUE(press(KeyEvent::Key::return_));
    main.runUntilIdle();
    EXPECT_EQ(composer->session.get()->draft.body.substr(0, second.size()), second);
    EXPECT_FALSE(composer->tray.get().has_value());
}

}  // namespace
}  // namespace velmo
