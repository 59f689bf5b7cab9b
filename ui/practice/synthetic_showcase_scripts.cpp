/*
 * Builds the practice mailbox's scripted threads for a given holder out of fixed texts, people
 * picked from people() and gaps in minutes. Conversations are lists of turns handed to thread(),
 * which works out times, recipients and quotes; single mails start in singleMessage() and then get
 * their files, further recipients or flags. What a turn does not express, such as a receipt page,
 * an HTML reply or an answer between quoted lines, is set on the finished result, so the quotes
 * built before that still hold the turns' own words. The multi-message scripts take the newest
 * message's time from the caller.
 */
#include <array>
#include <string>

#include "core/content/html_plain_text.hpp"
#include "ui/practice/synthetic_inbox.hpp"
#include "ui/practice/synthetic_newsletter.hpp"
#include "ui/practice/synthetic_showcase.hpp"

// The scripted showcase threads. Texts greet and sign with the first names of the people they
// name, so they read right for whichever holder the practice account has.
namespace velmo::SyntheticShowcase {
namespace {

using Style = SyntheticQuoteStyle;

// Positions count from 1, so 0 would wrap round to a huge index; workshopThread uses 0 for the
// holder and tests for it before it calls. The result refers into the people() list, so code that
// wants to alter a person works on a copy, as annualReportThread does.
const Participant& p(std::size_t position) { return people()[position - 1]; }  // P1 is the first
std::string first(const Participant& participant) { return participant.shortName(); }

// The holder's business signature: the delimiter line, the name and the company.
std::string holderSignature(const Participant& me) { return "-- \n" + me.name + "\nLinden"; }

// Starts a mail that is a thread by itself. It sets the sender, the holder as sole recipient and
// the plain text, and leaves the other fields at their defaults for the caller to fill in.
// minutesBeforeNewest stays 0, which fits a thread whose one message is also its newest.
SyntheticThread::Message singleMessage(const Participant& from, const Participant& me, std::string text) {
    SyntheticThread::Message message;
    message.from = from;
    message.to = {me};
    message.text = std::move(text);
    return message;
}

}  // namespace

// The gaps add up to 38 + 1574 + 4 + 47 = 1663 minutes, so the first message lies that far before
// newest. The test checks this sum, so a changed gap has to be changed there too.
SyntheticThread dinnerThread(const Participant& me, Date newest) {
    const Participant& ada = p(1);
    const Participant& friendTwo = p(2);
    // Goes in as the signature of two turns instead of being written into their words, because a
    // reply quotes the words alone and would otherwise repeat this line.
    const std::string iPhone = "Sent from my iPhone";
    // A turn lists the sender, the own words, the minutes since the turn before, the quote style,
    // and then optionally a signature, the unread flag and files. An empty sender stands for the
    // holder. The last three turns are unread and come from other people, since thread() drops the
    // flag on the holder's own messages.
    return thread("Dinner on Friday?", me, newest,
                  {
                      {ada,
                       "Hi " + first(me) + ", I found a table for six at eight at the place by the river. Does Friday "
                           "still work for you and " + first(friendTwo) + "?\n\n" + first(ada),
                       0, Style::gmail},
                      {std::nullopt, "Friday works for me. I can bring a bottle of wine, if that is all right?", 38,
                       Style::gmail, holderSignature(me)},
                      {ada, "The restaurant does not mind at all. Which bottle, though?", 1574, Style::appleMail,
                       iPhone, true},
                      {ada,
                       "One more thing: " + first(friendTwo) + " eats no meat these days, and the menu has one dish for him.",
                       4, Style::appleMail, iPhone, true},
                      {friendTwo,
                       "Thanks for organising! I will be ten minutes late, start without me.\n\n" + first(friendTwo),
                       47, Style::gmail, std::nullopt, true},
                  });
}

// Turns a fixed table of forty lines into one long conversation between the holder and four other
// people. The gaps in the table add up to 7597 minutes, which the test expects as the age of the
// first message.
SyntheticThread workshopThread(const Participant& me, Date newest) {
    // One row of the table. The words are a string_view because the table is constexpr and its
    // texts are literals; the loop copies them into strings that the turns own.
    struct Line {
        int person;  // 0: the holder
        std::string_view own;
        double minutes;
    };
    // The person numbers are positions for p(), in the order in which these people first speak: 3,
    // 4, 5, 6. That order also decides the recipient lists, so swapping early rows changes who is
    // in To and who is in Cc.
    static constexpr std::array<Line, 40> lines = {{
        {3, "", 0},  // the greeting, written below with the names
        {4, "The second week of March works for me, Tuesday to Thursday?", 52},
        {0, "Tuesday to Thursday is good, but let us keep one afternoon free for the site visit.", 95},
        {5, "Agreed, Wednesday afternoon would suit the site visit best.", 31},
        {3, "I asked the venue: the room is ours until five each day, lunch included.", 204},
        {3, "They also need a head count by Friday.", 6},
        {6, "Four of us, and maybe a guest on Wednesday.", 75},
        {0, "Flights: there is a morning flight on Monday and a cheaper one in the evening.", 388},
        {0, "The evening one saves about ninety each.", 7},
        {4, "I would rather take the morning flight and arrive rested.", 640},
        {5, "Morning for me too, the evening one lands after midnight.", 22},
        {6, "Fine, morning it is.", 133},
        {3, "Hotel: I can hold four rooms with free cancellation until the first of March.", 58},
        {4, "Please do, that gives us time to decide.", 12},
        {5, "Any dietary needs? I am vegetarian, for the record.", 49},
        {0, "No fish for me, otherwise anything.", 180},
        {6, "Nothing special here.", 26},
        {3, "I booked a table for the group dinner on Wednesday at eight.", 410},
        {4, "Great. Can a fifth guest join? Our client from Porto would like to come along.", 35},
        {0, "Yes, I will change the booking to five.", 64},
        {4, "Here is the draft agenda for day two, comments welcome.", 2710},
        {5, "Could we move the prototyping exercise to day three?", 143},
        {3, "Good idea, day two is already full.", 37},
        {4, "Moved it, the agenda is updated.", 18},
        {0, "I went through the budget section: we are about three hundred under.", 256},
        {6, "Nice, that leaves room for taxis.", 44},
        {6, "Also: the venue has no working projector, only a screen.", 9},
        {3, "They will give us a large screen with adapters instead.", 15},
        {6, "I will bring adapters for our laptops anyway.", 8},
        {5, "Thanks, that helps.", 21},
        {4, "Is anyone printing the handouts?", 3},
        {0, "I will print them here and bring them along.", 66},
        {3, "Flights are booked for all four of us, the confirmations are in your inbox.", 1220},
        {4, "Got mine, thank you.", 14},
        {5, "Mine too, thanks.", 27},
        {3, "I will send the final agenda on Friday.", 11},
        {0, "Perfect, thank you for organising all of this.", 305},
        {6, "Looking forward to it.", 126},
        {4, "See you all in Lisbon.", 19},
        {3, "The final agenda follows on Friday morning, promised.", 58},
    }};
    // Used in rotation by line index, so index 1 is Apple Mail, index 3 is Outlook and index 4
    // starts again with Gmail. A person's style therefore changes from one message to the next.
    static constexpr std::array<Style::Case, 4> styles = {Style::gmail, Style::appleMail, Style::gmail, Style::outlook};

    std::vector<Turn> turns;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const Line& line = lines[i];
        Turn turn;
        // The sender stays empty for person 0, which thread() reads as the holder. The test also
        // keeps 0 away from p(), which has no such position.
        if (line.person != 0) turn.from = p(static_cast<std::size_t>(line.person));
        // The greeting is put together here because it is signed with a first name from people(),
        // which the constexpr table cannot hold. Both branches yield a std::string, so the
        // string_view has to be converted explicitly.
        turn.own = i == 0 ? "Hi all, let us plan the Lisbon workshop here so that everything stays in one place.\n\n" +
                                first(p(3))
                          : std::string(line.own);
        turn.minutesAfterPrevious = line.minutes;
        turn.style = styles[i % styles.size()];
        // Marks indexes 37, 38 and 39, written by people 6, 4 and 3. The holder's last message is
        // index 36, so the unread ones are what came in after it.
        turn.isUnread = i >= 37;
        turns.push_back(std::move(turn));
    }
    return thread("Planning workshop in Lisbon", me, newest, turns);
}

