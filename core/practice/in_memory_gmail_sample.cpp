/*
 * Generates a repeatable mailbox of made-up Gmail messages, single new arrivals and small
 * attachments for the in-memory Gmail. Each message follows from its thread's index, taken modulo
 * table sizes and small constants, and from the email and time passed in, so equal arguments give
 * equal messages. sampleMessages makes the plain list; the two mailbox builders relabel it,
 * register the user labels they need and only then load it. The PDF attachment is assembled by
 * hand, because its cross-reference table must hold the exact position of each object.
 */
#include <algorithm>
#include <chrono>
#include <cstdio>

#include "core/practice/in_memory_gmail.hpp"
#include "platform/text/decimal_integer.hpp"
#include "platform/text/utf8_text.hpp"

namespace velmo {
namespace {

struct Sender {
    std::string_view name;
    std::string_view address;
};

// Ten people, a print shop's orders (7) and a weekly newsletter (10).
constexpr Sender kSenders[] = {
    {"Maren Holt", "maren.holt@example.com"},
    {"Tobias Lind", "tobias.lind@example.org"},
    {"Priya Raman", "priya.raman@example.net"},
    {"Oskar Brandt", "oskar.brandt@example.com"},
    {"Lea Fischer", "lea.fischer@example.org"},
    {"Samuel Okafor", "samuel.okafor@example.net"},
    {"Ines Moreau", "ines.moreau@example.com"},
    {"Northside Print Shop", "orders@print.example.com"},
    {"Hanna Berg", "hanna.berg@example.org"},
    {"David Chen", "david.chen@example.net"},
    {"This Week in Type", "weekly@newsletter.example.org"},
    {"Clara Novak", "clara.novak@example.com"},
};

// Threads step through this table seven entries at a time. As 7 and the length 15 share no factor,
// the first 15 threads get 15 different subjects; thread 3 takes entry 21 % 15 = 6. A length
// divisible by 7 would leave most entries unused.
constexpr std::string_view kSubjects[] = {
    "Notes from Tuesday",
    "Draft of the proposal",
    "Invoice for October",
    "Dinner on Friday",
    "The printer quote",
    "Photos from the hike",
    "Your order has shipped",
    "Planning the offsite",
    "A question about the contract",
    "This week in type",
    "Keys for the studio",
    "Train times",
    "Feedback on the second round",
    "Changed meeting room",
    "Reading list for the winter",
};

constexpr std::string_view kParagraphs[] = {
    "Here are the notes we talked about, in the order we went through them.",
    "Could you look at the second page before Thursday?",
    "The quote is attached to the earlier message, the numbers have not changed.",
    "We will be six people, the table is booked for eight o'clock.",
    "Nothing urgent, I only wanted you to have this before the weekend.",
    "The parcel left the warehouse this morning and should arrive in two days.",
    "I moved the call to the afternoon, the invitation is updated.",
    "Thank you for the quick answer, that settles it for me.",
};

constexpr std::string_view kUnsubscribe = "<mailto:leave@lists.example.net>";
constexpr std::string_view kArrivalText = "This one came in while the window was open.";
// In milliseconds, like Message::date. The newest sample thread is this much older than now.
constexpr std::int64_t kFourMinutes = 240'000;
constexpr std::int64_t kOneHour = 3'600'000;

// Wraps the index round the table: 13 among the 12 senders gives entry 1. The index must not be
// negative, because % keeps the sign and the cast would turn it into a huge position.
template <class T, std::size_t N>
const T& inMemoryGmailSampleEntry(const T (&table)[N], std::int64_t index) {
    return table[static_cast<std::size_t>(index % static_cast<std::int64_t>(N))];
}

std::string headerText(const Sender& sender) {
    return std::string(sender.name) + " <" + std::string(sender.address) + ">";
}

// Used as To on incoming mail and as From on replies, so both messages of a thread name the
// account with the same string.
std::string accountHeaderText(std::string_view email) {
    return "Fixture User <" + std::string(email) + ">";
}

std::int64_t millis(WallTime time) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(time.time_since_epoch()).count();
}

// Pads to at least four digits; larger numbers just grow, as in sample-10000. The longest int
// still fits in the 32 bytes.
std::string sampleThreadID(int index) {
    char id[32];
    std::snprintf(id, sizeof id, "sample-%04d", index);
    return id;
}

// The number in "sample-<n>", 0 when there is none.
std::int64_t sampleNumber(std::string_view threadID) {
    constexpr std::string_view prefix = "sample-";
    if (!threadID.starts_with(prefix)) return 0;
    return decimalInteger(threadID.substr(prefix.size())).value_or(0);
}

// The remainder by 9 picks the category and inbox state, the remainder by 5 adds UNREAD
// independently: 16 gives CATEGORY_PERSONAL and UNREAD. filteredSampleMailbox switches on the same
// remainder by 9, so the groups must change together.
std::vector<std::string> sampleLabels(int index) {
    std::vector<std::string> labels;
    switch (index % 9) {
        case 0: case 1: case 2: case 3: labels = {"INBOX", "IMPORTANT", "CATEGORY_PERSONAL"}; break;
        case 4: case 5: labels = {"INBOX", "CATEGORY_UPDATES"}; break;
        case 6: labels = {"INBOX", "CATEGORY_PROMOTIONS"}; break;
        // Remainders 7 and 8 get no INBOX, so these threads start out archived.
        default: labels = {"CATEGORY_PERSONAL"}; break;
    }
    if (index % 5 == 1) labels.emplace_back("UNREAD");
    return labels;
}

void removeAll(std::vector<std::string>& labels, std::string_view label) {
    std::erase(labels, std::string(label));
}

// Blank text gives an empty string. A single word is returned whole, because substr accepts npos
// as a length.
std::string firstWord(std::string_view text) {
    const std::size_t start = text.find_first_not_of(' ');
    if (start == std::string_view::npos) return {};
    text.remove_prefix(start);
    return std::string(text.substr(0, text.find(' ')));
}

}  // namespace

