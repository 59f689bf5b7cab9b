#pragma once
// What the composer's writing help and the tone-profile settings ask of the writing assistant,
// and the assistant's answer to both.
#include <asio/awaitable.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

#include "core/assist/writing_assistant.hpp"

namespace velmo {

// The composer's rewrites, first drafts and polished dictation. Each throws only AssistError.
class WritingHelpEngine {
public:
    virtual ~WritingHelpEngine() = default;

    [[nodiscard]] virtual asio::awaitable<AssistOutcome<RewriteResult>> rewrite(RewriteRequest request,
                                                                                AssistProgressCallback progress) = 0;
    [[nodiscard]] virtual asio::awaitable<AssistOutcome<DraftResult>> draft(DraftRequest request,
                                                                            AssistProgressCallback progress) = 0;
    [[nodiscard]] virtual asio::awaitable<AssistOutcome<PolishResult>> polish(PolishRequest request,
                                                                              AssistProgressCallback progress) = 0;
};

// The tone profile learned from the user's sent mail. Throws only AssistError.
class ToneLearningEngine {
public:
    // The characters of answer received so far, or none for a report without a count (a request
    // going out). May be called from any thread.
    using Progress = std::function<void(std::optional<std::int64_t> characters)>;

    virtual ~ToneLearningEngine() = default;

    [[nodiscard]] virtual asio::awaitable<AssistOutcome<ToneResult>> learnTone(std::vector<ToneSample> samples,
                                                                               Progress progress) = 0;
};

// Both engines over one writing assistant: each call goes to the operation of the same name.
class WritingAssistantEngine final : public WritingHelpEngine, public ToneLearningEngine {
public:
    explicit WritingAssistantEngine(std::shared_ptr<WritingAssistant> assistant) : assistant_(std::move(assistant)) {}

    [[nodiscard]] asio::awaitable<AssistOutcome<RewriteResult>> rewrite(RewriteRequest request,
                                                                        AssistProgressCallback progress) override {
        return assistant_->rewrite(std::move(request), std::move(progress));
    }
    [[nodiscard]] asio::awaitable<AssistOutcome<DraftResult>> draft(DraftRequest request,
                                                                    AssistProgressCallback progress) override {
        return assistant_->draft(std::move(request), std::move(progress));
    }
    [[nodiscard]] asio::awaitable<AssistOutcome<PolishResult>> polish(PolishRequest request,
                                                                      AssistProgressCallback progress) override {
        return assistant_->polish(std::move(request), std::move(progress));
    }
    [[nodiscard]] asio::awaitable<AssistOutcome<ToneResult>> learnTone(std::vector<ToneSample> samples,
                                                                       Progress progress) override {
        AssistProgressCallback reports;
        if (progress) {
            reports = [progress = std::move(progress)](const AssistProgress& report) {
                const auto* writing = std::get_if<AssistProgress::Writing>(&report.value);
                progress(writing ? std::optional<std::int64_t>(writing->characters) : std::nullopt);
            };
        }
        return assistant_->learnTone(ToneRequest{std::move(samples)}, std::move(reports));
    }

    [[nodiscard]] const std::shared_ptr<WritingAssistant>& assistant() const noexcept { return assistant_; }

private:
    std::shared_ptr<WritingAssistant> assistant_;
};

}  // namespace velmo