// Mixes a newsletter page with ordinary replies. The thread is first built from plain text
// throughout, with gaps of 1928 + 74 + 1188 = 3190 minutes, and its first message is then
// exchanged for the real page.
SyntheticThread orderThread(const Participant& me, Date newest) {
    const auto receipt = SyntheticNewsletter::receipt;
    const Participant shop = SyntheticNewsletters::sender(receipt);
    const Participant& colleague = p(4);
    // The first turn holds the receipt's subject and preview as text, since that is what the
    // colleague's reply has to quote. Building the page in first would leave thread() without
    // these words.
    SyntheticThread result = thread(
        SyntheticNewsletters::subject(receipt), me, newest,
        {
            {shop,
             std::string(SyntheticNewsletters::subject(receipt)) + "\n\n" +
                 std::string(SyntheticNewsletters::preview(receipt)),
             0, Style::gmail},
            {colleague, "Is this the order for the studio kitchen? I can take it in on Thursday if that helps.", 1928,
             Style::gmail},
            {std::nullopt, "Yes, that is the one. I am away until Friday, so that would be a really big help.", 74,
             Style::appleMail},
            {colleague,
             "I will put the box on your desk, then. Shall I unpack the filters for you, or do you want to check "
             "them first?",
             1188, Style::gmail, std::nullopt, true},
        });
    // The receipt arrives as the shop's page; the reply below it still quotes its plain text.
    auto& page = result.messages.front();
    // The age that thread() worked out, 3190 minutes, is read from the old message before the
    // assignment overwrites it, so the page keeps its place in time. The last argument marks it as
    // read.
    page = SyntheticNewsletters::message(receipt, me, page.minutesBeforeNewest, false);
    // The newsletter is addressed to the holder alone. The colleague is added because they answer
    // the receipt and so must have received it.
    page.to = {me, colleague};
    return result;
}

