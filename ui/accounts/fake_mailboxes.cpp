/*
 * Creates an in-memory Gmail for an address when it is first asked for and hands out the same
 * mailbox from then on. The flags and counts in the shared state are read at that moment, so they
 * have to be set before an address is first used. A mailbox starts with sample threads, and the
 * first address can also get alias and sign-in mails, dated back from the current time. Listeners
 * log the changes that reach a mailbox and keep a copy of each mail sent from it. The account
 * stack gets its mailboxes through the factory from makeGmail, while tests may ask for the same
 * ones directly.
 */
#include "ui/accounts/fake_mailboxes.hpp"

#include <chrono>

#include "core/gmail/gmail_token_provider.hpp"
#include "platform/files/diagnostics_file.hpp"
#include "platform/log/logger.hpp"

namespace velmo {
namespace {

// The practice user's own invented domain, its sign-in services and its shop.
constexpr std::string_view kFakeOwnDomain = "hale-studio.example";
constexpr std::string_view kFakeServiceA = "Lumen";
constexpr std::string_view kFakeServiceB = "Kontor";
constexpr std::string_view kFakeServiceC = "Quillpad";
constexpr std::string_view kFakeServiceAFrom = "Lumen <no-reply@lumen.example>";
constexpr std::string_view kFakeCodeA = "482913";
// Two groups of digits with a space between, unlike the unbroken codes around it.
constexpr std::string_view kFakeCodeB = "5821 0394";
constexpr std::string_view kFakeCodeC = "107364";
constexpr std::string_view kFakeSignInToken = "aZ3kQ9mP2xLw7Rt4";
// This and the discount below go into the shipping mail, which looks full of codes but signs
// nobody in.
constexpr std::string_view kFakeTracking = "1Z9F4A7C0B2D3E5F6G";
constexpr std::string_view kFakeDiscount = "SPRING24";

// The labels of unread inbox mail; fakeMessage gives them to each message it builds, and a caller
// that needs others replaces them.
const std::vector<std::string> kFakeNewMailLabels = {"INBOX", "UNREAD", "IMPORTANT", "CATEGORY_PERSONAL"};

// Message dates are milliseconds since the epoch.
std::int64_t fakeMillis(WallTime now) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
}

std::string fakeOwnAddress(std::string_view local) { return std::string(local) + "@" + std::string(kFakeOwnDomain); }

std::string fakePracticeUser() {
    return std::string(FakeMailboxes::fullName) + " <" + std::string(FakeMailboxes::addresses[0]) + ">";
}

// Builds a thread of one message: the id "code-0001" gives the thread "code-0001" and the message
// "code-0001-m1". The text, the HTML and the delivery address are left for the caller to fill in.
InMemoryGmail::Message fakeMessage(std::string id, std::int64_t date, std::string from, std::string to,
                                   std::string subject, std::string snippet) {
    InMemoryGmail::Message message;
    // Copied before the next line moves from id; in the other order the thread would get a
    // moved-from string.
    message.threadID = id;
    message.id = std::move(id) + "-m1";
    message.labelIDs = kFakeNewMailLabels;
    message.date = date;
    message.from = std::move(from);
    message.to = std::move(to);
    message.subject = std::move(subject);
    message.snippet = std::move(snippet);
    return message;
}

}  // namespace

namespace {

// Created on first use, so it does not depend on the order in which globals are initialised.
const Logger& fakeMailboxesLog() {
    static const Logger logger("velmo", "FakeMailboxes");
    return logger;
}

}  // namespace

