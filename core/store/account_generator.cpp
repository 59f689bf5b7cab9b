/*
 * Fills the store with repeatable fake mail for one account: a thread's kind, sender, subject,
 * size and flags come from one random stream, and the rows go in through positional inserts.
 * writeThreads copies the generator and calls writeThread per index, which inserts the thread, its
 * labels, then each message with its optional body and attachment. The stream, the running date
 * and the counters carry over between threads, so a row depends on the indices written before it
 * as well as on its own. The tables feed the draws and so shape the stored result too.
 */
#include "core/store/account_generator.hpp"

#include <array>
#include <cctype>
#include <deque>
#include <initializer_list>
#include <map>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "core/store/body_state.hpp"
#include "core/store/detail/fixture_mailbox.hpp"
#include "core/store/json_column.hpp"
#include "core/store/ordered_arguments.hpp"
#include "core/store/stack.hpp"
#include "platform/sqlite/connection.hpp"

namespace velmo {

namespace {

// Written with plain positional statements instead of the record types: a batch of thousands of
// threads then costs no per-row encoding beyond the JSON columns.
constexpr std::string_view kInsertThread = R"sql(INSERT INTO thread (account_id, id, subject, snippet, participants, last_date,
  message_count, is_unread, in_inbox, stack, has_attachment, history_id)
VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?))sql";
constexpr std::string_view kAccountGeneratorInsertThreadLabel =
    R"sql(INSERT INTO thread_label (account_id, thread_id, label_id) VALUES (?, ?, ?))sql";
constexpr std::string_view kInsertMessage = R"sql(INSERT INTO message (account_id, id, thread_id, from_addr, to_addrs, cc_addrs, date,
  headers, label_ids, body_state)
VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?))sql";
// OR IGNORE lets a pair that is already stored pass without an error, since the owner may answer
// one sender in several messages or threads.
constexpr std::string_view kAccountGeneratorInsertWrittenTo =
    R"sql(INSERT OR IGNORE INTO written_to (email, account_id) VALUES (?, ?))sql";
constexpr std::string_view kInsertBody =
    R"sql(INSERT INTO message_body (account_id, message_id, html, text) VALUES (?, ?, ?, ?))sql";
constexpr std::string_view kAccountGeneratorInsertAttachment = R"sql(INSERT INTO attachment (account_id, message_id, attachment_id, filename, mime_type, size)
VALUES (?, ?, ?, ?, ?, ?))sql";

// pick uses a draw below the table's length as the index, so adding, removing or moving an entry
// in this or a later word table changes the generated rows.
constexpr std::array<std::string_view, 20> kFirstNames{
    "Ada",  "Ben",  "Cleo", "Dario", "Edda", "Felix", "Greta", "Hugo", "Ines",  "Jonas",
    "Kira", "Levi", "Mira", "Nils",  "Oda",  "Paul",  "Runa",  "Sven", "Tilda", "Vito"};
constexpr std::array<std::string_view, 20> kLastNames{
    "Alder",  "Birken",   "Corvel",  "Dunmar",  "Elstow", "Farrow",  "Glenhart", "Halvik",  "Ivarsen", "Jorvald",
    "Kestrel", "Lindqvar", "Marlowe", "Norvane", "Oskvik", "Pellham", "Quillon",  "Ravenel", "Sorrel",  "Talvik"};
constexpr std::array<std::string_view, 12> kCompanies{
    "Northwind Parcel", "Paper Kite",  "Harbor Ledger", "Quiet Loom", "Tallgrass Rail", "Copper Fern",
    "Blue Kettle",      "Lumen Works", "Fieldnote",     "Slate Harbor", "Morrow Tickets", "Pine Street Market"};
constexpr std::array<std::string_view, 5> kServiceLocalParts{"news", "hello", "noreply", "updates", "team"};
constexpr std::array<std::string_view, 60> kWords{
    "the",     "a",       "we",      "you",      "and",     "for",      "with",     "about",   "after",  "before",
    "next",    "last",    "week",    "month",    "meeting", "plan",     "team",     "update",  "please", "thanks",
    "review",  "send",    "share",   "check",    "notes",   "draft",    "final",    "version", "budget", "timeline",
    "question", "answer", "idea",    "change",   "design",  "report",   "invoice",  "order",   "ticket", "travel",
    "office",  "client",  "project", "launch",   "feedback", "summary", "agenda",   "call",    "tomorrow", "friday",
    "morning", "afternoon", "quick", "small",    "open",    "ready",    "attached", "details", "below",  "soon"};