// A conversation in German whose replies use the German quote styles. The first message quotes
// nothing, so the plain Gmail style is enough there. The gaps make 1005 + 157 + 23 = 1185 minutes.
SyntheticThread leaseDraftThread(const Participant& me, Date newest) {
    const Participant& landlord = p(9);
    const Participant& agent = p(11);
    // Attached to the opening turn alone; the replies carry no files.
    const SyntheticThread::File draft{"Mietvertrag Atelier, Entwurf.pdf", "application/pdf", 184320, std::nullopt};
    return thread(
        "Mietvertrag Atelier, Entwurf", me, newest,
        {
            {landlord,
             "Hallo " + first(me) + ",\n\nanbei der Entwurf des Mietvertrags. Die zwei Punkte aus unserem Gespräch "
                 "habe ich in Paragraf vier gelb markiert.\n\nViele Grüße\n" + first(landlord),
             0, Style::gmail, std::nullopt, false, {draft}},
            {std::nullopt,
             "Hallo " + first(landlord) + ",\n\nvielen Dank für den Entwurf. Könnten wir die Kündigungsfrist auf drei "
                 "Monate setzen? Der Rest passt für mich.\n\nViele Grüße\n" + first(me),
             1005, Style::gmailGerman},
            {agent,
             "Hallo zusammen,\n\ndrei Monate sind für uns in Ordnung. Ich überarbeite den Entwurf heute und schicke ihn "
             "zur Unterschrift.\n\nViele Grüße\n" + agent.name,
             157, Style::outlookGerman},
            {landlord, "Prima, dann unterschreiben wir am Montag im Atelier.", 23, Style::appleMailGerman,
             "Von meinem iPhone gesendet", true},
        });
}