// count is the number of threads, and zero or less gives an empty list. Threads 2, 6, 10 and so on
// add a reply, so ten threads make twelve messages. They come in thread order, which is not
// strictly date order.
std::vector<InMemoryGmail::Message> InMemoryGmail::sampleMessages(std::string_view email, int count, WallTime now) {
    std::vector<Message> messages;
    const std::int64_t base = millis(now) - kFourMinutes;
    const std::string account = accountHeaderText(email);
    for (int index = 0; index < count; ++index) {
        const std::int64_t i = index;
        const std::string threadID = sampleThreadID(index);
        const Sender& sender = inMemoryGmailSampleEntry(kSenders, i);
        const std::string_view subject = inMemoryGmailSampleEntry(kSubjects, i * 7);
        // The square term widens the gaps as threads get older. Thread 2 has 2,760,000 + 36,000
        // ms, or 46:36, so with the four minutes its reply is 50:36 old. The arithmetic is 64-bit
        // because the square term alone passes the 32-bit range from i = 489.
        const std::int64_t offset = i * 1'380'000 + i * i * 9'000;
        const bool replied = i % 4 == 2;

        Message first{.id = threadID + "-m1",
                      .threadID = threadID,
                      .labelIDs = sampleLabels(index),
                      .date = base - offset - (replied ? kOneHour : 0),
                      .from = headerText(sender),
                      .to = account,
                      .subject = std::string(subject),
                      .snippet = std::string(inMemoryGmailSampleEntry(kParagraphs, i)),
                      .text = std::nullopt,
                      .html = std::nullopt,
                      .listUnsubscribe = std::nullopt};
        // Exactly one of text and html is set, and either body opens with the paragraph used as
        // the snippet.
        if (i % 3 != 0) {
            first.text = std::string(inMemoryGmailSampleEntry(kParagraphs, i)) + "\n\n" + std::string(inMemoryGmailSampleEntry(kParagraphs, i + 5)) +
                         "\n\nBest,\n" + std::string(sender.name);
        } else {
            first.html = "<p>" + std::string(inMemoryGmailSampleEntry(kParagraphs, i)) + "</p><p>" +
                         std::string(inMemoryGmailSampleEntry(kParagraphs, i + 3)) + "</p>";
        }
        // The same remainder as the promotions group in sampleLabels.
        if (i % 9 == 6) first.listUnsubscribe = std::string(kUnsubscribe);
        if (i == 1) first.dispositionNotificationTo = headerText(sender);
        if (i == 0 || i == 9) first.files = fixtureFiles(subject);

        // The labels must be copied here, before first is moved into the list. A reply is written
        // by the account itself, so it is SENT and not UNREAD.
        std::vector<std::string> replyLabels = first.labelIDs;
        removeAll(replyLabels, "UNREAD");
        replyLabels.emplace_back("SENT");
        messages.push_back(std::move(first));
        if (replied) {
            messages.push_back(Message{.id = threadID + "-m2",
                                       .threadID = threadID,
                                       .labelIDs = std::move(replyLabels),
                                       .date = base - offset,
                                       .from = account,
                                       .to = headerText(sender),
                                       .subject = "Re: " + std::string(subject),
                                       .snippet = "Thanks, that works for me.",
                                       .text = "Thanks, that works for me.",
                                       .html = std::nullopt,
                                       .listUnsubscribe = std::nullopt});
        }
    }
    return messages;
}

// now only dates the messages; the mailbox itself runs on systemClock(). email is read by
// sampleMessages first, because the constructor call then moves it away.
InMemoryGmail InMemoryGmail::sampleMailbox(std::string email, int count, WallTime now, bool filed) {
    auto messages = sampleMessages(email, count, now);
    InMemoryGmail gmail(std::move(email), nullptr, systemClock());
    if (filed) {
        // Messages refer to a user label by the ID returned here, not by its name, so the label
        // has to exist before they are relabelled.
        const std::string filedID = gmail.addUserLabel("Filed");
        for (auto& message : messages) {
            removeAll(message.labelIDs, "INBOX");
            message.labelIDs.push_back(filedID);
        }
    }
    gmail.load(std::move(messages));
    return gmail;
}