// Reads state_ without locking, so the caller has to hold mutex_, as gmail() does.
InMemoryGmail FakeMailboxes::made(const std::string& address) {
    const WallTime now = std::chrono::system_clock::now();
    // The filtered mailbox takes no filed flag, so when both are set, filtered wins.
    InMemoryGmail gmail = state_.isFiltered ? InMemoryGmail::filteredSampleMailbox(address, state_.threadCount, now)
                                            : InMemoryGmail::sampleMailbox(address, state_.threadCount, now, state_.isFiled);
    if (state_.isFiltered) {
        gmail.addUserLabel("Respond");
        gmail.addUserLabel("Receipts 2019");
    }
    gmail.setLatency(state_.latency);
    // What reaches the mailbox's Gmail and changes it, for a window check to count; the thread
    // ids and label ids of the call, never a message's content.
    gmail.setCallListener([address](const std::string& call) {
        // A batched modify records one "modify:" line per thread after its own header.
        if (call.starts_with("modify:") || call.starts_with("trash:") || call.starts_with("untrash:") || call == "send") {
            fakeMailboxesLog().info("fake %{public}s received %{public}s", address, call);
        }
    });
    // Each mail sent from a fake account, as it left, for a window check to read back: invented
    // practice content only, in the user's private diagnostics folder, one file of its own each.
    gmail.setSentListener([address](const std::string& raw, std::size_t number) {
        // Without a diagnostics folder, or when the write fails, nothing is logged, so a "kept"
        // line means that the file is there.
        const auto folder = diagnosticsFolder();
        const std::string name = "fake-" + address + "-sent-" + std::to_string(number) + ".eml";
        if (folder && writeDiagnosticsBytes(raw, name, *folder)) {
            fakeMailboxesLog().info("fake %{public}s kept %{public}s", address, name);
        }
    });
    if (address == addresses[0]) {
        if (state_.hasAliases) {
            // The identities go in together with the mails that were sent to them, so the aliases
            // in those mails are known to the mailbox.
            gmail.setSendAs(sendAsIdentities());
            gmail.load(aliasMails(now));
        }
        if (state_.hasCodes) gmail.load(codeMails(now));
    }
    return gmail;
}

InMemoryGmail FakeMailboxes::gmail(const std::string& address) {
    // Held from the lookup to the insertion, so two threads that ask for a new address at once get
    // one mailbox and not two.
    const std::lock_guard lock(mutex_);
    // The address is compared exactly, so a different spelling in capitals opens another mailbox.
    if (const auto found = state_.table.find(address); found != state_.table.end()) return found->second;
    InMemoryGmail mailbox = made(address);
    state_.table.emplace(address, mailbox);
    return mailbox;
}

MailAccounts::MakeGmail FakeMailboxes::makeGmail(std::shared_ptr<FakeMailboxes> mailboxes) {
    // Shares ownership, so the mailboxes live at least as long as the factory. The account's email
    // picks the mailbox, so signing in again with the same address finds the same mail.
    return [mailboxes = std::move(mailboxes)](const SignedInAccount& account,
                                              std::shared_ptr<GmailTokenProvider> tokens) {
        InMemoryGmail mailbox = mailboxes->gmail(account.email).withTokenProvider(std::move(tokens));
        return std::shared_ptr<GmailAPI>(std::make_shared<InMemoryGmail>(std::move(mailbox)));
    };
}

// Lists the mailboxes asked for so far, not the whole set of known addresses. The copies can be
// used after the lock is gone.
std::vector<InMemoryGmail> FakeMailboxes::all() {
    const std::lock_guard lock(mutex_);
    std::vector<InMemoryGmail> mailboxes;
    for (const auto& [address, mailbox] : state_.table) mailboxes.push_back(mailbox);
    return mailboxes;
}

std::vector<GmailSendAs> FakeMailboxes::sendAsIdentities() {
    // Covers the cases a sender list has to handle: the account's own address, two accepted
    // aliases, one of them with a further address of its own, and a pending alias without a
    // display name.
    return {
        GmailSendAs{std::string(addresses[0]), std::string(fullName), std::nullopt, true, true, std::nullopt,
                    std::nullopt},
        GmailSendAs{fakeOwnAddress("robin"), std::string(fullName), std::nullopt, std::nullopt, std::nullopt,
                    std::nullopt, "accepted"},
        GmailSendAs{fakeOwnAddress("press"), "Hale Press", std::nullopt, std::nullopt, std::nullopt,
                    fakeOwnAddress("desk"), "accepted"},
        GmailSendAs{fakeOwnAddress("robin.old"), std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                    "pending"},
    };
}

std::vector<InMemoryGmail::Message> FakeMailboxes::aliasMails(WallTime now) {
    const std::int64_t at = fakeMillis(now);
    // Addressed to the alias but delivered to the account's own address, so the alias has to be
    // read from the To header.
    auto visit = fakeMessage("alias-0001", at - 240'000, "Mira Okafor <mira.okafor@example.net>",
                             std::string(fullName) + " <" + fakeOwnAddress("robin") + ">", "Studio visit on Thursday",
                             "Could we move the studio visit to Thursday afternoon?");
    visit.text = "Hi " + std::string(firstName) + ",\n\nCould we move the studio visit to Thursday afternoon?\n\nMira";
    visit.deliveredTo = std::string(addresses[0]);
    // The opposite case: To names a mailing list, and the alias appears in deliveredTo alone.
    auto press = fakeMessage("alias-0002", at - 540'000, "Jonas Berg <jonas.berg@example.org>",
                             "Spring Show List <springshow@lists.example.net>", "Press kit for the spring show",
                             "Sending the press kit over before Friday.");
    press.text = "Hello,\n\nSending the press kit over before Friday.\n\nJonas";
    press.deliveredTo = fakeOwnAddress("press");
    return {visit, press};
}