// Shows three ways of answering in one thread: below a quote, as HTML, and between quoted lines.
// The shared sentences are kept in named strings so that a quote and the message it quotes cannot
// drift apart.
SyntheticThread proposalThread(const Participant& me, Date newest) {
    const Participant& reviewer = p(8);
    const Participant& colleague = p(10);
    // The first two sentences after the greeting, which the HTML reply quotes.
    const std::string opening = "Thanks for sending this over. The opening is strong and the timeline is believable.";
    // Kept apart from the opening so that the HTML quote can stop before it. It begins with a
    // space because it is appended directly to the sentence before it.
    const std::string findings = " The budget needs one more pass: the travel line is too low for three people.";
    // Serves as the plain text of the second message and, escaped, as its HTML part, so both parts
    // say the same.
    const std::string reply = "Thanks, " + first(reviewer) +
                              ", that is very helpful. Before the timeline, I think. I will raise the travel line and "
                              "send you the new version.";
    // Appears in the colleague's message and again, behind a quote mark, in the answer to it. Its
    // wording must stay the same in both places.
    const std::string riskTable = "I would move the risk table to the appendix, though; it slows the middle down.";
    // The fourth turn has empty words for now, but it must be in the list: it takes up its 46
    // minutes and keeps indexes 1 and 3 below pointing at the right messages. The gaps make 84 +
    // 211 + 46 + 33 = 374 minutes.
    SyntheticThread result = thread(
        "Feedback on the proposal", me, newest,
        {
            {reviewer,
             "Hi " + first(me) + ", hi " + first(colleague) + ",\n\n" + opening + findings +
                 " One question: does slide seven go before or after the timeline?",
             0, Style::gmail, "-- \n" + reviewer.name + "\nMarchetti Studio, Via dei Coronari 148, 00186 Rome"},
            {std::nullopt, reply, 84, Style::appleMail},
            {colleague, "Agreed on travel. " + riskTable + "\n\nBest regards\n" + first(colleague), 211,
             Style::outlook},
            {reviewer, "", 46, Style::gmail},
            {std::nullopt, "Thank you both. The revised version follows tomorrow morning.", 33, Style::gmail,
             holderSignature(me)},
        });
    // An answer written between the lines it answers, with no header of its own.
    result.messages[3].text = "> " + riskTable + "\n\nYes, please, and keep one line of it in the summary.\n\n" +
                              "> Agreed on travel.\n\nGood. " + first(me) +
                              ", could you add a line on where the travel number comes from?";
    // A reply sent as HTML, its quote in the blockquote form of a desktop mail program.
    result.messages[1].html = "<div dir=\"ltr\">" + htmlEscaped(reply) +
                              "</div><br><blockquote type=\"cite\"><div>On 14 Nov 2026, at 10:41, " +
                              htmlEscaped(reviewer.name) + " &lt;" + htmlEscaped(reviewer.email) +
                              "&gt; wrote:</div><br><div>" + htmlEscaped(opening) + "</div></blockquote>";
    // The fourth message's text was replaced after the build, so the fifth does not quote it, and
    // the second now has a plain and an HTML part side by side.
    return result;
}

// The subject is a parameter because three kinds show this same exchange under different subjects
// and with different body states. The gaps make 61 + 204 = 265 minutes, and the last message is
// the unread one.
SyntheticThread keysThread(std::string_view subject, const Participant& me, Date newest) {
    const Participant& colleague = p(7);
    return thread(subject, me, newest,
                  {
                      {colleague,
                       "Hi " + first(me) + ", reception has two sets of keys for you: pick them up any time after "
                           "ten.\n\n" + first(colleague),
                       0, Style::gmail},
                      {std::nullopt, "Thank you! I will come by on Monday.", 61, Style::gmail},
                      {colleague, "Monday is fine. Do bring an ID, they ask for one at the desk.", 204, Style::gmail,
                       std::nullopt, true},
                  });
}

