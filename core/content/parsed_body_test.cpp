/*
 * Builds part trees in memory, reads them through the ParsedBody constructor and compares the
 * resulting text, HTML, attachments and pending parts with literal values. Small helpers make the
 * leaves, the multipart parents, deep chains and forwarded messages, so no raw message is parsed
 * here. Tests with several inputs keep them in a table, and SCOPED_TRACE puts the row's name into
 * a failure report. The last test also goes through the second stage, where completePendingParts
 * changes a body that was already built. The tests share no state and can run in any order.
 */
#include "core/content/parsed_body.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/content/html_plain_text.hpp"
#include "core/content/mime_part.hpp"
#include "tools/test-main/test_size.hpp"

namespace velmo {
namespace {

// The part has no headers, file name or remoteID, so a test that needs one of these builds its
// MIMEPart directly.
MIMEPart leaf(std::string mimeType, std::optional<std::string> data) {
    return MIMEPart{.mimeType = std::move(mimeType), .data = std::move(data)};
}

MIMEPart multipart(std::string mimeType, std::vector<MIMEPart> parts) {
    return MIMEPart{.mimeType = std::move(mimeType), .parts = std::move(parts)};
}

// `bottom` with `levels - 1` multipart parents of `mimeType` above it, so it sits at `levels`.
MIMEPart nested(MIMEPart bottom, std::size_t levels, const std::string& mimeType) {
    // The loop adds one parent per pass: with `levels` 3 it runs twice and `bottom` ends up under
    // two parents. With 1, or 0, it doesn't run and `bottom` comes back unchanged.
    MIMEPart tree = std::move(bottom);
    for (std::size_t level = 1; level < levels; ++level) {
        MIMEPart parent{.mimeType = mimeType};
        // The tree so far is moved into its new parent before `tree` takes that parent over.
        // Copying here instead would duplicate the whole chain at every level, which adds up
        // quickly at ten thousand levels.
        parent.parts.push_back(std::move(tree));
        tree = std::move(parent);
    }
    return tree;
}

// The two kinds are collected separately although they alternate in the tree, and each keeps its
// own tree order.
TEST(ParsedBody, JoinsTextsWithAnEmptyLineAndHTMLWithALineBreak) {
    const ParsedBody body(multipart("multipart/mixed", {leaf("text/plain", "one"), leaf("text/html", "<p>a</p>"),
                                                        leaf("text/plain", "two"), leaf("text/html", "<p>b</p>")}));
    EXPECT_EQ(body.text, "one\n\ntwo");
    EXPECT_EQ(body.html, "<p>a</p>\n<p>b</p>");
}

// A text part made only of whitespace counts as no text when the HTML has something to say, so "
// \r\n\t" gives way to "Hi". When the HTML reads as nothing either, the whitespace is kept, and
// "\n\n" comes back unchanged.
TEST(ParsedBody, FallsBackToTheHTMLAsTextOnlyWhenItSaysSomething) {
    const struct {
        const char* name;
        std::vector<MIMEPart> parts;
        std::optional<std::string> text;
    } cases[] = {
        {"html alone", {leaf("text/html", "<p>Hi <b>there</b></p>")}, "Hi there"},
        {"whitespace text beside html", {leaf("text/plain", " \r\n\t"), leaf("text/html", "<p>Hi</p>")}, "Hi"},
        {"real text beside html is kept", {leaf("text/plain", "Plain"), leaf("text/html", "<p>Rich</p>")}, "Plain"},
        {"html that reads as nothing, no text", {leaf("text/html", "<p> </p><br>")}, std::nullopt},
        {"html that reads as nothing keeps whitespace text",
         {leaf("text/plain", "\n\n"), leaf("text/html", "<img src=\"x\">")},
         "\n\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ParsedBody(multipart("multipart/mixed", c.parts)).text, c.text);
    }
}

// Whitespace is trimmed first, then a single enclosing pair of brackets is removed, and nothing is
// trimmed after that. So "  <abc>  " gives "abc", while "< abc >" keeps its inner spaces. A lone
// opening bracket isn't a pair and stays.
TEST(ParsedBody, CleansTheContentID) {
    const struct {
        const char* name;
        std::string header;
        std::optional<std::string> contentID;
    } cases[] = {
        {"brackets and spaces around", "  <abc>  ", "abc"},
        {"line breaks around", "\r\n\t<abc>\r\n", "abc"},
        {"no brackets", "abc", "abc"},
        {"one pair only", "<<abc>>", "<abc>"},
        {"spaces inside the brackets stay", "< abc >", " abc "},
        {"an unclosed bracket stays", "<abc", "<abc"},
        {"empty brackets", "<>", std::nullopt},
        {"only whitespace", "  ", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MIMEPart image{.mimeType = "image/png", .headers = {{"content-id", c.header}}, .remoteID = "r1"};
        const ParsedBody body(image);
        ASSERT_EQ(body.attachments.size(), 1u);
        EXPECT_EQ(body.attachments[0].contentID, c.contentID);
        // The image is the whole tree, so there is no HTML that could refer to it, whatever its
        // content ID.
        EXPECT_FALSE(body.attachments[0].isInline);
    }
}

TEST(ParsedBody, DecodesTheFileNameAndDropsAnEmptyOne) {
    const struct {
        const char* name;
        std::string filename;
        std::optional<std::string> expected;
    } cases[] = {
        {"plain", "report.pdf", "report.pdf"},
        {"encoded word", "=?utf-8?q?caf=C3=A9.pdf?=", "caf\u00E9.pdf"},
        {"encoded word that decodes to nothing", "=?utf-8?q?" "?=", std::nullopt},
        {"empty", "", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ParsedBody body(MIMEPart{.mimeType = "application/pdf", .filename = c.filename, .remoteID = "r1"});
        ASSERT_EQ(body.attachments.size(), 1u);
        EXPECT_EQ(body.attachments[0].filename, c.expected);
    }
}

TEST(ParsedBody, MarksEachAttachmentTheHTMLRefersTo) {
    const auto image = [](const std::string& contentID) {
        return MIMEPart{.mimeType = "image/png", .headers = {{"content-id", "<" + contentID + ">"}}, .remoteID = "r"};
    };
    // The references mix upper and lower case as well as double and single quotes, so neither may
    // matter to the match.
    MIMEPart related =
        multipart("multipart/related", {leaf("text/html", "<img src=\"CID:Logo1\"><img src='cid:a.b@x'>")});
    // An ID matches when it is a prefix of what follows "cid:", not the other way round. "LOGO"
    // matches "Logo1", but "logo12" and "a.b@xy" are longer than the references and don't. "cid"
    // fails because the scheme itself is not part of the reference.
    for (const char* id : {"logo1", "LOGO", "a.b@x", "a.b@xy", "logo12", "cid"}) related.parts.push_back(image(id));
    related.parts.push_back(leaf("application/pdf", "%PDF"));  // no content ID
    const ParsedBody body(related);
    std::vector<bool> isInline;
    for (const ParsedAttachment& attachment : body.attachments) isInline.push_back(attachment.isInline);
    // "cid:" followed by the ID, in any letter case: a reference to "logo1" refers to "logo" too.
    EXPECT_EQ(isInline, (std::vector<bool>{true, true, true, false, false, false, false}));
}

TEST(ParsedBody, MarksInlineAttachmentsAmongTensOfThousands) {
    // Megabytes of HTML full of near misses, and attachments that are nearly all not referred to.
    const int attachments = bySize(80'000, 2'000);
    // With 80,000 attachments the loop below fills 8,000,000 bytes with copies of a 21-byte tag.
    // Its reference stops at "image", shorter than every content ID in the test, so none of the
    // copies may mark an attachment.
    std::string html;
    while (html.size() < static_cast<std::size_t>(attachments) * 100) html += "<img src=\"cid:image\">";
    html += "<img src=\"cid:image" + std::to_string(attachments - 1) + "@example.com\">";
    MIMEPart related = multipart("multipart/related", {leaf("text/html", html)});
    for (int i = 0; i < attachments; ++i) {
        related.parts.push_back(MIMEPart{.mimeType = "image/png",
                                         .headers = {{"content-id", "<image" + std::to_string(i) + "@example.com>"}},
                                         .remoteID = "r" + std::to_string(i)});
    }
    const ParsedBody body(related);
    ASSERT_EQ(body.attachments.size(), static_cast<std::size_t>(attachments));
    const auto inlineCount = std::count_if(body.attachments.begin(), body.attachments.end(),
                                           [](const ParsedAttachment& attachment) { return attachment.isInline; });
    EXPECT_EQ(inlineCount, 1);
    // Attachments keep the tree's order, so the last part added is the one referred to.
    EXPECT_TRUE(body.attachments.back().isInline);
}

// Parts beyond the limit are left out without an error. Both multipart types are tried, so the
// limit must hold for each of them.
TEST(ParsedBody, ReadsNoDeeperThanTheMaximumDepth) {
    const struct {
        const char* name;
        std::size_t level;
        std::string parentType;
        bool read;
    } cases[] = {
        {"mixed, at the last level read", MIMEPart::kMaximumDepth, "multipart/mixed", true},
        {"mixed, one level further", MIMEPart::kMaximumDepth + 1, "multipart/mixed", false},
        {"alternative, at the last level read", MIMEPart::kMaximumDepth, "multipart/alternative", true},
        {"alternative, one level further", MIMEPart::kMaximumDepth + 1, "multipart/alternative", false},
        {"ten thousand levels of mixed", 10'000, "multipart/mixed", false},
        {"ten thousand levels of alternative", 10'000, "multipart/alternative", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MIMEPart bottom{.mimeType = "application/pdf", .filename = "deep.pdf", .remoteID = "r1"};
        // The multipart/mixed built here sits at `c.level - 1`, which puts its three children at
        // exactly `c.level`. With kMaximumDepth they are the last parts read, and with one more
        // all three disappear.
        const MIMEPart tree = nested(
            multipart("multipart/mixed", {leaf("text/plain", "deep"), leaf("text/html", "<p>deep</p>"), bottom}),
            c.level - 1, c.parentType);
        const ParsedBody body(tree);
        EXPECT_EQ(body.text.has_value(), c.read);
        EXPECT_EQ(body.html.has_value(), c.read);
        EXPECT_EQ(body.attachments.size(), c.read ? 1u : 0u);
    }
}

// A message forwarded inline, as the provider nests it: its own header fields on its first child.
MIMEPart forwardOf(std::map<std::string, std::string> headers, std::vector<MIMEPart> parts) {
    // The message part has a size but neither data nor a remoteID, so it can't be fetched whole
    // and its content is read instead of becoming an attachment.
    MIMEPart message{.mimeType = "message/rfc822", .size = 4000};
    MIMEPart root = multipart("multipart/alternative", std::move(parts));
    // The header fields go on the root, not on the message part, and must be set before the root
    // is moved into the message.
    root.headers = std::move(headers);
    message.parts.push_back(std::move(root));
    return message;
}

TEST(ParsedBody, ShowsAForwardedMessageUnderItsHeaderBlock) {
    // The map sorts its keys, so the From, Date, Subject, To order of the block can't come from
    // iteration. The cc and content-type fields are there to show that they are left out. A folded
    // line becomes one space: "2025\r\n 09:15:00" reads "2025 09:15:00".
    const std::map<std::string, std::string> headers = {
        {"from", "=?UTF-8?Q?J=C3=B6rg_=3Cb=3EBold=3C/b=3E?= <jorg@example.com>"},
        {"date", "Tue, 4 Mar 2025\r\n 09:15:00 +0100"},
        {"subject", "Q&A: \"5 < 6\" & 'more'"},
        {"to", "Ann <ann@example.com>,\r\n bob@example.com"},
        {"cc", "cy@example.com"},
        {"content-type", "multipart/alternative; boundary=b2"}};
    const ParsedBody body(multipart(
        "multipart/mixed",
        {multipart("multipart/alternative", {leaf("text/plain", "See below."), leaf("text/html", "<p>See below.</p>")}),
         forwardOf(headers, {leaf("text/plain", "Minutes."), leaf("text/html", "<p>Minutes.</p>")})}));
    const std::string block =
        "---------- Forwarded message ---------\n"
        "From: J\u00f6rg <b>Bold</b> <jorg@example.com>\n"
        "Date: Tue, 4 Mar 2025 09:15:00 +0100\n"
        "Subject: Q&A: \"5 < 6\" & 'more'\n"
        "To: Ann <ann@example.com>, bob@example.com";
    EXPECT_EQ(body.text, "See below.\n\n" + block + "\n\nMinutes.");
    // The sender's name decodes to literal "<b>" tags, so header values must be escaped after
    // decoding or they would act as markup in the HTML.
    const std::string htmlBlock =
        "<div>---------- Forwarded message ---------<br>"
        "From: J\u00f6rg &lt;b&gt;Bold&lt;/b&gt; &lt;jorg@example.com&gt;<br>"
        "Date: Tue, 4 Mar 2025 09:15:00 +0100<br>"
        "Subject: Q&amp;A: &quot;5 &lt; 6&quot; &amp; &#39;more&#39;<br>"
        "To: Ann &lt;ann@example.com&gt;, bob@example.com</div>";
    EXPECT_EQ(body.html, "<p>See below.</p>\n" + htmlBlock + "\n<p>Minutes.</p>");
    EXPECT_EQ(plainText(htmlBlock), block) << "the HTML block reads as the text block";
}

// The block goes only with the kinds of body the forwarded message has. It is added to the HTML
// even while that HTML is still pending, and an attachment alone gets none. In the encoded subject
// the decoded CR and LF each become a space, hence the two spaces in "a  From: x".
TEST(ParsedBody, GivesEachForwardedKindItsOwnHeaderBlock) {
    const std::string marker = "---------- Forwarded message ---------";
    const struct {
        const char* name;
        std::map<std::string, std::string> headers;
        std::vector<MIMEPart> parts;
        std::optional<std::string> text, html;
    } cases[] = {
        {"no header fields: the marker alone", {}, {leaf("text/plain", "Hi")}, "Note\n\n" + marker + "\n\nHi",
         std::nullopt},
        {"an encoded line break cannot start a line", {{"subject", "=?UTF-8?Q?a=0D=0AFrom:_x?="}},
         {leaf("text/plain", "Hi")}, "Note\n\n" + marker + "\nSubject: a  From: x\n\nHi", std::nullopt},
        {"HTML only: the block goes with the HTML", {{"subject", "S"}}, {leaf("text/html", "<p>Hi</p>")}, "Note",
         "<div>" + marker + "<br>Subject: S</div>\n<p>Hi</p>"},
        {"HTML still to fetch", {{"subject", "S"}}, {MIMEPart{.mimeType = "text/html", .remoteID = "big"}}, "Note",
         "<div>" + marker + "<br>Subject: S</div>"},
        {"only an attachment: no block", {{"subject", "S"}},
         {MIMEPart{.mimeType = "application/pdf", .filename = "a.pdf", .remoteID = "r1"}}, "Note", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The note comes first in every row, so the text is never empty and isn't filled in from
        // the forwarded HTML.
        const ParsedBody body(multipart("multipart/mixed", {leaf("text/plain", "Note"), forwardOf(c.headers, c.parts)}));
        EXPECT_EQ(body.text, c.text);
        EXPECT_EQ(body.html, c.html);
    }
}

TEST(ParsedBody, PutsBodyContentFetchedByReferenceInPlace) {
    // Having a remoteID but no data is what makes this text part pending. Its charset is taken
    // from the content-type header and kept for decoding later.
    MIMEPart plainByReference{.partID = "0",
                              .mimeType = "text/plain",
                              .headers = {{"content-type", "text/plain; charset=iso-8859-1"}},
                              .remoteID = "big-text",
                              .size = 900000};
    MIMEPart html = leaf("text/html", "<p>Hi</p>");
    ParsedBody body(multipart("multipart/alternative", {plainByReference, html}));
    ASSERT_EQ(body.pendingParts.size(), 1u);
    EXPECT_EQ(body.pendingParts[0].charset, "iso-8859-1");
    EXPECT_EQ(body.text, "Hi") << "until the text arrives, the HTML stands in for it";

    // The failed fetch is tried on a copy, so that `body` still has its pending part for the
    // successful one below.
    ParsedBody notFetched = body;
    notFetched.completePendingParts({std::nullopt});
    EXPECT_EQ(notFetched, body) << "a part whose fetch failed stays pending";

    // The fetched bytes are still in the part's own charset: the single byte E9 is "é" in
    // iso-8859-1 and must come out as two bytes of UTF-8.
    body.completePendingParts({std::string("caf\xE9")});
    EXPECT_EQ(body.text, "café") << "the fetched text replaces the one read from the HTML";
    EXPECT_EQ(body.html, "<p>Hi</p>");
    EXPECT_TRUE(body.pendingParts.empty());

    // Without a text part, the text can be read from the HTML only once that has arrived, so
    // completing the body must fill in both.
    ParsedBody htmlOnly(MIMEPart{.mimeType = "text/html", .remoteID = "big-html"});
    EXPECT_FALSE(htmlOnly.text);
    htmlOnly.completePendingParts({std::string("<p>A long letter</p>")});
    EXPECT_EQ(htmlOnly.html, "<p>A long letter</p>");
    EXPECT_EQ(htmlOnly.text, "A long letter");
}

}  // namespace
}  // namespace velmo