constexpr std::array<std::string_view, 16> kTopics{
    "roadmap",  "invoice",    "workshop", "contract", "budget", "offsite", "review",  "proposal",
    "schedule", "handover",   "newsletter", "release", "survey", "booking", "renewal", "summary"};
constexpr std::array<std::string_view, 8> kOpeners{
    "Re:",             "Quick question about the", "Notes from the",    "Draft of the",
    "Thoughts on the", "Can we move the",          "Follow-up on the",  "Fwd:"};
// A number from 1,000 to 99,999 follows the entry, which is why the texts break off where a number
// belongs.
constexpr std::array<std::string_view, 6> kUpdateSubjects{
    "Your order has shipped, no.", "Receipt for payment",   "Ticket updated: case",
    "Build finished: run",         "New sign-in on device", "Statement ready: account"};
constexpr std::array<std::string_view, 6> kPromotionSubjects{
    "This week:", "Last chance for the", "New in store:", "Save on your next", "You are invited to the",
    "Weekly digest:"};

struct AttachmentType {
    std::string_view extension;
    std::string_view mimeType;
};
constexpr std::array<AttachmentType, 5> kAttachmentTypes{{
    {"pdf", "application/pdf"},
    {"png", "image/png"},
    {"jpg", "image/jpeg"},
    {"docx", "application/vnd.openxmlformats-officedocument.wordprocessingml.document"},
    {"csv", "text/csv"},
}};

constexpr std::string_view kUmlautSubject = "Übersicht für März: Größe, Maße und Änderungen";
constexpr std::int64_t kMessageSpacing = 5'400'000;  // 90 minutes between the messages of a thread
// A thread can reach 120 messages; without this cap each would list all of its predecessors in
// References.
constexpr std::size_t kMaximumReferences = 10;

enum class AccountGeneratorKind { personal, update, bulk };

struct KindRow {
    std::uint64_t upperDraw;  // the kind covers draws below this, above the previous row's
    AccountGeneratorKind kind;
    Stack stack;
    // Only the first baseLabelCount entries are labels; the rest of the array is filler and must
    // not be stored.
    std::array<std::string_view, 2> baseLabels;
    std::size_t baseLabelCount;
};
// upperDraw must rise from row to row and end at 100, because the draw is 0 to 99 and the first
// row above it wins. The widths are the percentages: 25 mustSee, 30 fyi and 45 low. A draw of 15
// skips the first row, as 15 is not below 15, and lands in the second.
constexpr std::array<KindRow, 6> kKinds{{
    {15, AccountGeneratorKind::personal, Stack::mustSee, {"IMPORTANT", "CATEGORY_PERSONAL"}, 2},
    {25, AccountGeneratorKind::personal, Stack::mustSee, {"CATEGORY_PERSONAL", ""}, 1},
    {45, AccountGeneratorKind::update, Stack::fyi, {"CATEGORY_UPDATES", ""}, 1},
    {55, AccountGeneratorKind::update, Stack::fyi, {"CATEGORY_FORUMS", ""}, 1},
    {85, AccountGeneratorKind::bulk, Stack::low, {"CATEGORY_PROMOTIONS", ""}, 1},
    {100, AccountGeneratorKind::bulk, Stack::low, {"CATEGORY_SOCIAL", ""}, 1},
}};

const KindRow& kindOf(std::uint64_t draw) {
    for (const auto& row : kKinds) {
        if (draw < row.upperDraw) return row;
    }
    // Not reached for draws below 100; it gives larger values a defined result.
    return kKinds.back();
}

// N comes from the table's type, so the bound of the draw cannot drift from the table's size. Each
// call takes exactly one draw.
template <std::size_t N>
std::string_view pick(const std::array<std::string_view, N>& table, SplitMix64& random) {
    return table[random.next(N)];
}

// Lower-case hexadecimal, padded on the left with "0" to at least `width` digits.
std::string hex(std::int64_t number, std::size_t width) {
    constexpr std::string_view kDigits = "0123456789abcdef";
    // Unsigned, so that the right shift brings in zeros and the loop ends for a negative number
    // too; -1 would give sixteen digits.
    auto value = static_cast<std::uint64_t>(number);
    std::string digits;
    // The body runs once even for 0, which yields "0" before padding; identifier then gets
    // "000000".
    do {
        digits.insert(digits.begin(), kDigits[value & 0xf]);
        value >>= 4;
    } while (value != 0);
    if (digits.size() < width) digits.insert(0, width - digits.size(), '0');
    return digits;
}

// "t", "m" or "a" and the thread index in at least six digits.
std::string identifier(char prefix, std::int64_t threadIndex) {
    // Index 10 with prefix 't' gives "t00000a". The equal width makes ids sort by index up to
    // 0xffffff; from 0x1000000 on they grow to seven digits.
    std::string id(1, prefix);
    id += hex(threadIndex, 6);
    return id;
}