// Generates 312 messages by arithmetic on the index, so the result is the same on each run. With
// 24 sample people, each under two addresses, the thread has 48 senders besides the holder.
SyntheticThread annualReportThread(const Participant& me, Date newest) {
    static constexpr std::array<std::string_view, 12> replies = {
        "I added my part below.",
        "Agreed, with one little change on page two.",
        "I'll take this one on.",
        "Can we decide this by Friday?",
        "Thank you, that answers it.",
        "Here is the number you wanted: it is 4,180.",
        "I doubt this change, the old plan had a reason for it.",
        "Works for me.",
        "I will check with the others and come back.",
        "Sending the updated file in a moment.",
        "Good catch, fixed it.",
        "Let us keep it simple and just take the first option.",
    };
    // The first reply style goes with indexes 0, 3, 6 and so on. Three divides 24, so a given
    // person keeps one style through the whole thread.
    static constexpr std::array<Style::Case, 3> styles = {Style::gmail, Style::appleMail, Style::outlook};
    // The second address of every sample person: a subdomain of the sample domain, so one name
    // stands for two participants.
    const std::string sampleDomain = "@" + std::string(SyntheticInbox::sampleDomain);
    // The @ at the start of both strings matters: an address on the subdomain does not end with
    // the plain one, so the two forms stay distinct.
    const std::string secondDomain = "@team." + std::string(SyntheticInbox::sampleDomain);

    const auto& everyone = people();
    const std::size_t n = everyone.size();
    std::vector<Turn> turns;
    // Matches the loop's bound, so the vector does not reallocate while it grows.
    turns.reserve(312);
    for (std::size_t i = 0; i < 312; ++i) {
        Turn turn;
        // Indexes 4, 13, 22 and so on are left to the holder. The person passed over has another
        // turn 48 messages later: index 4 is the holder's, while index 52 leaves a remainder of 7
        // and goes to the fifth person.
        if (i % 9 != 4) {
            // A copy, because the address may be rewritten below and the shared list must stay as
            // it is.
            Participant sender = everyone[i % n];
            // The address changes from one round of people to the next. With 24 people, index 0
            // uses the first person's own address, index 24 the second one and index 48 the own
            // one again. The ends_with check also keeps the subtraction below from wrapping on a
            // short address.
            if (i % (2 * n) >= n && sender.email.ends_with(sampleDomain)) {
                sender.email.replace(sender.email.size() - sampleDomain.size(), sampleDomain.size(), secondDomain);
            }
            turn.from = std::move(sender);
        }
        // Stepping by five moves through the twelve replies, and i / 3 shifts the sequence so that
        // it repeats after 36 messages, not after 12. Index 0 takes reply 0, index 1 reply 5,
        // index 3 reply 4 and index 12 reply 4. Neighbours differ by five or six places, so no
        // reply comes twice in a row.
        turn.own = std::string(replies[(i / 3 + 5 * i) % replies.size()]);
        // Gaps run from 6 to 195 minutes without a random source: index 1 gives 43, and index 6
        // gives 6 + 222 % 190 = 38.
        turn.minutesAfterPrevious = i == 0 ? 0 : static_cast<double>(6 + (37 * i) % 190);
        turn.style = styles[i % styles.size()];
        // Flags indexes 310 and 311, but 310 % 9 is 4, so that message is the holder's and
        // thread() drops its flag. Just the last message ends up unread.
        turn.isUnread = i >= 310;
        turns.push_back(std::move(turn));
    }
    return thread("Annual report, all comments in one place", me, newest, turns);
}

