// The session's writing help: the relay client, the assistant over the user's own key, the relay
// or the scripted stub, the store of writing notes, and the composer's writing-help model.
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "core/accounts/mail_accounts.hpp"
#include "core/assist/assist_configuration.hpp"
#include "core/assist/assist_relay.hpp"
#include "core/assist/in_memory_assist_key_store.hpp"
#include "core/assist/keychain_assist_key_store.hpp"
#include "core/assist/store_writing_notes.hpp"
#include "core/assist/writing_assistant.hpp"
#include "platform/defaults/user_defaults.hpp"
#include "platform/http/curl_transport.hpp"
#include "platform/keychain/system_keychain.hpp"
#include "platform/log/logger.hpp"
#include "ui/accounts/accounts_controller.hpp"
#include "ui/composer/composer_model.hpp"
#include "ui/inbox/inbox_model.hpp"
#include "ui/practice/synthetic_inbox_source.hpp"
#include "ui/session/app_session.hpp"
#include "ui/session/trusted_certificates.hpp"
#include "ui/session/writing_help_stub.hpp"
#include "ui/session/writing_help_wiring.hpp"
#include "ui/settings/settings_model.hpp"
#include "ui/sources/inbox_source.hpp"
#include "ui/writinghelp/assist_thread_detail.hpp"
#include "ui/writinghelp/writing_help_engine.hpp"
#include "ui/writinghelp/writing_help_model.hpp"
#include "ui/writinghelp/writing_notes_editor.hpp"

