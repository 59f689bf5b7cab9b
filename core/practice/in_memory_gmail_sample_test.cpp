/*
 * Checks the generated sample mail against values worked out by hand, all at one fixed point in
 * time so that dates can be compared exactly. The first test holds a table of twelve threads, and
 * later ones cover counts, the two relabelled mailboxes, arrivals and attachments. The PDF is
 * tested twice, once against known byte positions and once by running qpdf on it. Because label
 * lists are mostly compared as vectors, the order in which the generator adds labels is part of
 * what is tested.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "core/practice/in_memory_gmail.hpp"
#include "core/practice/in_memory_gmail_fixture.hpp"
#include "platform/files/temporary_directory.hpp"
#include "platform/process/python_tool.hpp"

namespace velmo {
namespace {

using InMemoryGmailSampleStrings = std::vector<std::string>;
using InMemoryGmailSampleMessage = InMemoryGmail::Message;

// The fixture date counts milliseconds since the epoch, so it can be compared directly with
// Message::date.
const WallTime kInMemoryGmailSampleNow{std::chrono::milliseconds(detail::kFixtureDate)};

// Minutes and seconds before now, as "110:36".
std::string before(std::int64_t date) {
    const std::int64_t seconds = (detail::kFixtureDate - date) / 1000;
    const std::string tail = std::to_string(seconds % 60);
    return std::to_string(seconds / 60) + ":" + (tail.size() == 1 ? "0" : "") + tail;
}

// The result points into the given vector, so it is valid only while that vector lives unchanged.
// It is null when no message has the ID.
const InMemoryGmailSampleMessage* find(const std::vector<InMemoryGmailSampleMessage>& messages, const std::string& id) {
    for (const auto& message : messages) {
        if (message.id == id) return &message;
    }
    return nullptr;
}

TEST(InMemoryGmailSample, BuildsTheFirstTwelveThreadsAsTabled) {
    const auto messages = InMemoryGmail::sampleMessages("fixture@example.com", 12, kInMemoryGmailSampleNow);
    // The columns first and reply hold ages from before(), and a null reply means the thread must
    // have no second message. Thread 10 is 14,700 s plus four minutes old, so its reply reads
    // 249:00 and its first message, an hour earlier, 309:00.
    const struct {
        const char* thread;
        const char* subject;
        InMemoryGmailSampleStrings labels;
        const char* first;
        bool html;
        std::size_t files;
        const char* reply;
    } rows[] = {
        {"sample-0000", "Notes from Tuesday", {"INBOX", "IMPORTANT", "CATEGORY_PERSONAL"}, "4:00", true, 3, nullptr},
        {"sample-0001", "Planning the offsite", {"INBOX", "IMPORTANT", "CATEGORY_PERSONAL", "UNREAD"}, "27:09", false, 0, nullptr},
        {"sample-0002", "Reading list for the winter", {"INBOX", "IMPORTANT", "CATEGORY_PERSONAL"}, "110:36", false, 0, "50:36"},
        {"sample-0003", "Your order has shipped", {"INBOX", "IMPORTANT", "CATEGORY_PERSONAL"}, "74:21", true, 0, nullptr},
        {"sample-0004", "Changed meeting room", {"INBOX", "CATEGORY_UPDATES"}, "98:24", false, 0, nullptr},
        {"sample-0005", "Photos from the hike", {"INBOX", "CATEGORY_UPDATES"}, "122:45", false, 0, nullptr},
        {"sample-0006", "Feedback on the second round", {"INBOX", "CATEGORY_PROMOTIONS", "UNREAD"}, "207:24", true, 0, "147:24"},
        {"sample-0007", "The printer quote", {"CATEGORY_PERSONAL"}, "172:21", false, 0, nullptr},
        {"sample-0008", "Train times", {"CATEGORY_PERSONAL"}, "197:36", false, 0, nullptr},
        {"sample-0009", "Dinner on Friday", {"INBOX", "IMPORTANT", "CATEGORY_PERSONAL"}, "223:09", true, 3, nullptr},
        {"sample-0010", "Keys for the studio", {"INBOX", "IMPORTANT", "CATEGORY_PERSONAL"}, "309:00", false, 0, "249:00"},
        {"sample-0011", "Invoice for October", {"INBOX", "IMPORTANT", "CATEGORY_PERSONAL", "UNREAD"}, "275:09", false, 0, nullptr},
    };
    // Twelve first messages plus the replies in threads 2, 6 and 10.
    EXPECT_EQ(messages.size(), 15u);
    std::set<std::string> senders;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.thread);
        const InMemoryGmailSampleMessage* first = find(messages, std::string(row.thread) + "-m1");
        // Has to be an ASSERT, since the lines below dereference the pointer. It also covers the
        // lookups after the loop, which do not check again.
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(first->threadID, row.thread);
        EXPECT_EQ(first->subject, row.subject);
        EXPECT_EQ(first->labelIDs, row.labels);
        EXPECT_EQ(before(first->date), row.first);
        EXPECT_EQ(first->html.has_value(), row.html);
        // Together with the line above this proves that a message has either a plain or an HTML
        // body, never both.
        EXPECT_EQ(first->text.has_value(), !row.html);
        EXPECT_EQ(first->files.size(), row.files);
        EXPECT_EQ(first->to, "Fixture User <fixture@example.com>");
        EXPECT_EQ(first->dispositionNotificationTo.has_value(), first->threadID == "sample-0001");
        EXPECT_EQ(first->listUnsubscribe.has_value(), first->threadID == "sample-0006");
        EXPECT_FALSE(first->messageID.has_value());
        senders.insert(first->from);
        const InMemoryGmailSampleMessage* reply = find(messages, std::string(row.thread) + "-m2");
        // Comparing the two null checks catches a missing reply as well as an unexpected one.
        ASSERT_EQ(reply != nullptr, row.reply != nullptr);
        if (reply) {
            EXPECT_EQ(before(reply->date), row.reply);
            EXPECT_EQ(reply->from, first->to);
            EXPECT_EQ(reply->to, first->from);
        }
    }
    // Twelve threads walk once through the sender table, so a duplicate entry there would show up
    // here.
    EXPECT_EQ(senders.size(), 12u);
    EXPECT_EQ(find(messages, "sample-0001-m1")->dispositionNotificationTo, find(messages, "sample-0001-m1")->from);
    EXPECT_EQ(find(messages, "sample-0006-m1")->listUnsubscribe->size(), 32u);
    // Thread 1 joins paragraphs 1 and 6. The signature is the sender's full name, cut from the
    // From header before the address.
    EXPECT_EQ(find(messages, "sample-0001-m1")->text,
              "Could you look at the second page before Thursday?\n\nI moved the call to the afternoon, the invitation "
              "is updated.\n\nBest,\n" +
                  find(messages, "sample-0001-m1")->from.substr(0, find(messages, "sample-0001-m1")->from.find(" <")));
    // Thread 0 is an HTML message and joins paragraphs 0 and 3.
    EXPECT_EQ(find(messages, "sample-0000-m1")->html,
              "<p>Here are the notes we talked about, in the order we went through them.</p><p>We will be six people, "
              "the table is booked for eight o'clock.</p>");
    EXPECT_EQ(find(messages, "sample-0000-m1")->files, InMemoryGmail::fixtureFiles("Notes from Tuesday"));

    // Thread 6 is both unread and answered, so its reply shows that UNREAD is dropped and SENT
    // goes to the end.
    const InMemoryGmailSampleMessage& reply = *find(messages, "sample-0006-m2");
    EXPECT_EQ(reply.labelIDs, (InMemoryGmailSampleStrings{"INBOX", "CATEGORY_PROMOTIONS", "SENT"}));
    EXPECT_EQ(reply.subject, "Re: Feedback on the second round");
    EXPECT_EQ(reply.text, "Thanks, that works for me.");
    EXPECT_EQ(reply.snippet, "Thanks, that works for me.");
}

TEST(InMemoryGmailSample, CountsThreadsAndRepliesAndRepeatsItself) {
    EXPECT_TRUE(InMemoryGmail::sampleMessages("a@example.com", 0, kInMemoryGmailSampleNow).empty());
    // A negative count behaves like zero, because the generator's loop never starts.
    EXPECT_TRUE(InMemoryGmail::sampleMessages("a@example.com", -3, kInMemoryGmailSampleNow).empty());
    // Three threads already include thread 2 with its reply, hence four messages; ten also include
    // thread 6, hence twelve.
    EXPECT_EQ(InMemoryGmail::sampleMessages("a@example.com", 3, kInMemoryGmailSampleNow).size(), 4u);
    EXPECT_EQ(InMemoryGmail::sampleMessages("a@example.com", 10, kInMemoryGmailSampleNow).size(), 12u);
    // Two separate calls must agree in every compared field, which would fail if the generator
    // used a clock or random numbers.
    EXPECT_EQ(InMemoryGmail::sampleMessages("a@example.com", 40, kInMemoryGmailSampleNow),
              InMemoryGmail::sampleMessages("a@example.com", 40, kInMemoryGmailSampleNow));
    // The last index is 10000, which outgrows the four-digit padding. It is divisible by 4, so no
    // reply follows it.
    EXPECT_EQ(InMemoryGmail::sampleMessages("a@example.com", 10001, kInMemoryGmailSampleNow).back().threadID, "sample-10000");

    const InMemoryGmail mailbox = InMemoryGmail::sampleMailbox("a@example.com", 10, kInMemoryGmailSampleNow);
    // Ten threads although twelve messages were loaded. Loading leaves the history list empty, so
    // sample mail does not look like recent changes.
    EXPECT_EQ(mailbox.threadCount(), 10u);
    EXPECT_EQ(mailbox.withState([](const InMemoryGmail::State& state) { return state.historyID; }), 1012u);
    EXPECT_TRUE(mailbox.withState([](const InMemoryGmail::State& state) { return state.history.empty(); }));
}

TEST(InMemoryGmailSample, FilesEverySampleMessageOutOfTheInbox) {
    const InMemoryGmail filed = InMemoryGmail::sampleMailbox("a@example.com", 10, kInMemoryGmailSampleNow, true);
    // Label IDs are numbered in order of creation, and Filed is the only label this mailbox adds.
    EXPECT_EQ(filed.labelNames().at("Label_1"), "Filed");
    const auto messages = filed.withState([](const InMemoryGmail::State& state) { return state.messages; });
    ASSERT_EQ(messages.size(), 12u);
    // Runs over replies too, since both messages of a thread have to leave the inbox. The filed
    // label is appended last, which makes back() enough to find it.
    for (const auto& [id, message] : messages) {
        SCOPED_TRACE(id);
        EXPECT_EQ(std::ranges::count(message.labelIDs, "INBOX"), 0);
        EXPECT_EQ(message.labelIDs.back(), "Label_1");
    }
    // SENT comes from the generator and Label_1 from the later filing step, which explains their
    // order.
    EXPECT_EQ(messages.at("sample-0002-m2").labelIDs, (InMemoryGmailSampleStrings{"IMPORTANT", "CATEGORY_PERSONAL", "SENT", "Label_1"}));
}

// Thirteen threads are the fewest that reach thread 12, the second one with remainder 3 by 9, so
// the Travel group is seen twice.
TEST(InMemoryGmailSample, SortsTheFilteredVariantUnderFilterLabels) {
    const InMemoryGmail filtered = InMemoryGmail::filteredSampleMailbox("a@example.com", 13, kInMemoryGmailSampleNow);
    const auto names = filtered.labelNames();
    EXPECT_EQ(names.at("Label_1"), "[1. Respond]");
    EXPECT_EQ(names.at("Label_2"), "[2. FYI]");
    EXPECT_EQ(names.at("Label_3"), "[News]");
    EXPECT_EQ(names.at("Label_4"), "Travel");
    using Set = std::set<std::string>;
    // Labels are read per thread here and compared as sets, so their order does not matter.
    EXPECT_EQ(filtered.labelIDs("sample-0003"), (Set{"INBOX", "IMPORTANT", "CATEGORY_PERSONAL", "Label_4"}));
    EXPECT_EQ(filtered.labelIDs("sample-0012"), (Set{"INBOX", "IMPORTANT", "CATEGORY_PERSONAL", "Label_4"}));
    // Threads 7 and 8 were archived from the start and must gain no filter label.
    EXPECT_EQ(filtered.labelIDs("sample-0007"), Set{"CATEGORY_PERSONAL"});
    EXPECT_EQ(filtered.labelIDs("sample-0008"), Set{"CATEGORY_PERSONAL"});
    EXPECT_EQ(filtered.labelIDs("sample-0004"), (Set{"CATEGORY_UPDATES", "Label_2"}));
    // The set joins the labels of both messages: UNREAD comes from the first and SENT from the
    // reply.
    EXPECT_EQ(filtered.labelIDs("sample-0006"), (Set{"CATEGORY_PROMOTIONS", "UNREAD", "SENT", "Label_3"}));
    const auto messages = filtered.withState([](const InMemoryGmail::State& state) { return state.messages; });
    EXPECT_EQ(messages.at("sample-0002-m1").labelIDs.back(), "Label_1");
    EXPECT_EQ(messages.at("sample-0002-m2").labelIDs, (InMemoryGmailSampleStrings{"IMPORTANT", "CATEGORY_PERSONAL", "SENT", "Label_1"}));
    // Counts messages, not threads. Only threads 3 and 12 keep INBOX and neither has a reply, so
    // the result is 2.
    const std::size_t inInbox = std::ranges::count_if(messages, [](const auto& entry) {
        return std::ranges::count(entry.second.labelIDs, "INBOX") > 0;
    });
    EXPECT_EQ(inInbox, 2u);
}

TEST(InMemoryGmailSample, MakesArrivalsAsThreadsOfTheirOwn) {
    const InMemoryGmailSampleMessage arrival = InMemoryGmail::arrival("a@example.com", 13, kInMemoryGmailSampleNow);
    // Position 1 is the first message of thread 1, because thread 0 has no reply to shift it.
    const InMemoryGmailSampleMessage sample = InMemoryGmail::sampleMessages("a@example.com", 2, kInMemoryGmailSampleNow).at(1);
    EXPECT_EQ(arrival.id, "arrival-13-m1");
    EXPECT_EQ(arrival.threadID, "arrival-13");
    EXPECT_EQ(arrival.labelIDs, (InMemoryGmailSampleStrings{"INBOX", "UNREAD", "IMPORTANT", "CATEGORY_PERSONAL"}));
    // An arrival is dated exactly now, without the four minutes by which sample threads lag.
    EXPECT_EQ(arrival.date, detail::kFixtureDate);
    EXPECT_EQ(arrival.from, sample.from);  // sender 13 mod 12
    EXPECT_EQ(arrival.to, "Fixture User <a@example.com>");
    EXPECT_EQ(arrival.subject, "Just arrived: changed meeting room");
    EXPECT_EQ(arrival.snippet, "This one came in while the window was open.");
    EXPECT_EQ(arrival.text, "This one came in while the window was open.\n\n" + sample.from.substr(0, sample.from.find(' ')));
    EXPECT_FALSE(arrival.html.has_value());
    EXPECT_TRUE(arrival.files.empty());
    // The print shop's name starts with its first word too.
    const InMemoryGmailSampleMessage printShop = InMemoryGmail::arrival("a@example.com", 7, kInMemoryGmailSampleNow);
    EXPECT_EQ(printShop.subject, "Just arrived: planning the offsite");
    // The last line of the body is the sign-off, compared with the first word of the From header.
    EXPECT_EQ(printShop.text->substr(printShop.text->rfind('\n') + 1),
              printShop.from.substr(0, printShop.from.find(' ')));
}

TEST(InMemoryGmailSample, MakesTheThreeFixtureFiles) {
    const auto files = InMemoryGmail::fixtureFiles("Notes from Tuesday");
    // Stops the test before the indexing below if a file is missing.
    ASSERT_EQ(files.size(), 3u);
    EXPECT_EQ(files[0].filename, "Notes from Tuesday.pdf");
    EXPECT_EQ(files[0].mimeType, "application/pdf");
    // The PDF must show the same title that its filename carries.
    EXPECT_EQ(files[0].data, InMemoryGmail::onePagePDF("Notes from Tuesday"));
    EXPECT_EQ(files[1].filename, "Budget.csv");
    EXPECT_EQ(files[1].mimeType, "text/csv");
    // The exact sizes catch a lost line or final newline without repeating the whole text.
    EXPECT_EQ(files[1].data.size(), 46u);
    EXPECT_EQ(files[2].filename, "Agenda.txt");
    EXPECT_EQ(files[2].mimeType, "text/plain");
    EXPECT_EQ(files[2].data.size(), 77u);
    for (const auto& file : files) EXPECT_FALSE(file.contentID.has_value());
}

TEST(InMemoryGmailSample, WritesAOnePagePDFWithExactOffsets) {
    const std::string pdf = InMemoryGmail::onePagePDF("Notes from Tuesday");
    // Follows from the parts: 410 bytes up to the table, 9 for its heading, six entries of 20, and
    // 54 for the trailer and what follows it.
    EXPECT_EQ(pdf.size(), 593u);
    // Known positions for this title, where the first object follows the 9-byte header. A longer
    // title moves object 5 and everything after it, and so does any edit to an earlier object's
    // text.
    const std::size_t offsets[] = {9, 58, 115, 241, 340};
    for (std::size_t object = 1; object <= 5; ++object) {
        SCOPED_TRACE(object);
        EXPECT_EQ(pdf.find(std::to_string(object) + " 0 obj\n"), offsets[object - 1]);
        char line[24];
        std::snprintf(line, sizeof line, "%010zu 00000 n \n", offsets[object - 1]);
        EXPECT_NE(pdf.find(line), std::string::npos);
    }
    // The length is 24 bytes before the title, 18 for the title and 7 after it, 49 in all.
    EXPECT_NE(pdf.find("<< /Length 49 >>\nstream\nBT /F1 24 Tf 72 720 Td (Notes from Tuesday) Tj ET\nendstream"),
              std::string::npos);
    // The number after startxref must equal the position of the xref keyword, so this line and the
    // next belong together.
    EXPECT_EQ(pdf.find("xref\n"), 410u);
    EXPECT_TRUE(pdf.ends_with("startxref\n410\n%%EOF\n"));
    // Object 5 has the last table entry, directly before the trailer, and /Size counts the free
    // entry 0 as well.
    EXPECT_NE(pdf.find("0000000340 00000 n \ntrailer\n<< /Size 6 /Root 1 0 R >>"), std::string::npos);

    // The two bytes of the accented letter, both parentheses and the backslash are dropped. The
    // spaces around the backslash stay, which leaves two in a row.
    const std::string stripped = InMemoryGmail::onePagePDF("Caf\xc3\xa9 (draft) \\ notes");
    EXPECT_NE(stripped.find("(Caf draft  notes) Tj"), std::string::npos);
}

// qpdf reads the file with its own parser: the cross-reference offsets, the stream length and
// the page tree must all hold for it to pass.
TEST(InMemoryGmailSample, TheOnePagePDFPassesAnIndependentChecker) {
    for (const std::string title : {"Notes from Tuesday", "", "Caf\xc3\xa9 (draft) \\ notes"}) {
        SCOPED_TRACE(title);
        TemporaryDirectory directory;
        const auto path = directory.file("one-page.pdf");
        // Binary mode keeps newlines from being translated, which would shift the byte offsets on
        // some platforms. The unnamed stream is destroyed at the end of this statement, so the
        // file is written and closed before qpdf opens it.
        std::ofstream(path, std::ios::binary) << InMemoryGmail::onePagePDF(title);
        const ToolResult checked = runTool("qpdf", {"--check", path.string()}, "");
        // Checked first and with ASSERT, so that a missing tool is reported as such and not as a
        // broken PDF.
        ASSERT_NE(checked.exitStatus, 127) << "qpdf is not installed; scripts/setup installs it";
        EXPECT_EQ(checked.exitStatus, 0) << checked.output;
        EXPECT_NE(checked.output.find("No syntax or stream encoding errors found"), std::string::npos) << checked.output;
    }
}

}  // namespace
}  // namespace velmo
