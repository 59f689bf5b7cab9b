/*
 * Checks the steps that turn stored mail into what a reader sees: splitting text into blocks,
 * finding links, making a preview, choosing a mode and building a thread's messages. The earlier
 * tests feed one rule at a time with literal text, several of them as tables of input and expected
 * output. The last test runs a whole ThreadDetail through messages() and checks how the rules
 * combine. Expected values are spelled out in full, so they also record edge cases such as blank
 * lines, line endings and missing bodies.
 */
#include "ui/reading/thread_message.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace velmo {
namespace {

MessageSummary messageSummary(std::string id, MessageBodyState state = MessageBodyState::loaded) {
    MessageSummary summary;
    summary.id = std::move(id);
    summary.from = Participant{"Ada", "ada@example.org"};
    summary.to = {Participant{"", "me@example.org"}};
    summary.bodyState = state;
    return summary;
}

// Reduces each block to its kind and text, so the table below can state expected blocks without
// their links.
std::vector<std::pair<TextBlock::Kind, std::string>> blockTexts(const std::vector<TextBlock>& blocks) {
    std::vector<std::pair<TextBlock::Kind, std::string>> texts;
    for (const auto& block : blocks) texts.emplace_back(block.kind, block.text.text);
    return texts;
}

using Kind = TextBlock::Kind;
using Texts = std::vector<std::pair<Kind, std::string>>;

// A quote line loses its marker and at most one space after it, so ">> earlier" leaves "> earlier"
// and "> > two" leaves "> two". Consecutive quote lines join into one block with a line feed, also
// where the input had CRLF. Blank lines at the end of a run are dropped, those inside it stay. A
// quote run with nothing in it gives no block, yet still separates "text" and "more" into two
// paragraphs.
TEST(ThreadMessageRule, SplitsTextIntoParagraphAndQuoteBlocks) {
    const struct {
        const char* name;
        const char* text;
        Texts blocks;
    } cases[] = {
        {"CRLF greeting, quote, closing",
         "Hi Ada,\r\n\r\n> You wrote\r\n>> earlier\r\nThanks",
         {{Kind::paragraph, "Hi Ada,"}, {Kind::quote, "You wrote\n> earlier"}, {Kind::paragraph, "Thanks"}}},
        {"spaces before the marker quote, a tab does not",
         "  > quoted\n\t> not quoted",
         {{Kind::quote, "quoted"}, {Kind::paragraph, "\t> not quoted"}}},
        {"no space after the marker", ">tight\n> > two", {{Kind::quote, "tight\n> two"}}},
        {"blank lines inside a run stay", "one\n\n \ntwo\n\n", {{Kind::paragraph, "one\n\n \ntwo"}}},
        {"only blank lines", "\n \t\n\n", {}},
        {"a blank quote run", "text\n>\n> \nmore", {{Kind::paragraph, "text"}, {Kind::paragraph, "more"}}},
        {"empty", "", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(blockTexts(ThreadMessageRule::blocks(c.text)), c.blocks) << c.name;
}

TEST(ThreadMessageRule, LinksOnlyWebAndMailAddressesAndCountsEachTrackedLinkOnce) {
    // A set, so the same tracked address found twice in the text is held once.
    std::set<std::string> tracked;
    const std::string text =
        "Read https://news.example/a?utm_source=x&id=3 or https://news.example/a?utm_source=x&id=3, "
        "mail me@example.org, mailto:you@example.org?utm_source=x, ftp://files.example/f and www.example.org.";
    const LinkedText linked = ThreadMessageRule::linkedText(text, tracked);
    std::vector<std::pair<std::string, std::string>> links;
    for (const auto& link : linked.links) {
        // Cuts the link out of the original text by its half-open byte range, which shows that the
        // visible text keeps the tracking parameter while the target has lost it, and that the
        // comma after the second address stays outside.
        links.emplace_back(text.substr(link.begin, link.end - link.begin), link.target);
    }
    EXPECT_THAT(links,
                ::testing::ElementsAre(
                    ::testing::Pair("https://news.example/a?utm_source=x&id=3", "https://news.example/a?id=3"),
                    ::testing::Pair("https://news.example/a?utm_source=x&id=3", "https://news.example/a?id=3"),
                    ::testing::Pair("me@example.org", "mailto:me@example.org"),
                    ::testing::Pair("mailto:you@example.org?utm_source=x", "mailto:you@example.org?utm_source=x"),
                    ::testing::Pair("www.example.org", "http://www.example.org")));
    // The set keeps the address as it was written, not the cleaned target. The mailto link is
    // absent, since its utm_source is left in place.
    EXPECT_EQ(tracked, (std::set<std::string>{"https://news.example/a?utm_source=x&id=3"}));

    std::set<std::string> none;
    EXPECT_TRUE(ThreadMessageRule::linkedText("visit example.org today", none).links.empty());
}

TEST(ThreadMessageRule, PreviewSkipsQuotesAndTheSubjectAndStopsAt160Characters) {
    // The first line equals the subject and is dropped, the quoted line is skipped, and the rest
    // is trimmed and joined with single spaces.
    EXPECT_EQ(ThreadMessageRule::preview("Lunch\n\n  Shall we?\t\n> old\nTomorrow", "Lunch", "f"),
              "Shall we? Tomorrow");
    // The subject is compared with case, so "lunch" stays when the subject is "Lunch".
    EXPECT_EQ(ThreadMessageRule::preview("lunch\nShall we?", "Lunch", "f"), "lunch Shall we?");
    EXPECT_EQ(ThreadMessageRule::preview("Lunch", std::nullopt, "f"), "Lunch");
    EXPECT_EQ(ThreadMessageRule::preview("\n> only quotes\n", std::nullopt, "fallback"), "fallback");
    std::string flags;
    // Each flag takes 8 bytes, two code points of 4, so the 160 characters expected below are 1280
    // bytes. Counting bytes or code points would cut too early, and could split a flag.
    for (int i = 0; i < 200; ++i) flags += "\U0001F1E9\U0001F1EA";  // one flag, two code points
    const std::string cut = ThreadMessageRule::preview(flags, std::nullopt, "");
    EXPECT_EQ(cut, flags.substr(0, 160 * 8));

    // Many short lines: the preview is the first 160 characters of all of them joined.
    std::string lines;
    std::string joined;
    for (int i = 0; i < 300; ++i) {
        lines += "line " + std::to_string(i) + "\r\n";
        joined += (i ? " line " : "line ") + std::to_string(i);
    }
    EXPECT_EQ(ThreadMessageRule::preview(lines, std::nullopt, ""), joined.substr(0, 160));
}

TEST(ThreadMessageRule, ModeTurnsWhiteSpaceTextWithHTMLIntoADocument) {
    const MessageSummary summary = messageSummary("m1");
    // White space alone does not count as text, so the HTML part decides.
    EXPECT_EQ(ThreadMessageRule::mode(summary, MessageContent{"<p>Hi</p>", " \n\r\n "}), MessageMode::document);
    EXPECT_EQ(ThreadMessageRule::mode(summary, MessageContent{"<p>Hi</p>", "Hi"}), MessageMode::conversation);
    // With the HTML empty as well there is no page to render, so the mode stays conversation.
    EXPECT_EQ(ThreadMessageRule::mode(summary, MessageContent{"", ""}), MessageMode::conversation);
    EXPECT_EQ(ThreadMessageRule::mode(summary, std::nullopt), MessageMode::conversation);
}

TEST(ThreadMessageRule, BuildsEachMessageFromItsBodyStateBodyAndFiles) {
    ThreadDetail detail;
    // Five messages, one for each case: loaded without a stored body, loading with an older body,
    // a newsletter, a conversation with quoted history, and a failed load.
    detail.messages = {messageSummary("m1"), messageSummary("m2", MessageBodyState::loading), messageSummary("m3"),
                       messageSummary("m4"), messageSummary("m5", MessageBodyState::failed)};
    detail.bodies["m2"] = MessageContent{std::nullopt, "older body"};
    detail.bodies["m3"] = MessageContent{"<p>x</p>", "Quarterly report\nNumbers are in."};
    detail.bodies["m4"] = MessageContent{std::nullopt,
                                         "Quarterly report\nSee https://t.example/r?utm_campaign=q4\n\n"
                                         "On Mon, Ada wrote:\n> earlier text"};
    detail.attachments = {AttachmentSummary{"m3", "a1", "report.pdf"},
                          AttachmentSummary{"m3", "a2", "logo.png", "image/png", 10, "logo@x"},
                          AttachmentSummary{"m4", "a3", "notes.txt"}};
    detail.messages[2].hasListUnsubscribe = true;  // a newsletter reads as a document

    const auto messages = ThreadMessageRule::messages(detail, "Quarterly report", "the snippet");
    ASSERT_EQ(messages.size(), 5u);
    // The summary says loaded but no body is stored, so the state becomes none; Missing never
    // carries loaded.
    EXPECT_EQ(messages[0].content, ThreadMessage::Content(ThreadMessage::Missing{MessageBodyState::none}));
    // The thread's snippet stands in for the last message, m5, and not for this one.
    EXPECT_EQ(messages[0].preview, "");
    // The loading state wins over the older body stored for m2.
    EXPECT_EQ(messages[1].content, ThreadMessage::Content(ThreadMessage::Missing{MessageBodyState::loading}));
    EXPECT_EQ(messages[2].position, 3);
    EXPECT_TRUE(messages[2].isDocument());
    EXPECT_EQ(messages[2].preview, "Numbers are in.");
    // logo.png has a content id and is left out, so one of m3's two attachments remains.
    EXPECT_EQ(messages[2].files.size(), 1u);
    EXPECT_EQ(messages[2].files[0].attachmentID, "a1");

    const auto* conversation = std::get_if<ThreadMessage::Conversation>(&messages[3].content);
    ASSERT_NE(conversation, nullptr);
    // This conversation's preview keeps the line that equals the subject, while the document m3
    // above loses it.
    EXPECT_EQ(messages[3].preview.rfind("Quarterly report See https://t.example", 0), 0u) << messages[3].preview;
    EXPECT_EQ(messages[3].trackedLinkCount, 1);
    // The quoted history was cut from the text, so the whole text is kept beside it.
    EXPECT_TRUE(conversation->full.has_value());
    ASSERT_FALSE(conversation->own->empty());
    // The last block left is the paragraph with the link; had the quoted part stayed, back() would
    // be a block without links and at(0) would throw.
    EXPECT_EQ(conversation->own->back().text.links.at(0).target, "https://t.example/r");
    EXPECT_EQ(messages[4].content, ThreadMessage::Content(ThreadMessage::Missing{MessageBodyState::failed}));
    EXPECT_EQ(messages[4].preview, "the snippet");
    EXPECT_TRUE(ThreadMessageRule::messages(ThreadDetail{}, "s", "x").empty());
}

}  // namespace
}  // namespace velmo
