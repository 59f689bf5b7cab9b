/*
 * Checks the findings of SendChecks and holds them against the code that later builds the mail.
 * The friction tests start from a draft that raises nothing by itself, change it and compare the
 * entire list of findings, so an extra finding fails as surely as an absent one. Two tests build
 * real messages with MailBuilder: one keeps the size estimate from falling below the built size,
 * the other keeps accepted addresses buildable. The rest pin down the line and word rules and
 * which findings stop a send.
 */
#include "core/sending/send_checks.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <limits>
#include <string>
#include <unordered_set>
#include <vector>

#include "core/content/mail_builder.hpp"
#include "core/content/mail_build_error.hpp"
#include "core/content/outgoing_mail.hpp"
#include "core/content/time_zone.hpp"
#include "core/sending/send_limits.hpp"
#include "core/store/draft.hpp"

namespace velmo {

// Failures name the case and its payload.
void PrintTo(const SendFriction& friction, std::ostream* out) {
    using F = SendFriction;
    // GoogleTest finds PrintTo through the namespace of its argument, so the function has to stay
    // in velmo, outside the unnamed namespace below. Findings without a payload reach the last
    // branch and print their index.
    std::visit(
        [out, &friction](const auto& found) {
            using T = std::decay_t<decltype(found)>;
            if constexpr (std::is_same_v<T, F::InvalidAddress>) *out << "invalidAddress(" << found.address << ")";
            else if constexpr (std::is_same_v<T, F::AttachmentsTooLarge>)
                *out << "attachmentsTooLarge(" << found.total << ", " << found.limit << ")";
            else if constexpr (std::is_same_v<T, F::MissingAttachment>) *out << "missingAttachment(" << found.word << ")";
            else if constexpr (std::is_same_v<T, F::ManyRecipients>) *out << "manyRecipients(" << found.count << ")";
            else *out << "case " << friction.value.index();
        },
        friction.value);
}

namespace {

using F = SendFriction;
using Findings = std::vector<SendFriction>;

MailAddress sendChecksBare(std::string email) { return MailAddress{.name = std::nullopt, .email = std::move(email)}; }

// With a plausible recipient this draft raises no finding: it has a subject, and its text names no
// attachment. Tests can therefore put any finding down to what they changed.
Draft draftTo(std::vector<MailAddress> to) {
    return Draft{.id = "D1", .accountID = "a1", .to = std::move(to), .subject = "Plans", .bodyText = "See you."};
}

std::vector<MailAddress> sendChecksPeople(int count) {
    std::vector<MailAddress> list;
    for (int i = 0; i < count; ++i) list.push_back(sendChecksBare("p" + std::to_string(i) + "@example.com"));
    return list;
}

// The sizes stand apart from the draft's own attachment paths, so a case can name a file and give
// no size for it.
struct FrictionCase {
    const char* name;
    Draft draft;
    std::vector<std::int64_t> sizes;
    Findings expected;
};

template <std::size_t N>
void expectFindings(const FrictionCase (&cases)[N]) {
    for (const FrictionCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The sent text size is left out, so the draft's own text is what gets measured.
        EXPECT_EQ(SendChecks::friction(c.draft, c.sizes, SendLimits::gmail), c.expected);
    }
}

// Returns a pointer into findings, valid only while that list lives and is not changed.
const SendFriction* firstBlocking(const Findings& findings) {
    const auto found = std::find_if(findings.begin(), findings.end(), [](const F& f) { return f.blocksSending(); });
    return found == findings.end() ? nullptr : &*found;
}

TEST(SendChecks, ReportsFindingsInCheckOrderWithBlockingOnesFirst) {
    // bob@example has no dot in its domain and two@@example.com has a second at-sign; the one in
    // To has to be reported before the one in Cc.
    Draft draft = draftTo({sendChecksBare("ann@example.com"), sendChecksBare("bob@example")});
    draft.cc = {sendChecksBare("two@@example.com")};
    draft.subject = " \n\t";
    draft.bodyText = "Anbei die Datei.";
    const Findings findings = SendChecks::friction(draft, {}, SendLimits::gmail);
    EXPECT_EQ(findings, (Findings{{F::InvalidAddress{"bob@example"}}, {F::InvalidAddress{"two@@example.com"}},
                                  {F::EmptySubject{}}, {F::MissingAttachment{"Anbei"}}}));
    // The send path stops at the first blocking finding: the address, not the subject.
    ASSERT_NE(firstBlocking(findings), nullptr);
    EXPECT_EQ(*firstBlocking(findings), (F{F::InvalidAddress{"bob@example"}}));
}

TEST(SendChecks, FindsEachCaseAlone) {
    const auto withoutSubject = [] {
        Draft draft = draftTo(sendChecksPeople(1));
        draft.subject = std::nullopt;
        return draft;
    };
    // The warning about many recipients depends on the reply kind, so the table also sends a new
    // mail to fifty and expects nothing.
    const auto reply = [](int count) {
        Draft draft = draftTo(sendChecksPeople(count));
        draft.kind = DraftKind::reply;
        return draft;
    };
    const auto mentioning = [](std::string text, std::vector<std::string> attachments = {}) {
        Draft draft = draftTo(sendChecksPeople(1));
        draft.bodyText = std::move(text);
        draft.attachments = std::move(attachments);
        return draft;
    };
    // Made a reply so that the check for many recipients applies as well; with nobody listed it
    // must stay silent.
    Draft nobody = draftTo({});
    nobody.kind = DraftKind::reply;
    // The reply cases sit on either side of manyRecipients: ten is not more than ten, eleven is.
    // In the unmeasured case the path alone, with no sizes, must silence the warning about a
    // missing attachment.
    const FrictionCase cases[] = {
        {"nothing to say", draftTo(sendChecksPeople(1)), {}, {}},
        {"no recipients, and so neither invalid nor many", nobody, {}, {{F::NoRecipients{}}}},
        {"no subject at all", withoutSubject(), {}, {{F::EmptySubject{}}}},
        {"a reply to ten", reply(10), {}, {}},
        {"a reply to eleven", reply(11), {}, {{F::ManyRecipients{11}}}},
        {"a new mail to fifty", draftTo(sendChecksPeople(50)), {}, {}},
        {"the word in the user's text", mentioning("See attached."), {}, {{F::MissingAttachment{"attached"}}}},
        {"the word with a file attached", mentioning("See attached.", {"/d/a.pdf"}), {10}, {}},
        {"a file the caller could not measure still counts", mentioning("See attached.", {"/d/gone.pdf"}), {}, {}},
        {"no body text", mentioning(""), {}, {}},
    };
    expectFindings(cases);
}

TEST(SendChecks, BlocksAttachmentsOrMessagesTooLargeForTheAccount) {
    // The filler text holds no attachment word and a file is listed, so size is the only thing
    // left to find.
    const auto withText = [](std::size_t bytes) {
        Draft draft = draftTo(sendChecksPeople(1));
        draft.bodyText = std::string(bytes, 'x');
        draft.attachments = {"/d/big.bin"};
        return draft;
    };
    const F tooLarge25{F::AttachmentsTooLarge{.total = 25'000'001, .limit = 25'000'000}};
    // Here the total is under the limit: 24,000,000 bytes of files fit, but with 400,000 bytes of
    // text the message estimate does not, and the finding still reports the files alone.
    const F tooLarge24{F::AttachmentsTooLarge{.total = 24'000'000, .limit = 25'000'000}};
    // The last case adds 2 to the largest 64-bit value and expects that largest value as the
    // total, so the sum must stop there and not wrap round to a negative number that would look
    // small.
    const FrictionCase cases[] = {
        {"one byte over the attachment limit", withText(0), {25'000'001}, {tooLarge25}},
        {"attachments within it, message estimated at 37,244,664", withText(400'000), {24'000'000}, {tooLarge24}},
        {"message estimated at 36,694,664", withText(350'000), {24'000'000}, {}},
        {"sizes that would overflow a sum", withText(0), {std::numeric_limits<std::int64_t>::max(), 2},
         {{F::AttachmentsTooLarge{.total = std::numeric_limits<std::int64_t>::max(), .limit = 25'000'000}}}},
    };
    expectFindings(cases);
    // The 50,000 bytes between the two texts move the estimate by 550,000, from 36,694,664, which
    // the account accepts, to 37,244,664, which it refuses.
    EXPECT_EQ(MailBuilder::estimatedSize(400'000, {24'000'000}), 37'244'664);
    EXPECT_EQ(MailBuilder::estimatedSize(350'000, {24'000'000}), 36'694'664);
    EXPECT_TRUE(SendLimits::gmail.allows({24'000'000}, 350'000));
    // The message limit is one byte below the estimate of 36,694,664, so the mail is refused
    // although the files alone fit.
    EXPECT_FALSE((SendLimits{.maxAttachmentBytes = 25'000'000, .maxMessageBytes = 36'694'663}.allows({24'000'000},
                                                                                                      350'000)));
}

// The mail the send path builds from a draft: the draft's own lists, subject, text and files.
OutgoingMail outgoingMail(const Draft& draft) {
    OutgoingMail mail;
    mail.messageID = "<0f7c2a64-5a43-4c1b-9d8e-3f0d1c2b4a59@example.com>";
    mail.from = MailAddress{.name = "Zoe Hart", .email = "zoe@example.com"};
    mail.to = draft.to;
    mail.cc = draft.cc;
    mail.bcc = draft.bcc;
    mail.subject = draft.subject.value_or("");
    mail.text = draft.bodyText.value_or("");
    for (const std::string& path : draft.attachments) {
        // /d/a.pdf gives a.pdf. With no slash, rfind returns npos and adding 1 wraps to 0, so the
        // whole path becomes the name.
        mail.attachments.push_back({.filename = path.substr(path.rfind('/') + 1), .path = path});
    }
    return mail;
}

TEST(SendLimits, EstimateIsNeverBelowTheBuiltMessage) {
    // Makes one path for each size, from file0.bin on, so the built attachments and the sizes
    // given to the estimate agree in number and order.
    const auto draftWith = [](std::string text, std::vector<std::int64_t> sizes, int recipients) {
        Draft draft = draftTo(sendChecksPeople(recipients));
        // A display name adds header bytes that the estimate, which is given only text and file
        // sizes, must still cover.
        draft.to.front().name = "Ann Example-Lengthy";
        draft.bodyText = std::move(text);
        for (std::size_t i = 0; i < sizes.size(); ++i) draft.attachments.push_back("/d/file" + std::to_string(i) + ".bin");
        return std::pair{draft, sizes};
    };
    // Umlauts take two bytes each in UTF-8 and can grow further when encoded for mail, which is
    // where an estimate could fall short.
    std::string german;
    while (german.size() < 6000) german += "Gr\u00fc\u00dfe aus M\u00fcnchen, die Anh\u00e4nge folgen morgen.\n";
    // Each line is 292 bytes with its break, so the loop ends after 18 lines, at 5,256 bytes.
    std::string longLines;
    while (longLines.size() < 5000) longLines += std::string(200, 'w') + " " + std::string(90, 'v') + "\n";
    // Sizes 0, 1 and 2 give each base64 remainder; 57 bytes fill one encoded line of 76
    // characters, and 58 spill over into a second.
    const struct {
        const char* name;
        std::pair<Draft, std::vector<std::int64_t>> input;
    } cases[] = {
        {"short text, no files", draftWith("See you.", {}, 1)},
        {"German text with umlauts", draftWith(german, {}, 3)},
        {"lines longer than a header line", draftWith(longLines, {}, 1)},
        {"files of every base64 remainder", draftWith("Files.", {0, 1, 2, 3, 57, 58, 4000}, 2)},
        {"ten named recipients and a file", draftWith(german, {100'000}, 10)},
    };
    const TimeZone zone = TimeZone::fixed(std::chrono::hours(1));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Draft& draft = c.input.first;
        const std::vector<std::int64_t>& sizes = c.input.second;
        // Declared inside the loop so that each case starts at its own first size.
        std::size_t next = 0;
        // Hands out sizes by call order and not by path, so it relies on the builder asking once
        // for each attachment, in list order.
        const MailBuilder::AttachmentData data = [&sizes, &next](const OutgoingAttachment&) {
            return std::string(static_cast<std::size_t>(sizes[next++]), '\xA7');
        };
        const auto built = static_cast<std::int64_t>(MailBuilder::build(outgoingMail(draft), zone, std::nullopt, data).size());
        const auto textBytes = static_cast<std::int64_t>(draft.bodyText->size());
        // A limit one byte below the built size must refuse: the estimate is at least that size.
        const SendLimits tight{.maxAttachmentBytes = std::numeric_limits<std::int64_t>::max(),
                               .maxMessageBytes = built - 1};
        // The attachment limit is out of reach, so a refusal can come only from the message limit.
        // An estimate even one byte under the built size would fit within built - 1 and fail this
        // check.
        EXPECT_FALSE(tight.allows(sizes, textBytes)) << "built " << built << " bytes";
    }
}

TEST(SendChecks, JudgesAddressesAsTheMailBuilderWritesThem) {
    // Outlives the table, which keeps only a pointer to it.
    const std::string longLocalPart = std::string(65, 'a') + "@example.com";
    // Among the refused rows, ann@example..com, the encoded word and the 65-byte local part get
    // past the character and dot rules and are stopped only by MIMEEncoding::addrSpec.
    const struct {
        const char* name;
        const char* address;
        bool plausible;
    } cases[] = {
        {"plain", "ann@example.com", true},
        {"sub-domain and plus", "ann+news@mail.example.co.uk", true},
        {"non-ASCII domain", "ann@b\u00fccher.example", true},
        {"non-ASCII local part", "j\u00f6rg@example.de", true},
        {"non-ASCII throughout", "\u7528\u6237@\u4f8b\u5b50.\u5e7f\u544a", true},
        {"no at-sign", "ann.example.com", false},
        {"two at-signs", "ann@x@example.com", false},
        {"empty local part", "@example.com", false},
        {"domain without a dot", "ann@example", false},
        {"domain beginning with a dot", "ann@.example.com", false},
        {"domain ending with a dot", "ann@example.com.", false},
        {"a space", "ann @example.com", false},
        {"a leading space is not trimmed", " ann@example.com", false},
        {"a line break", "ann@example.com\n", false},
        {"a no-break space", "ann\u00a0x@example.com", false},
        {"a comma", "ann@example.com,bob@example.com", false},
        {"a semicolon", "ann;x@example.com", false},
        {"angle brackets", "<ann@example.com>", false},
        // Beyond the plain rule: what the mail builder would refuse must not pass the checks.
        {"two dots in a row in the domain", "ann@example..com", false},
        {"a quoted local part", "\"ann x\"@example.com", false},
        {"an encoded word", "=?utf-8?q?ann?=@example.com", false},
        {"a local part longer than 64 bytes", longLocalPart.c_str(), false},
    };
    const TimeZone zone = TimeZone::fixed(std::chrono::seconds(0));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SendChecks::isPlausibleAddress(c.address), c.plausible);
        // Every address the checks pass is one the builder writes.
        if (c.plausible) {
            // Goes by the table's verdict, so a row marked plausible that the builder cannot write
            // fails here even if the checks accept it.
            OutgoingMail mail = outgoingMail(draftTo({sendChecksBare(c.address)}));
            EXPECT_NO_THROW(static_cast<void>(MailBuilder::build(mail, zone, "B1")));
        }
    }
}

TEST(SendChecks, FindsAttachmentWordsOnlyInTheUsersOwnLines) {
    // Words come back as typed, capitals and decomposed umlauts included, though they are matched
    // in lowered and composed form. Only letters form a word, so a digit, a hyphen or an
    // apostrophe ends it, while "unattached" stays whole and does not match.
    const struct {
        const char* name;
        const char* text;
        std::optional<std::string> word;
    } cases[] = {
        {"English", "See attached.", "attached"},
        {"German keeps its capital", "Anbei die Datei", "Anbei"},
        {"German with an umlaut", "Die ANH\u00c4NGE kommen", "ANH\u00c4NGE"},
        {"decomposed umlaut", "Hier angeha\u0308ngt:", "angeha\u0308ngt"},
        {"the first of several", "Enclosed is the attachment", "Enclosed"},
        {"on a later line", "Hi Bob,\r\nthe report is enclosed\r\n", "enclosed"},
        {"only inside a longer word", "unattached reattaching", std::nullopt},
        {"a digit ends a word", "attached2", "attached"},
        {"a hyphen ends a word", "pre-attached", "attached"},
        {"an apostrophe ends a word", "attachment's", "attachment"},
        {"quoted", "Thanks!\n> See attached.", std::nullopt},
        {"quoted after spaces", "Thanks!\n   > See attached.", std::nullopt},
        {"a tab before the mark does not quote", "\t> See attached.", "attached"},
        {"below the signature separator", "Thanks\n-- \nattached: my card", std::nullopt},
        {"below a bare separator", "Thanks\n--\nattached", std::nullopt},
        {"below a forwarded message", "FYI\n---------- Forwarded message ---------\nSee attached.", std::nullopt},
        {"a separator with more on its line is text", "--  \nattached", "attached"},
        {"nothing", "", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SendChecks::attachmentMention(c.text), c.word);
    }
}

TEST(SendChecks, KeepsOwnLinesWhole) {
    // Both CRs before an LF go, the quoted line is dropped, and the last CR stays because no LF
    // follows it.
    EXPECT_EQ(SendChecks::ownLines("  Hi\r\n\r\n> old\nlast\r"),
              (std::vector<std::string>{"  Hi", "", "last\r"}));
    // A separator on the first line leaves no lines at all, whereas the empty text below is one
    // empty line.
    EXPECT_EQ(SendChecks::ownLines("-- \nsig"), std::vector<std::string>{});
    EXPECT_EQ(SendChecks::ownLines(""), std::vector<std::string>{""});
}

TEST(SendFriction, BlocksOnlyForRecipientsAndSize) {
    // One row for each kind of finding that friction can add; the first three must stop a send and
    // the others only warn.
    const struct {
        F friction;
        bool blocks;
    } cases[] = {
        {{F::NoRecipients{}}, true},
        {{F::InvalidAddress{"x"}}, true},
        {{F::AttachmentsTooLarge{1, 2}}, true},
        {{F::EmptySubject{}}, false},
        {{F::MissingAttachment{"anbei"}}, false},
        {{F::ManyRecipients{11}}, false},
    };
    std::unordered_set<SendFriction> distinct;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.friction.value.index());
        EXPECT_EQ(c.friction.blocksSending(), c.blocks);
        distinct.insert(c.friction);
    }
    distinct.insert({F::InvalidAddress{"x"}});
    distinct.insert({F::InvalidAddress{"y"}});
    distinct.insert({F::AttachmentsTooLarge{2, 1}});
    // Six rows, plus y and the swapped sizes {2, 1}, make eight. The repeated x must fall together
    // with its row, so hash and equality have to agree and equality has to cover the payload, not
    // just the kind.
    EXPECT_EQ(distinct.size(), 8u);
}

}  // namespace
}  // namespace velmo