InMemoryGmail InMemoryGmail::filteredSampleMailbox(std::string email, int count, WallTime now) {
    auto messages = sampleMessages(email, count, now);
    InMemoryGmail gmail(std::move(email), nullptr, systemClock());
    const std::string respond = gmail.addUserLabel("[1. Respond]");
    const std::string fyi = gmail.addUserLabel("[2. FYI]");
    const std::string news = gmail.addUserLabel("[News]");
    const std::string travel = gmail.addUserLabel("Travel");
    for (auto& message : messages) {
        removeAll(message.labelIDs, "INBOX");
        // The number comes from the thread ID, not from the position in the list, which replies
        // shift. Both messages of a thread therefore land in the same group.
        switch (sampleNumber(message.threadID) % 9) {
            case 0: case 1: case 2: message.labelIDs.push_back(respond); break;
            case 3:
                // INBOX was removed above and returns for this group alone, so Travel threads are
                // labelled yet stay in the inbox.
                message.labelIDs.emplace_back("INBOX");
                message.labelIDs.push_back(travel);
                break;
            case 4: case 5: message.labelIDs.push_back(fyi); break;
            case 6: message.labelIDs.push_back(news); break;
            default: break;
        }
    }
    gmail.load(std::move(messages));
    return gmail;
}

// number picks both sender and subject directly, without the step of seven, and must not be
// negative. Arrival 13 gets sender 1 and subject 13.
InMemoryGmail::Message InMemoryGmail::arrival(std::string_view email, int number, WallTime now) {
    const std::string threadID = "arrival-" + std::to_string(number);
    const Sender& sender = inMemoryGmailSampleEntry(kSenders, number);
    return Message{.id = threadID + "-m1",
                   .threadID = threadID,
                   .labelIDs = {"INBOX", "UNREAD", "IMPORTANT", "CATEGORY_PERSONAL"},
                   .date = millis(now),
                   .from = headerText(sender),
                   .to = accountHeaderText(email),
                   .subject = "Just arrived: " + lowercased(inMemoryGmailSampleEntry(kSubjects, number)),
                   .snippet = std::string(kArrivalText),
                   .text = std::string(kArrivalText) + "\n\n" + firstWord(sender.name),
                   .html = std::nullopt,
                   .listUnsubscribe = std::nullopt};
}

// The title names the PDF and is printed on its page; the other two files are the same for every
// title.
std::vector<InMemoryGmail::File> InMemoryGmail::fixtureFiles(std::string_view title) {
    return {
        File{std::string(title) + ".pdf", "application/pdf", onePagePDF(title), std::nullopt},
        File{"Budget.csv", "text/csv", "Item,Amount\nVenue,1200\nCatering,840\nPrint,160\n", std::nullopt},
        File{"Agenda.txt", "text/plain",
             "09:00 Welcome\n09:30 Review of the quarter\n11:00 Break\n11:15 Plans for spring\n", std::nullopt},
    };
}

// PDF 1.4 (ISO 32000-1, section 7.5): header, five indirect objects, the cross-reference table
// of their byte offsets and the trailer. Only printable ASCII without the string delimiters
// goes into the literal string, so the content stream needs no escapes.
std::string InMemoryGmail::onePagePDF(std::string_view title) {
    std::string shown;
    // Each byte of a non-ASCII UTF-8 character is above 127, so such a character disappears whole
    // and leaves no stray bytes.
    for (const char c : title) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= 127 && c != '(' && c != ')' && c != '\\') shown += c;
    }
    const std::string stream = "BT /F1 24 Tf 72 720 Td (" + shown + ") Tj ET";
    // Entry n becomes object n + 1, and references such as "2 0 R" rely on this order. /Length
    // counts the stream's bytes alone, without the newline before endstream.
    const std::string objects[] = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R /Resources << /Font << /F1 5 0 R >> "
        ">> >>",
        "<< /Length " + std::to_string(stream.size()) + " >>\nstream\n" + stream + "\nendstream",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
    };
    std::string pdf = "%PDF-1.4\n";
    std::vector<std::size_t> offsets;
    for (std::size_t n = 0; n < std::size(objects); ++n) {
        // Taken before the object is appended, so it points at the object's number. The first is
        // 9, the length of the header line.
        offsets.push_back(pdf.size());
        pdf += std::to_string(n + 1) + " 0 obj\n" + objects[n] + "\nendobj\n";
    }
    const std::size_t xref = pdf.size();
    // One more than the objects, because the free entry numbered 0 counts too.
    const std::string size = std::to_string(std::size(objects) + 1);
    pdf += "xref\n0 " + size + "\n0000000000 65535 f \n";
    for (const std::size_t offset : offsets) {
        char line[24];
        // Each entry must be exactly 20 bytes, including the space before the newline, since
        // readers find entries by multiplying. With the terminator it fits the 24-byte buffer.
        std::snprintf(line, sizeof line, "%010zu 00000 n \n", offset);
        pdf += line;
    }
    pdf += "trailer\n<< /Size " + size + " /Root 1 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
    return pdf;
}

}  // namespace velmo
