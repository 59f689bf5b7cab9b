// The loopback Google and Gmail of a window check, as one program beside the application under
// test. It prints the variables that point the application at them, one NAME=value a line, then
// "ready", and takes commands on its input, one a line, answering each with one line:
//   revoke EMAIL   the account's grants stop working and Gmail wants the token the next consent
//                  hands out ("revoked")
//   deny           the next consent page refuses the grant ("denied")
//   consents       how many consent pages were asked for
//   changes FILE   writes every change Gmail received so far to FILE, one a line in the order of
//                  arrival: the method, the path and the body with its line breaks taken out, each
//                  part of a batch on its own line (GETs are reads and left out); answers how many
//   labels ID      the label ids of that message, sorted and separated by spaces ("none" without
//                  labels, "missing" without the message)
//   label-id NAME  the id of the label with that name ("missing" without one)
//   deliver        a new unread, important mail from a person in a thread of its own in the
//                  inbox, "Just arrived: draft of the proposal" ("delivered arrival-1", counting up)
//   recent NAME    a user label of that name (words allowed) on two new read threads of the inbox
//                  from a day ago, for a label with recent mail ("labelled Label_recent-1",
//                  counting up)
//   stop           Gmail stops answering: its port refuses connections, as a server that went away
//                  does, what it holds kept ("stopped")
//   start          Gmail answers again on the same port ("answering")
//   stall          Gmail takes every request and answers none, carrying nothing out ("stalling")
//   answer         Gmail answers again after a stall ("answering")
//   fail STATUS N PATH  the next N requests to that path (without its query; a part of a batch
//                  counts) are answered with Gmail's error of that status, 429, 500 or 503, and are not
//                  carried out ("failing")
//   second EMAIL   a second account: its own mailbox with the sample's mail, which the next
//                  consent page signs in ("added")
//   outage STATUS [EMAIL]  every request from now on (only the second account's, given its
//                  address) is answered with Gmail's error of that status, 500 or 503, and not
//                  carried out, as a Gmail failing for a while ("failing")
//   mend           ends every outage: Gmail answers as before ("answering")
//   sent FOLDER    writes each mail Gmail took for sending, its bytes as the client wrote them, to
//                  FOLDER/1.eml, FOLDER/2.eml and on, in the order taken; answers how many
// It ends when its input ends.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "tools/fake-gmail/fake_gmail_server.hpp"
#include "tools/fake-google/fake_google_server.hpp"

