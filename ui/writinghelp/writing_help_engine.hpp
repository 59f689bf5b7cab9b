#pragma once
// What the composer's writing help and the tone-profile settings ask of the writing assistant,
// and the assistant's answer to both.
#include <asio/awaitable.hpp>

#include <memory>
#include <utility>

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
    virtual ~ToneLearningEngine() = default;

    [[nodiscard]] virtual asio::awaitable<AssistOutcome<ToneResult>> learnTone(ToneRequest request,
                                                                               AssistProgressCallback progress) = 0;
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
    [[nodiscard]] asio::awaitable<AssistOutcome<ToneResult>> learnTone(ToneRequest request,
                                                                       AssistProgressCallback progress) override {
        return assistant_->learnTone(std::move(request), std::move(progress));
    }

    [[nodiscard]] const std::shared_ptr<WritingAssistant>& assistant() const noexcept { return assistant_; }

private:
    std::shared_ptr<WritingAssistant> assistant_;
};

}  // namespace velmo