// A single mail with five files of different types, among them an image and an HTML page. None has
// a content ID, so they are plain attachments and not images placed in the body.
SyntheticThread signedCopyThread(const Participant& me) {
    const Participant& agent = p(15);
    auto message = singleMessage(
        agent, me,
        "Hi " + first(me) + ",\n\nboth parties have signed, so here is your copy of the lease to keep for your "
            "records. I added the floor plan, the inventory from Tuesday and the handover checklist. The keys are "
            "at reception from ten.\n\nBest,\n" + first(agent));
    message.files = {
        {"Lease agreement, signed.pdf", "application/pdf", 248000, std::nullopt},
        {"Floor plan.png", "image/png", 1240000, std::nullopt},
        {"Inventory.xlsx", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet", 86400, std::nullopt},
        {"Handover checklist.docx", "application/vnd.openxmlformats-officedocument.wordprocessingml.document", 21500,
         std::nullopt},
        {"House rules.html", "text/html", 640, std::nullopt},
    };
    return {"Signed copy attached", {std::move(message)}};
}

// A mail of extremes for layout: a very long sender name, address, subject, link and file name.
// The test pins several of these lengths, so edits to the texts must keep them.
SyntheticThread agendaThread(const Participant& me) {
    const Participant sender{
        std::string(SyntheticInbox::longSenderName),
        "maximiliane.theodora.von.aldenburg-rosenstein@admissions.faculty-of-linguistics." +
            std::string(SyntheticInbox::sampleDomain)};
    auto message = singleMessage(
        sender, me,
        "Dear colleagues,\n\nthe revised agenda is attached. Here is a link that does not break anywhere, to test "
        "it:\n\nhttps://planning.faculty-of-linguistics.example.com/workshops/lisbon-planning-workshop-revised-agenda-"
        "and-travel-arrangements-version7\n\nWith kind regards,\nMaximiliane von Aldenburg-Rosenstein");
    const auto& everyone = people();
    // The holder is already in To, so up to five people follow and the next three go to Cc. The
    // second bound in both loops keeps a shorter people list from being read past its end.
    for (std::size_t i = 0; i < 5 && i < everyone.size(); ++i) message.to.push_back(everyone[i]);
    for (std::size_t i = 5; i < 8 && i < everyone.size(); ++i) message.cc.push_back(everyone[i]);
    message.isUnread = true;
    message.files = {{"Revised agenda, travel arrangements, room bookings and the full list of open questions, "
                      "version 7.pdf",
                      "application/pdf", 3400000, std::nullopt}};
    return {std::string(SyntheticInbox::longSubject), {std::move(message)}};
}

// Uses the application's own shortcut labels; the overload with a label function lets a caller
// show other bindings.
SyntheticThread guideThread(SyntheticThreadKind kind, const Participant& me) {
    return guideThread(kind, me, shortcutLabel);
}

// Writes one of three guide mails and asks label for the key names at the moment of building, so
// the text follows the current bindings. The returned label is spliced in as it is: an empty one
// leaves an empty place in the sentence, and the spaces and full stop around it remain.
SyntheticThread guideThread(SyntheticThreadKind kind, const Participant& me, const KeyLabel& label) {
    using A = ShortcutAction;
    std::string subject;
    std::string text;
    switch (kind) {
    case SyntheticThreadKind::guideSpaces:
        subject = "Spaces keep work and private mail apart";
        text = "A space gathers the mail of one part of your life: work, a client, your studies, the house. Your "
               "spaces are in the sidebar, under All.\n\nA space is a filter, not a folder. A thread can be in "
               "several spaces, and it never leaves the inbox for one.\n\nClick a space to see only its mail, or "
               "press " + label(A::showSpace(1)) +
               " for the first one. All shows everything again. To put this thread in a space, press the space bar.";
        break;
    case SyntheticThreadKind::guideArchive:
        subject = "Archive, and take it back";
        text = "Archive clears a thread out of the inbox when you are done with it. Nothing is deleted: the thread "
               "stays in your mail, and search finds it.\n\nTry it on this one. Click Archive above the thread, or "
               "press " + label(A::archive) +
               ".\n\nFor ten seconds a small pill under the list counts down. Click Undo on it, or press " +
               label(A::undo) +
               ", and the thread is back where it was. Every action works this way.\n\nSnooze is the other way to "
               "clear a thread for now: " + label(A::snooze) +
               " puts it away until a time you choose, and then it comes back on top.";
        break;
    // Takes guideReply and also whatever other kind is passed in, so subject and text are filled
    // on each path.
    default:
        subject = "Answer right here";
        // This build's writing help works with the user's own key for the language-model provider,
        // so the guide says what goes there and when; the sentence changes with the path the
        // writing help takes.
        text = "You answer under the thread, in the reply field at the bottom. Click it, or press " +
               label(A::reply) +
               ". No new window opens.\n\nThe field is plain text. Your draft is kept as you type, and your "
               "signature is added for you. Send with the button or " + label(A::send) +
               ". For ten seconds after that, Send can still be undone.\n\nWriting help can rewrite what you wrote "
               "or draft an answer to the thread. It works with your own key for the language-model provider, which "
               "you enter in Settings, and only when you ask: then your draft and the thread you answer go to that "
               "provider. Until you ask, nothing you write leaves this computer for writing help.";
        break;
    }
    // The closing name is added here once for the three texts, which is why they end without a
    // signature.
    SyntheticThread::Message message =
        singleMessage({"Velmo", "guide@" + std::string(SyntheticInbox::sampleDomain)}, me, text + "\n\nVelmo");
    message.isUnread = true;
    return {std::move(subject), {std::move(message)}};
}

}  // namespace velmo::SyntheticShowcase