namespace {

// The text with each run of line breaks and the spaces around them made one space.
std::string oneLine(std::string_view text) {
    std::string out;
    bool breaking = false;
    for (const char c : text) {
        if (c == '\r' || c == '\n') {
            breaking = true;
            continue;
        }
        if (breaking && c == ' ') continue;
        if (breaking && !out.empty()) out += ' ';
        breaking = false;
        out += c;
    }
    return out;
}

bool startsWithMethod(std::string_view line) {
    for (const std::string_view method : {"POST ", "PUT ", "PATCH ", "DELETE ", "GET "}) {
        if (line.substr(0, method.size()) == method) return true;
    }
    return false;
}

// The changes of one batch body: each part's request line (without its protocol) and its body.
void appendBatchParts(std::string_view body, std::vector<std::string>& out) {
    std::size_t at = 0;
    while (at < body.size()) {
        std::size_t end = body.find('\n', at);
        if (end == std::string_view::npos) end = body.size();
        std::string_view line = body.substr(at, end - at);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        at = end + 1;
        if (!startsWithMethod(line) || line.substr(0, 4) == "GET ") continue;
        if (const std::size_t protocol = line.rfind(" HTTP/"); protocol != std::string_view::npos) {
            line = line.substr(0, protocol);
        }
        // The part's own headers end at its first empty line; its body runs to the next boundary.
        std::size_t blank = body.find("\r\n\r\n", at);
        std::size_t skip = 4;
        if (blank == std::string_view::npos || body.find("\n\n", at) < blank) {
            blank = body.find("\n\n", at);
            skip = 2;
        }
        std::string part{line};
        if (blank != std::string_view::npos) {
            const std::size_t start = blank + skip;
            std::size_t boundary = body.find("\n--", start);
            if (boundary == std::string_view::npos) boundary = body.size();
            const std::string text = oneLine(body.substr(start, boundary - start));
            if (!text.empty()) part += ' ' + text;
            at = boundary;
        }
        out.push_back(std::move(part));
    }
}

std::vector<std::string> changes(const velmo::FakeGmailServer& gmail) {
    std::vector<std::string> out;
    for (const velmo::FakeRequest& request : gmail.requests()) {
        if (request.method == "GET") continue;
        if (request.path.find("/batch/") != std::string::npos && request.body) {
            appendBatchParts(*request.body, out);
            continue;
        }
        std::string line = request.method + ' ' + request.path;
        if (request.body && !request.body->empty()) line += ' ' + oneLine(*request.body);
        out.push_back(std::move(line));
    }
    return out;
}

// Gmail's own error answer of that status, for a request refused before it was carried out.
std::optional<velmo::FakeAnswer> failureAnswer(int status, std::string path) {
    velmo::FakeAnswer answer;
    answer.path = std::move(path);
    answer.status = status;
    if (status == 429) {
        answer.body = R"({"error":{"code":429,"message":"Too many concurrent requests for user.",)"
                      R"("errors":[{"message":"Too many concurrent requests for user.","domain":"usageLimits",)"
                      R"("reason":"rateLimitExceeded"}],"status":"RESOURCE_EXHAUSTED"}})";
    } else if (status == 500) {
        answer.body = R"({"error":{"code":500,"message":"Backend Error","errors":[{"message":"Backend Error",)"
                      R"("domain":"global","reason":"backendError"}],"status":"INTERNAL"}})";
    } else if (status == 503) {
        answer.body = R"({"error":{"code":503,"message":"The service is currently unavailable.",)"
                      R"("errors":[{"message":"The service is currently unavailable.","domain":"global",)"
                      R"("reason":"backendError"}],"status":"UNAVAILABLE"}})";
    } else {
        return std::nullopt;
    }
    return answer;
}

std::string labelsOf(velmo::FakeGmailServer& gmail, std::string_view id) {
    const auto message = gmail.mailbox().message(id);
    if (!message) return "missing";
    std::vector<std::string> labels = message->labelIds;
    if (labels.empty()) return "none";
    std::sort(labels.begin(), labels.end());
    std::string out;
    for (const std::string& label : labels) out += (out.empty() ? "" : " ") + label;
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: fake_sign_in_services CLIENT_ID\n";
        return 2;
    }
    velmo::FakeGoogleServer google{argv[1]};
    velmo::FakeGmailServer gmail;
    gmail.mailbox().addSample();
    // A second label of the user's own, for a merge into the sample's "Projects".
    gmail.mailbox().addLabel("Label_2", "Plans");
    gmail.requireToken("access-1");
    google.setAccessToken("access-1");
    std::cout << "VELMO_OAUTH_AUTHORIZATION_URL=" << google.authorizationUrl() << '\n'
              << "VELMO_OAUTH_TOKEN_URL=" << google.tokenUrl() << '\n'
              << "VELMO_OAUTH_REVOCATION_URL=" << google.revocationUrl() << '\n'
              << "VELMO_GMAIL_BASE_URL=" << gmail.baseUrl() << '\n'
              << "VELMO_FAKE_BROWSER_FOLDER=" << velmo::fakeBrowserFolder() << '\n'
              << "ready" << std::endl;
    int revocations = 0;
    // The second account's, which its requests carry whatever the first account's grants hand out.
    const std::string kSecondToken = "second-access";
    std::string secondAddress;
    int arrivals = 0;
    int recentLabels = 0;
    for (std::string line; std::getline(std::cin, line);) {
        if (line.rfind("revoke ", 0) == 0) {
            google.revokeAccount(line.substr(7));
            const std::string next = "access-" + std::to_string(2 + revocations++);
            gmail.requireToken(next);
            google.setAccessToken(next);
            std::cout << "revoked" << std::endl;
        } else if (line == "deny") {
            google.denyNextConsent();
            std::cout << "denied" << std::endl;
        } else if (line == "consents") {
            std::cout << google.consents() << std::endl;
        } else if (line.rfind("changes ", 0) == 0) {
            const std::vector<std::string> received = changes(gmail);
            std::ofstream file(line.substr(8), std::ios::trunc);
            for (const std::string& change : received) file << change << '\n';
            file.flush();
            if (file) {
                std::cout << received.size() << std::endl;
            } else {
                std::cout << "not written" << std::endl;
            }
        } else if (line.rfind("sent ", 0) == 0) {
            const std::vector<std::string> mails = gmail.mailbox().sentMails();
            bool written = true;
            for (std::size_t at = 0; at < mails.size(); ++at) {
                std::ofstream file(line.substr(5) + "/" + std::to_string(at + 1) + ".eml",
                                   std::ios::binary | std::ios::trunc);
                file << mails[at];
                file.flush();
                written = written && static_cast<bool>(file);
            }
            if (written) {
                std::cout << mails.size() << std::endl;
            } else {
                std::cout << "not written" << std::endl;
            }
        } else if (line.rfind("labels ", 0) == 0) {
            std::cout << labelsOf(gmail, line.substr(7)) << std::endl;
        } else if (line.rfind("label-id ", 0) == 0) {
            std::string id = "missing";
            for (const auto& [labelID, name] : gmail.mailbox().labelNames()) {
                if (name == line.substr(9)) id = labelID;
            }
            std::cout << id << std::endl;
        } else if (line.rfind("recent ", 0) == 0 && line.size() > 7) {
            const std::string label = "Label_recent-" + std::to_string(++recentLabels);
            gmail.mailbox().addLabel(label, line.substr(7));
            const auto dayAgo = std::chrono::duration_cast<std::chrono::milliseconds>(
                                    (std::chrono::system_clock::now() - std::chrono::hours(24)).time_since_epoch())
                                    .count();
            const std::string me = gmail.mailbox().emailAddress();
            for (int thread = 1; thread <= 2; ++thread) {
                const std::string id = label + "-" + std::to_string(thread);
                gmail.mailbox().addMessage({.id = id,
                                            .threadId = id,
                                            .labelIds = {"INBOX", label, "CATEGORY_UPDATES"},
                                            .headers = {{"From", "Cal Ortiz <cal@example.net>"},
                                                        {"To", me},
                                                        {"Subject", line.substr(7) + " notes " + std::to_string(thread)},
                                                        {"Message-ID", "<" + id + "@example.net>"}},
                                            .text = "Notes from the last meeting.\r\n",
                                            .internalDate = dayAgo - thread * 60'000,
                                            .attachments = {}});
            }
            std::cout << "labelled " << label << std::endl;
        } else if (line == "stop") {
            gmail.stopListening();
            std::cout << "stopped" << std::endl;
        } else if (line == "start") {
            gmail.listenAgain();
            std::cout << "answering" << std::endl;
        } else if (line.rfind("second ", 0) == 0 && line.size() > 7) {
            secondAddress = line.substr(7);
            gmail.addMailbox(kSecondToken, secondAddress).addSample();
            google.signInAs(secondAddress, kSecondToken);
            std::cout << "added" << std::endl;
        } else if (line.rfind("outage ", 0) == 0) {
            std::istringstream words(line.substr(7));
            int status = 0;
            std::string address;
            words >> status >> address;
            auto answer = failureAnswer(status, "");
            if (!answer || status == 429 || (!address.empty() && address != secondAddress)) {
                std::cout << "usage: outage 500|503 [SECOND-EMAIL]" << std::endl;
                continue;
            }
            answer->path.reset();
            std::optional<std::string> token;
            if (!address.empty()) token = kSecondToken;
            gmail.answerEveryRequest(std::move(answer), token);
            std::cout << "failing" << std::endl;
        } else if (line == "mend") {
            gmail.answerEveryRequest(std::nullopt);
            gmail.answerEveryRequest(std::nullopt, kSecondToken);
            std::cout << "answering" << std::endl;
        } else if (line == "stall") {
            gmail.stall();
            std::cout << "stalling" << std::endl;
        } else if (line == "answer") {
            gmail.answerAgain();
            std::cout << "answering" << std::endl;
        } else if (line.rfind("fail ", 0) == 0) {
            std::istringstream words(line.substr(5));
            int status = 0;
            int count = 0;
            std::string path;
            words >> status >> count >> path;
            const auto answer = failureAnswer(status, path);
            if (!answer || count < 1 || path.empty()) {
                std::cout << "usage: fail 429|500|503 COUNT PATH" << std::endl;
                continue;
            }
            for (int i = 0; i < count; ++i) gmail.enqueue(*answer);
            std::cout << "failing" << std::endl;
        } else if (line == "deliver") {
            const std::string id = "arrival-" + std::to_string(++arrivals);
            const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
                                 std::chrono::system_clock::now().time_since_epoch())
                                 .count();
            const std::string me = gmail.mailbox().emailAddress();
            gmail.mailbox().addMessage({.id = id,
                                        .threadId = id,
                                        .labelIds = {"INBOX", "UNREAD", "IMPORTANT", "CATEGORY_PERSONAL"},
                                        .headers = {{"From", "Bea Kim <bea@example.org>"},
                                                    {"To", me},
                                                    {"Subject", "Just arrived: draft of the proposal"},
                                                    {"Message-ID", "<" + id + "@example.org>"}},
                                        .text = "Here is the draft we talked about.\r\n",
                                        .internalDate = now,
                                        .attachments = {}});
            std::cout << "delivered " << id << std::endl;
        } else {
            std::cout << "unknown command" << std::endl;
        }
    }
    return 0;
}