// The copies are joined by single spaces; a count below 1 still returns the text once.
std::string repeated(const std::string& text, int copies) {
    std::string result = text;
    for (int i = 1; i < copies; ++i) result += " " + text;
    return result;
}

std::string asciiLowercase(std::string text) {
    // The cast to unsigned char is required: std::tolower is undefined for a negative char other
    // than EOF.
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::string accountGeneratorReplaceAll(std::string text, std::string_view from, std::string_view to) {
    // The search resumes behind the inserted text, so a replacement that contains `from` is not
    // replaced again. `from` must not be empty.
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

// An absent text is bound as SQL NULL, which keeps "no subject" apart from an empty one.
SqlValue accountGeneratorOptionalText(const std::optional<std::string>& text) {
    if (!text) return nullptr;
    return *text;
}

SqlValue flag(bool value) { return std::int64_t{value ? 1 : 0}; }

}  // namespace

// The body relies on the members' declaration order: account is set before me, and me before
// meJSON. me reads this->account because the parameter of the same name has already been moved
// from.
AccountGenerator::AccountGenerator(Account account, SyntheticMailbox::Options options, SplitMix64 random)
    : account(std::move(account)),
      options(options),
      random(random),
      date(SyntheticMailbox::referenceTime.milliseconds),
      me{"Fixture User", this->account.email},
      meJSON(encodeAddressColumn(me)) {}

AccountGenerator AccountGenerator::writeThreads(Range indices, Connection& db) const {
    // The work happens on a copy, so if a statement throws, the caller's generator still stands at
    // the start of the batch and matches the rolled-back store.
    AccountGenerator next = *this;
    for (std::int64_t index = indices.lowerBound; index < indices.upperBound; ++index) next.writeThread(index, db);
    return next;
}

MailAddress AccountGenerator::person() {
    // The draws go into named locals because C++ leaves the order of operands in one expression
    // open, and a different draw order would change the rows.
    const auto first = pick(kFirstNames, random);
    const auto last = pick(kLastNames, random);
    const auto domain = pick(detail::kExampleDomains, random);
    return MailAddress{std::string(first) + " " + std::string(last),
                       asciiLowercase(std::string(first) + "." + std::string(last) + "@" + std::string(domain))};
}

MailAddress AccountGenerator::service() {
    const auto company = pick(kCompanies, random);
    const auto localPart = pick(kServiceLocalParts, random);
    const auto domain = pick(detail::kExampleDomains, random);
    // Spaces in a company name become hyphens, as a host name cannot hold them.
    const std::string host = accountGeneratorReplaceAll(asciiLowercase(std::string(company)), " ", "-");
    return MailAddress{std::string(company), std::string(localPart) + "@" + host + "." + std::string(domain)};
}

std::string AccountGenerator::sentence(std::int64_t words) {
    std::string text;
    for (std::int64_t i = 0; i < words; ++i) {
        std::string word(pick(kWords, random));
        if (i == 0) {
            // Only the first word gets a capital. Indexing word[0] relies on kWords having no
            // empty entry.
            word = asciiLowercase(std::move(word));
            word[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(word[0])));
        } else {
            text += ' ';
        }
        text += word;
    }
    return text + ".";
}