std::vector<InMemoryGmail::Message> FakeMailboxes::codeMails(WallTime now) {
    // The mails below are dated 2, 6, 9, 11 and 40 minutes before now and returned in that order,
    // newest first.
    const std::int64_t at = fakeMillis(now);
    const std::string a(kFakeServiceA);
    const std::string b(kFakeServiceB);
    const std::string c(kFakeServiceC);
    const std::string first(firstName);
    auto codeA = fakeMessage("code-0001", at - 120'000, std::string(kFakeServiceAFrom), fakePracticeUser(),
                             "Your " + a + " sign-in code",
                             "Your " + a + " verification code is " + std::string(kFakeCodeA) + ".");
    codeA.text = "Hi " + first + ",\n\nYour " + a + " verification code is " + std::string(kFakeCodeA) +
                 ". It expires in 15 minutes.\n\nIf you did not try to sign in, you can ignore this mail.";
    // A German mail whose code contains a space, so reading it takes more than English wording and
    // one run of digits.
    auto codeB = fakeMessage("code-0002", at - 360'000, b + " <noreply@kontor.example>", fakePracticeUser(),
                             "Dein Anmeldecode",
                             "Dein Anmeldecode für " + b + " lautet: " + std::string(kFakeCodeB));
    codeB.text = "Hallo " + first + ",\n\ndein Anmeldecode für " + b + " lautet: " + std::string(kFakeCodeB) +
                 "\n\nEr gilt 15 Minuten.";
    auto magic = fakeMessage("code-0003", at - 540'000, c + " <hello@quillpad.example>", fakePracticeUser(),
                             "Sign in to " + c, "Use the button below to sign in to " + c + ".");
    // Signs in by link and carries no code. The ampersand is escaped as HTML requires, so the
    // token ends before "&amp;utm_source" once the link is decoded.
    magic.html = "<p>Use the button below to sign in to " + c +
                 ".</p><p><a href=\"https://quillpad.example/auth/magic?token=" + std::string(kFakeSignInToken) +
                 "&amp;utm_source=mail\">Sign in</a></p>";
    // The order number 48291374 begins with the six digits of the first code, 482913, so a match
    // on part of a number would mistake it for a code.
    auto shipped = fakeMessage("code-0004", at - 660'000, "Fernhill Goods <orders@fernhill.example>",
                               fakePracticeUser(), "Your order 48291374 has shipped",
                               "Thanks for your order 48291374.");
    shipped.text = "Thanks for your order 48291374.\nTracking number: " + std::string(kFakeTracking) + "\nUse code " +
                   std::string(kFakeDiscount) + " next time.";
    // Same sender and subject as the first mail but a different code and a much older date, so the
    // two must be told apart by time.
    auto older = fakeMessage("code-0005", at - 2'400'000, std::string(kFakeServiceAFrom), fakePracticeUser(),
                             "Your " + a + " sign-in code",
                             "Your " + a + " verification code is " + std::string(kFakeCodeC) + ".");
    older.text = "Hi " + first + ",\n\nYour " + a + " verification code is " + std::string(kFakeCodeC) + ".";
    // Replaces the default labels to leave out UNREAD: this mail has been read.
    older.labelIDs = {"INBOX", "IMPORTANT", "CATEGORY_PERSONAL"};
    return {codeA, codeB, magic, shipped, older};
}

InMemoryGmail::Message FakeMailboxes::codeArrival(int number, WallTime now) {
    const std::string a(kFakeServiceA);
    // In C++ the remainder keeps the sign of the number, so 4 is added before the second
    // remainder: 5 gives 1, and -1 gives -1 + 4 = 3. The index therefore stays between 0 and 3 for
    // negative numbers too.
    const std::string code(arrivalCodes[static_cast<std::size_t>(((number % 4) + 4) % 4)]);
    // The id comes from the number alone, so the caller has to count up to get a new thread for
    // each arrival.
    auto message = fakeMessage("code-arrival-" + std::to_string(number), fakeMillis(now), std::string(kFakeServiceAFrom),
                               fakePracticeUser(), "Your " + a + " sign-in code",
                               "Your " + a + " verification code is " + code + ".");
    message.text = "Hi " + std::string(firstName) + ",\n\nYour " + a + " verification code is " + code +
                   ". It expires in 15 minutes.";
    return message;
}

}  // namespace velmo