namespace velmo {
namespace {

const Logger& writingWiringLog() {
    static const Logger logger("velmo", "assist");
    return logger;
}

}  // namespace

Url relayBaseURL(std::string_view host) {
    const std::size_t first = host.find_first_not_of(" \t");
    const std::string_view trimmed =
        first == std::string_view::npos ? std::string_view() : host.substr(first, host.find_last_not_of(" \t") - first + 1);
    const Url placeholder = *Url::parse("https://" + std::string(kRelayPlaceholderHost));
    if (trimmed.empty()) return placeholder;
    std::optional<Url> url = Url::parse("https://" + std::string(trimmed));
    if (!url || url->host().value_or("").empty()) return placeholder;
    return std::move(*url);
}

std::shared_ptr<AssistKeyStore> AppSession::writingHelpKeyStore(std::string_view account) {
    if (options_.keepsOffUserData) {
        // The keyring stays untouched: a key saved in this run lives as long as the session.
        auto found = memoryKeys_.find(account);
        if (found == memoryKeys_.end()) {
            found = memoryKeys_.emplace(std::string(account), std::make_shared<InMemoryAssistKeyStore>()).first;
        }
        return found->second;
    }
    if (!environment_.keychain) environment_.keychain = std::make_shared<SystemKeychain>();
    // The store refers to its keyring, so both live in one block that the pointer keeps.
    struct Held {
        std::shared_ptr<Keychain> keychain;
        KeychainAssistKeyStore store;
    };
    const std::shared_ptr<Keychain>& keychain = environment_.keychain;
    auto held = std::make_shared<Held>(Held{keychain, KeychainAssistKeyStore(*keychain, std::string(KeychainAssistKeyStore::service),
                                                                             std::string(account))});
    return std::shared_ptr<AssistKeyStore>(held, &held->store);
}

std::shared_ptr<AssistKeyStore> AppSession::writingHelpOwnKey() {
    checkMainThread();
    return writingHelpKeyStore(KeychainAssistKeyStore::apiKeyAccount);
}

std::shared_ptr<UserDefaults> AppSession::microphoneConsentDefaults() {
    checkMainThread();
    if (!options_.keepsOffUserData) return environment_.defaults;
    if (!memoryConsent_) memoryConsent_ = std::make_shared<InMemoryUserDefaults>();
    return memoryConsent_;
}

std::shared_ptr<AssistRelay> AppSession::makeAssistRelay() {
    checkMainThread();
    // The account runtime of now: a relay built in a run with fake accounts never has an identity.
    // The ID token only proves who is signed in; a mail access token would let the relay read and
    // send the user's mail.
    const std::weak_ptr<MailAccounts> mail = accounts_ ? accounts_->mail() : nullptr;
    AssistRelay::IdentityToken identity = [mail]() -> asio::awaitable<std::optional<std::string>> {
        const std::shared_ptr<MailAccounts> accounts = mail.lock();
        if (!accounts) co_return std::nullopt;
        co_return co_await accounts->identityToken(std::nullopt);
    };
    return std::make_shared<AssistRelay>(environment_.workers, relayBaseURL(builtRelayHost()),
                                         writingHelpKeyStore(AssistRelay::tokenAccount), std::move(identity));
}

std::shared_ptr<WritingAssistant> AppSession::makeWritingAssistant() {
    checkMainThread();
    std::shared_ptr<WritingNotesStore> notes = writingNotesStore();
    if (options_.writingHelpStub) {
        // Canned answers on a host that never resolves, with the stub relay's token in memory: no
        // keyring item and no network.
        const WritingHelpStubMode mode = *options_.writingHelpStub;
        AssistConfiguration configuration;
        configuration.endpoint = *Url::parse("https://" + std::string(WritingHelpStub::host) + "/v1/messages");
        configuration.refusalFallback = false;
        configuration.maxAttempts = 1;
        std::shared_ptr<AssistRelay> relay = WritingHelpStub::relay(environment_.workers, mode);
        return std::make_shared<WritingAssistant>(environment_.workers, std::move(relay), std::move(notes),
                                                  std::move(configuration), WritingHelpStub::transport(mode));
    }
    if (writingHelpRoute(builtRelayHost()) == WritingHelpWording::Route::relay) {
        return std::make_shared<WritingAssistant>(environment_.workers, makeAssistRelay(), std::move(notes),
                                                  AssistConfiguration{});
    }
    // Without a relay the user's own key, entered in the settings, authorises every request.
    AssistConfiguration configuration;
    std::shared_ptr<HttpTransport> session;
    if (options_.writingHelpEndpoint) {
        // A test's loopback provider, which only a test build takes and only over https
        // (LaunchOptions::read); its certificates alone are trusted when given.
        if (std::optional<Url> endpoint = Url::parse(*options_.writingHelpEndpoint)) configuration.endpoint = std::move(*endpoint);
        std::optional<std::string> certificates;
        if (options_.writingHelpEndpointCertificates) {
            certificates = trustedCertificatesFrom(*options_.writingHelpEndpointCertificates, writingWiringLog(),
                                                   "The writing help's certificates are unreadable");
        }
        session = AnthropicMessagesClient::makeSession(std::move(certificates));
    }
    return std::make_shared<WritingAssistant>(environment_.workers,
                                              writingHelpKeyStore(KeychainAssistKeyStore::apiKeyAccount),
                                              std::move(notes), std::move(configuration), std::move(session));
}

std::shared_ptr<WritingNotesStore> AppSession::writingNotesStore() {
    checkMainThread();
    if (std::optional<Store> kept = assistDatabase()) return std::make_shared<StoreWritingNotes>(std::move(*kept));
    return nullptr;
}

std::optional<Store> AppSession::assistDatabase() const {
    if (const auto& shown = database.get()) return *shown;
    if (store_ && std::dynamic_pointer_cast<SyntheticInboxSource>(source.get())) return *store_;
    return std::nullopt;
}

void AppSession::openWritingHelpSettings() {
    checkMainThread();
    if (const auto& composing = composer.get()) composing->closeTray();
    if (settings_) settings_->open(SettingsModel::Section::writingHelp);
}

std::shared_ptr<WritingHelpModel> AppSession::makeWritingHelpModel() {
    checkMainThread();
    auto engine = std::make_shared<WritingAssistantEngine>(makeWritingAssistant());
    std::shared_ptr<WritingHelpModel> help = WritingHelpModel::make(std::move(engine), writingNotesStore(), environment_.main);
    const std::weak_ptr<SettingsModel> settings = settings_;
    help->isAvailable = [settings] {
        const auto held = settings.lock();
        return held && held->isWritingHelpEnabled();
    };
    help->hasAcknowledged = [settings](const std::string& accountID) {
        const auto held = settings.lock();
        return held && held->hasDisclosedWritingHelp(accountID);
    };
    help->acknowledge = [settings](const std::string& accountID) {
        if (const auto held = settings.lock()) held->markWritingHelpDisclosed(accountID);
    };
    const std::weak_ptr<AppSession> weak = weak_from_this();
    help->threadText = [weak](ThreadID thread) -> asio::awaitable<std::optional<AssistThread>> {
        const auto session = weak.lock();
        if (!session) co_return std::nullopt;
        co_return co_await session->assistThread(std::move(thread));
    };
    help->openSettings = [weak] {
        if (const auto session = weak.lock()) session->openWritingHelpSettings();
    };
    help->openAccounts = [weak] {
        const auto session = weak.lock();
        if (!session) return;
        if (const auto& composing = session->composer.get()) composing->closeTray();
        if (session->settings_) session->settings_->open(SettingsModel::Section::accounts);
    };
    const auto announce = environment_.announce;
    help->announce = [announce](const std::string& text) {
        if (announce) announce(text);
    };
    help->notes()->announce = help->announce;
    // The disclosure names the path a real request of this build takes; a stub run plays that build.
    help->route = writingHelpRoute(builtRelayHost());
    return help;
}

asio::awaitable<std::optional<AssistThread>> AppSession::assistThread(ThreadID thread) {
    checkMainThread();
    std::optional<std::string> subject;
    if (const auto& inbox = model.get()) {
        if (const auto& shown = inbox->threadPane->thread.get(); shown && shown->id == thread) subject = shown->subject;
    }
    const std::shared_ptr<InboxSource> reading = source.get();
    if (!reading) co_return std::nullopt;
    // The stream holds the source; only its first detail is wanted.
    InboxStream<ThreadDetail> details = reading->thread(thread);
    std::optional<ThreadDetail> first = co_await details.next();
    if (!first) co_return std::nullopt;
    co_return velmo::assistThread(*first, std::move(subject));
}

}  // namespace velmo
