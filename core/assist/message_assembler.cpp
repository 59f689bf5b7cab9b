/*
 * Folds the decoded events of one streamed answer into text, usage, model and stop reason, then
 * turns them into a single result. Events go in through apply, in stream order, which hands text
 * to append and counts to merge; result belongs after the last of them, since it throws until both
 * a stop reason and the closing event have arrived. Text is kept per block index, so pieces of
 * different blocks may interleave without mixing.
 */
#include "core/assist/message_assembler.hpp"

#include <utility>

#include "core/assist/assist_error.hpp"
#include "platform/text/grapheme_clusters.hpp"

namespace velmo {

MessageAssembler::MessageAssembler(std::optional<std::string> requestID) { info_.requestID = std::move(requestID); }

void MessageAssembler::apply(std::string_view eventData, const AssistProgressCallback& progress) {
    auto event = StreamEvent::decode(eventData);
    if (!event) return;
    const std::string& type = event->type;
    if (type == "message_start") {
        info_.model = event->message ? event->message->model : std::nullopt;
        if (event->message && event->message->usage) merge(*event->message->usage);
    } else if (type == "content_block_start") {
        // Without an index the text could not be assigned to a block, so the event is dropped.
        if (!event->index || !event->contentBlock) return;
        const auto& block = *event->contentBlock;
        if (block.type == "text") {
            append(block.text.value_or(""), *event->index, progress);
        } else if (block.type == "fallback" && block.to && block.to->model) {
            // The answer comes from the provider's fallback model from here on.
            info_.model = block.to->model;
        }
    } else if (type == "content_block_delta") {
        if (!event->index || !event->delta || !event->delta->type) return;
        if (*event->delta->type == "text_delta") append(event->delta->text.value_or(""), *event->index, progress);
    } else if (type == "message_delta") {
        if (event->delta && event->delta->stopReason) {
            // Reason and details are replaced together, so details of an earlier reason never stay
            // beside a later one; an event without a reason leaves both alone.
            stopReason_ = event->delta->stopReason;
            stopDetails_ = event->delta->stopDetails;
        }
        if (event->usage) merge(*event->usage);
    } else if (type == "message_stop") {
        finished_ = true;
    } else if (type == "error") {
        const auto& body = event->error;
        throw AssistError::from(std::nullopt, body ? body->type : std::nullopt, body ? body->message : std::nullopt,
                                std::nullopt);
    }
}

void MessageAssembler::append(std::string_view text, std::int64_t block, const AssistProgressCallback& progress) {
    text_[block].append(text);
    if (text.empty()) return;
    // Earlier pieces are not recounted: "Hel" then "lo" reports 3, then 5, but a letter and its
    // combining accent sent in separate pieces count as 2.
    characters_ += static_cast<std::int64_t>(graphemeCount(text));
    if (progress) progress(AssistProgress::writing(characters_));
}

void MessageAssembler::merge(const StreamEvent::Usage& usage) {
    AssistUsage& counts = info_.usage;
    // An absent count keeps its earlier value: 10 in and 1 out, followed by an event with only 25
    // out, gives 10 and 25, not 26.
    if (usage.inputTokens) counts.inputTokens = *usage.inputTokens;
    if (usage.outputTokens) counts.outputTokens = *usage.outputTokens;
    if (usage.cacheReadInputTokens) counts.cacheReadInputTokens = *usage.cacheReadInputTokens;
    if (usage.cacheCreationInputTokens) counts.cacheCreationInputTokens = *usage.cacheCreationInputTokens;
}

MessagesResult MessageAssembler::result() const {
    // A reason alone is not enough: a stream cut after message_delta but before message_stop
    // counts as interrupted.
    if (!finished_ || !stopReason_) throw AssistError(AssistError::Case::interrupted);
    const std::string& reason = *stopReason_;
    if (reason == "end_turn" || reason == "stop_sequence") {
        std::string joined;
        for (const auto& block : text_) joined += block.second;
        return MessagesResult::completed(std::move(joined), info_);
    }
    if (reason == "refusal") {
        // Without details the decline keeps its default fields. Text already received is not
        // handed on with a refusal, nor with a truncation below.
        AssistDecline decline;
        if (stopDetails_) decline = {stopDetails_->category, stopDetails_->explanation};
        return MessagesResult::declined(std::move(decline), info_);
    }
    if (reason == "max_tokens") return MessagesResult::truncated(AssistIncomplete::outputLimit, info_);
    if (reason == "model_context_window_exceeded") return MessagesResult::truncated(AssistIncomplete::contextWindow, info_);
    throw AssistError(AssistError::Case::unexpectedResponse);
}

}  // namespace velmo