// How many draws a thread takes depends on its kind, its message count and whether it gets bodies.
// Any change to those conditions, or to threadsWithBodies, therefore shifts the draws of the
// threads after it.
void AccountGenerator::writeThread(std::int64_t index, Connection& db) {
    const std::string& accountID = account.id;

    // Every draw below happens in this order whatever the outcome; the stored rows depend on it.
    date -= static_cast<std::int64_t>(random.next(7'200'001)) + 60'000;
    // This becomes last_date and the date of the newest message; earlier messages are dated
    // backwards from it.
    const std::int64_t threadDate = date;

    const KindRow& kind = kindOf(random.next(100));
    MailAddress sender = kind.kind == AccountGeneratorKind::personal ? person() : service();

    std::optional<std::string> subject;
    switch (kind.kind) {
        case AccountGeneratorKind::personal: {
            const auto opener = pick(kOpeners, random);
            subject = std::string(opener) + " " + std::string(pick(kTopics, random));
            break;
        }
        case AccountGeneratorKind::update: {
            const auto text = pick(kUpdateSubjects, random);
            // next(99'000) gives 0 to 98'999, so the number runs from 1'000 to 99'999.
            subject = std::string(text) + " " + std::to_string(random.next(99'000) + 1'000);
            break;
        }
        case AccountGeneratorKind::bulk: {
            const auto text = pick(kPromotionSubjects, random);
            subject = std::string(text) + " " + std::string(pick(kTopics, random));
            break;
        }
    }

    std::int64_t messageCount = 1;
    // Out of 1,000 draws, 600 leave one message, 350 give 2 to 5, 49 give 6 to 20 and one gives 60
    // to 120.
    const auto countDraw = random.next(1000);
    if (countDraw >= 999) {
        messageCount = 60 + static_cast<std::int64_t>(random.next(61));
    } else if (countDraw >= 950) {
        messageCount = 6 + static_cast<std::int64_t>(random.next(15));
    } else if (countDraw >= 600) {
        messageCount = 2 + static_cast<std::int64_t>(random.next(4));
    }
    // Applied after the draws, so a bulk thread uses up the same count draws as any other before
    // its length is cut to one.
    if (kind.kind == AccountGeneratorKind::bulk) messageCount = 1;

    // Fixed indices that exercise the edges of list rendering: no subject, a very long subject,
    // non-ASCII text and a very long sender name.
    switch (index % 1000) {
        // These cases replace finished values and take no draws, so they leave the stream as it
        // was. Dereferencing the subject below is valid because all three kinds have set one.
        case 7: subject.reset(); break;
        case 13: subject = repeated(*subject, 12); break;
        case 21: subject = std::string(kUmlautSubject); break;
        // The sender is encoded further down, so the long name reaches the participants and the
        // message addresses alike.
        case 29: sender.name = repeated(*sender.name, 6); break;
        default: break;
    }

    const bool inInbox = options.inboxFraction > random.fraction();
    // One draw serves both flags, which exclude each other through inInbox. A draw of 0.03 means
    // unread inside the inbox and snoozed outside it; 0.2 means unread only in the inbox and below
    // index 500.
    const double unreadDraw = random.fraction();
    const bool unread = inInbox && unreadDraw < (index < 500 ? 0.4 : 0.1);
    const bool snoozed = !inInbox && unreadDraw < 0.05;
    // The && stops early for bulk threads, which take no draw here; swapping the operands would
    // change the stream.
    const bool hasAttachment = kind.kind != AccountGeneratorKind::bulk && random.fraction() < 0.12;
    const std::string snippet = sentence(static_cast<std::int64_t>(random.next(11)) + 8);

    std::vector<std::string> baseLabels;
    for (std::size_t i = 0; i < kind.baseLabelCount; ++i) baseLabels.emplace_back(kind.baseLabels[i]);
    // Base labels come first and the state labels after them. The copy keeps baseLabels free of
    // thread-only labels, since the messages start from it again below.
    std::vector<std::string> threadLabelIDs = baseLabels;
    if (inInbox) threadLabelIDs.emplace_back("INBOX");
    if (unread) threadLabelIDs.emplace_back("UNREAD");
    if (snoozed) threadLabelIDs.emplace_back("Label_snoozed");
    if (kind.kind != AccountGeneratorKind::bulk && random.fraction() < 0.06) {
        const auto space = random.next(4);
        threadLabelIDs.push_back("Label_space_" + std::to_string(space + 1));
        // The second label is the next of the four, wrapping from 4 to 1: space 0 gives labels 1
        // and 2, space 3 gives 4 and 1. The two never coincide, so no label is inserted twice for
        // a thread.
        if (random.fraction() < 0.2) threadLabelIDs.push_back("Label_space_" + std::to_string(space == 3 ? 1 : space + 2));
    }

    std::vector<MailAddress> participants{sender};
    // The owner writes the second message of a personal thread, so two messages are enough to take
    // part.
    if (kind.kind == AccountGeneratorKind::personal && messageCount >= 2) participants.push_back(me);

    const std::string threadID = identifier('t', index);
    const std::string senderJSON = encodeAddressColumn(sender);
    // The values must follow the column list of kInsertThread. The history id falls as the index
    // rises, so newer threads have higher ones; past index 1'000'000 it turns negative.
    executeInOrder(db, kInsertThread,
        {accountID, threadID, accountGeneratorOptionalText(subject), snippet, encodeAddressListColumn(participants), threadDate,
         messageCount, flag(unread), flag(inInbox), std::string(rawValue(kind.stack)), flag(hasAttachment),
         std::to_string(1'000'000 - index)});
    for (const auto& labelID : threadLabelIDs) {
        executeInOrder(db, kAccountGeneratorInsertThreadLabel, {accountID, threadID, labelID});
    }
    threadLabels += static_cast<std::int64_t>(threadLabelIDs.size());

    const bool withBodies = index < options.threadsWithBodies;
    const std::string bodyState(rawValue(withBodies ? BodyState::loaded : BodyState::none));
    std::deque<std::string> earlierMessageIDs;  // the most recent ones, oldest first
    for (std::int64_t m = 0; m < messageCount; ++m) {
        // Two hex digits suffice for the message number: the largest is 119, or "77". Message 3 of
        // thread 10 is "m00000a03".
        const std::string messageID = identifier('m', index) + hex(m, 2);
        // The account id is part of the header value because thread indices repeat between
        // accounts.
        const std::string headerMessageID =
            "<" + accountID + "." + messageID + "@" + std::string(detail::kExampleDomains[0]) + ">";

        std::map<std::string, std::string> headers{{"Message-ID", headerMessageID}};
        if (m > 0) {
            // back() is valid here: each pass ends by adding its own id, so from the second
            // message on the deque holds the direct predecessor last.
            headers["In-Reply-To"] = earlierMessageIDs.back();
            std::string references;
            for (const auto& earlier : earlierMessageIDs) references += (references.empty() ? "" : " ") + earlier;
            headers["References"] = references;
        }
        if (kind.kind == AccountGeneratorKind::bulk) {
            headers["List-Unsubscribe"] =
                "<https://" + std::string(detail::kExampleDomains[0]) + "/unsubscribe/" + messageID + ">";
        }

        // The conversation alternates between the sender and the owner.
        const bool fromMe = kind.kind == AccountGeneratorKind::personal && m % 2 == 1;
        // Messages start from the base labels, so snoozed and space labels stay on the thread
        // alone. In an unread thread just the newest message is UNREAD.
        std::vector<std::string> messageLabelIDs = baseLabels;
        if (inInbox) messageLabelIDs.emplace_back("INBOX");
        if (unread && m == messageCount - 1) messageLabelIDs.emplace_back("UNREAD");
        if (fromMe) messageLabelIDs.emplace_back("SENT");

        // The recipient column holds a list, so the single encoded address is wrapped in brackets.
        // With three messages the dates are 180, 90 and 0 minutes before the thread's date.
        executeInOrder(db, kInsertMessage,
            {accountID, messageID, threadID, fromMe ? meJSON : senderJSON,
             "[" + (fromMe ? senderJSON : meJSON) + "]", std::string("[]"),
             threadDate - (messageCount - 1 - m) * kMessageSpacing, encodeHeadersColumn(headers),
             encodeStringListColumn(messageLabelIDs), bodyState});
        ++messages;

        if (fromMe) executeInOrder(db, kAccountGeneratorInsertWrittenTo, {asciiLowercase(sender.email), accountID});

        if (withBodies) {
            // Two to six paragraphs of 10 to 24 words each; a paragraph's length is drawn before
            // its words.
            const auto paragraphCount = random.next(5) + 2;
            std::string text;
            for (std::uint64_t p = 0; p < paragraphCount; ++p) {
                const auto words = static_cast<std::int64_t>(random.next(15)) + 10;
                text += (p == 0 ? "" : "\n\n") + sentence(words);
            }
            // Stays NULL for personal and update mail, which has plain text only.
            SqlValue html = nullptr;
            if (kind.kind == AccountGeneratorKind::bulk) {
                html = "<html><body><h1>" + subject.value_or("") + "</h1><p>" + accountGeneratorReplaceAll(text, "\n\n", "</p><p>") +
                       "</p></body></html>";
            }
            // text is moved only here, after the HTML has been built from it.
            executeInOrder(db, kInsertBody, {accountID, messageID, std::move(html), std::move(text)});
            ++bodies;
        }

        // At most one attachment per thread, on its first message, so the thread index alone makes
        // the attachment id unique within the account.
        if (hasAttachment && m == 0) {
            const auto& type = kAttachmentTypes[random.next(kAttachmentTypes.size())];
            const auto topic = pick(kTopics, random);
            const auto number = random.next(999) + 1;
            // The size runs from 4,096 to 6,000,000 bytes.
            const auto size = static_cast<std::int64_t>(random.next(5'995'905)) + 4'096;
            executeInOrder(db, kAccountGeneratorInsertAttachment,
                {accountID, messageID, identifier('a', index),
                 std::string(topic) + "-" + std::to_string(number) + "." + std::string(type.extension),
                 std::string(type.mimeType), size});
            ++attachments;
        }

        earlierMessageIDs.push_back(headerMessageID);
        // Dropping the oldest id after the push leaves ten at most: message 12 refers to messages
        // 2 to 11.
        if (earlierMessageIDs.size() > kMaximumReferences) earlierMessageIDs.pop_front();
    }
}

}  // namespace velmo
