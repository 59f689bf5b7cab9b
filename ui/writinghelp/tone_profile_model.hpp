#pragma once
// The tone-profile settings of every account: the stored profile and its editable text, how many
// usable sent mails the account has, and a phase per account while its tone is learned from that
// mail through the writing help. Main thread only; the store, the sent-mail reader and the engine
// work elsewhere and their results are applied here. Its tasks hold it weakly: a model that goes
// away mid-learning still has the learned profile stored, but changes and announces nothing.
#include <asio/any_io_executor.hpp>
#include <asio/awaitable.hpp>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <variant>
#include <vector>

#include "core/assist/assist_error.hpp"
#include "core/assist/assist_incomplete.hpp"
#include "core/assist/tone_profile.hpp"
#include "platform/async/task.hpp"
#include "ui/observation/observable.hpp"

namespace velmo {

class ToneLearning;
class ToneLearningEngine;
class ToneProfileStore;

class ToneProfileModel final : public std::enable_shared_from_this<ToneProfileModel> {
public:
    struct Phase {
        // Learning runs; the characters of answer the engine reported last (0 at the start).
        struct Learning {
            std::int64_t characters = 0;
            bool operator==(const Learning&) const = default;
        };
        // The model's answer stopped early; nothing was stored.
        struct Incomplete {
            AssistIncomplete reason = AssistIncomplete::outputLimit;
            bool operator==(const Incomplete&) const = default;
        };
        struct Failed {
            AssistError error{AssistError::Case::unexpectedResponse};
            bool operator==(const Failed&) const = default;
        };
        // idle: nothing runs; nothingToLearn: no usable sent mail; declined: the model would not
        // describe the tone; unavailable: the writing help is off or not set up.
        enum class Simple { idle, nothingToLearn, declined, unavailable };

        std::variant<Learning, Incomplete, Failed, Simple> value{Simple::idle};

        [[nodiscard]] static Phase learning(std::int64_t characters) { return {Learning{characters}}; }
        [[nodiscard]] static Phase incomplete(AssistIncomplete reason) { return {Incomplete{reason}}; }
        [[nodiscard]] static Phase failed(AssistError error) { return {Failed{std::move(error)}}; }
        [[nodiscard]] static Phase idle() { return {Simple::idle}; }
        [[nodiscard]] static Phase nothingToLearn() { return {Simple::nothingToLearn}; }
        [[nodiscard]] static Phase declined() { return {Simple::declined}; }
        [[nodiscard]] static Phase unavailable() { return {Simple::unavailable}; }

        [[nodiscard]] bool isLearning() const { return std::holds_alternative<Learning>(value); }

        bool operator==(const Phase&) const = default;
    };

    using Accounts = std::unordered_set<std::string>;

    // Every task runs on `main`, the interface's executor. Any collaborator may be absent.
    [[nodiscard]] static std::shared_ptr<ToneProfileModel> make(std::shared_ptr<ToneProfileStore> store,
                                                                std::shared_ptr<ToneLearning> learning,
                                                                std::shared_ptr<ToneLearningEngine> engine,
                                                                asio::any_io_executor main);
    ToneProfileModel(const ToneProfileModel&) = delete;
    ToneProfileModel& operator=(const ToneProfileModel&) = delete;

    // The profiles as last read from the store, by account id.
    Observable<std::map<std::string, ToneProfile>> profiles{};
    // Each account's editable text, bound to the section's editor.
    Observable<std::map<std::string, std::string>> texts{};
    // The usable sent-mail samples found at the last load.
    Observable<std::map<std::string, std::int64_t>> sampleCounts{};
    // A missing entry reads as idle.
    Observable<std::map<std::string, Phase>> phases{};
    // A save after learning that the store did not keep, or a delete that left the profile in
    // place (ToneWording's saveFailed and deleteFailed); the account's next start, edit or delete
    // clears it.
    Observable<std::map<std::string, std::string>> notices{};

    std::shared_ptr<ToneProfileStore> store;
    std::shared_ptr<ToneLearning> learning;
    std::shared_ptr<ToneLearningEngine> engine;
    // The texts of the account's own signatures, which learning leaves out of every sample.
    std::function<std::vector<std::string>(const std::string& accountID)> signatures =
        [](const std::string&) { return std::vector<std::string>{}; };
    // Whether the writing help is turned on.
    std::function<bool()> isAvailable = [] { return true; };
    // Told which accounts have a profile.
    std::function<void(const Accounts&)> onChange{};
    std::function<void(const std::string&)> announce{};
    // The learning started for each account: held only, never cancelled.
    std::map<std::string, Task> tasks{};
    // The most recently queued save.
    std::optional<Task> saving{};

    // The store, the sample reader and the engine are all there.
    [[nodiscard]] bool canLearn() const noexcept { return store && learning && engine; }
    [[nodiscard]] Phase phase(const std::string& accountID) const;
    [[nodiscard]] std::string text(const std::string& accountID) const;
    [[nodiscard]] bool isLearning(const std::string& accountID) const { return phase(accountID).isLearning(); }
    // The accounts whose profile holds a character other than white space.
    [[nodiscard]] Accounts accountsWithProfile() const;

    // Reads each account's profile and sample count in turn, then tells `onChange`. Phases stay.
    [[nodiscard]] asio::awaitable<void> load(std::vector<std::string> accountIDs);
    // Learns the account's tone in a task and returns at once; nothing while it already learns.
    void startLearning(const std::string& accountID);
    // Replaces the account's text and queues its save behind every save queued before.
    void setText(std::string text, const std::string& accountID);
    // Deletes the account's profile; a delete the store refused keeps it shown and says so.
    [[nodiscard]] asio::awaitable<void> deleteProfile(std::string accountID);

private:
    ToneProfileModel(std::shared_ptr<ToneProfileStore> store, std::shared_ptr<ToneLearning> learning,
                     std::shared_ptr<ToneLearningEngine> engine, asio::any_io_executor main);

    static asio::awaitable<void> learn(std::weak_ptr<ToneProfileModel> weak, std::shared_ptr<ToneLearning> learning,
                                       std::shared_ptr<ToneLearningEngine> engine,
                                       std::shared_ptr<ToneProfileStore> store, std::string accountID,
                                       std::vector<std::string> signatures, std::function<void(std::optional<std::int64_t>)> progress);
    static asio::awaitable<void> saveText(std::weak_ptr<ToneProfileModel> weak, std::string accountID);
    void finishLearning(const std::string& accountID, std::optional<ToneProfile> stored, bool failedToSave);
    void setPhase(const std::string& accountID, Phase phase);
    void setProfile(const std::string& accountID, std::optional<ToneProfile> profile);
    void setTextOnly(const std::string& accountID, std::string text);
    void setNotice(const std::string& accountID, std::optional<std::string> notice);
    [[nodiscard]] std::vector<std::string> ownSignatures(const std::string& accountID) const;
    void tellChange() const;
    void say(std::string_view text) const;

    asio::any_io_executor main_;
};

}  // namespace velmo
