#pragma once
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tools/fake-gmail/fake_gmail_mailbox.hpp"
#include "tools/fake-gmail/fake_gmail_quota.hpp"

namespace velmo {

// One scripted answer, given to the next request that matches it in place of the mailbox's.
struct FakeAnswer {
    std::optional<std::string> method{};  // absent: any method
    std::optional<std::string> path{};    // decoded path without query; absent: any path
    int status = 200;
    std::vector<std::pair<std::string, std::string>> headers{};
    std::string body{};
    std::string contentType = "application/json; charset=UTF-8";
    std::chrono::milliseconds delay{0};  // before the status line goes out
    // When set, the body goes out in pieces of this many bytes, pausing `dripInterval` before
    // each piece after the first (a stalled body: a long interval).
    std::size_t dripBytes = 0;
    std::chrono::milliseconds dripInterval{0};
    // Closes the connection once this many body bytes are out, the whole length still announced.
    std::optional<std::size_t> dropAfter{};
    bool gzip = false;  // compressed when the request accepts gzip
    // When set, the mailbox carries the request out and its own reply goes out, shaped by this
    // answer's delay, drip and drop (status, headers and body here are unused): a change Gmail
    // made whose answer the client may never see.
    bool afterMailbox = false;
    // When set, the answer waits before its status line (after the mailbox carried it out, with
    // afterMailbox) until releaseHeld() is called or the server stops.
    bool held = false;
};

// A loopback Gmail for tests: an HTTP server on 127.0.0.1 at a free port, serving a
// FakeGmailMailbox, with scripted answers (status, headers, body, delay, drip, dropped
// connection) taking precedence. Mailbox answers are gzipped when the request accepts it.
// Waits (delays, drips) end early when the server stops, so a stalled answer never holds up
// a test's end.
//
// The batch endpoint ("/batch/gmail/v1") takes a multipart/mixed POST of application/http
// parts and answers each part as its own request would be answered, in order, with Content-IDs
// "<response-item-N>" for "<item-N>". A scripted answer for the batch path replaces the whole
// answer, or with afterMailbox shapes the mailbox's answer of every part; otherwise a scripted
// answer (status, headers and body only) may answer one part. The parts are not recorded as
// requests of their own: the batch POST carries them.
class FakeGmailServer {
public:
    // selfSignedTls: HTTPS with a certificate made at start and trusted by nobody, for showing
    // that a client refuses a server it cannot verify.
    enum class Security { plain, selfSignedTls };

    // The mailbox is the account `emailAddress`, as the profile reports it.
    explicit FakeGmailServer(Security security = Security::plain, std::string emailAddress = "ann@example.com");
    ~FakeGmailServer();
    FakeGmailServer(const FakeGmailServer&) = delete;
    FakeGmailServer& operator=(const FakeGmailServer&) = delete;

    // "http://127.0.0.1:<port>" ("https://" with TLS), without a trailing "/".
    [[nodiscard]] std::string baseUrl() const;
    [[nodiscard]] int port() const;
    // The TLS server's certificate in PEM form, for a client told to trust exactly it; empty
    // without TLS.
    [[nodiscard]] const std::string& certificatePem() const;

    void enqueue(FakeAnswer answer);
    // While set, every request (a batch as a whole) gets this answer, ahead of the queued ones,
    // as a Gmail failing for a while does; none ends that. With a token, only the requests that
    // carry it: one account fails while another is answered.
    void answerEveryRequest(std::optional<FakeAnswer> answer, std::optional<std::string> token = std::nullopt);
    // Another account's mailbox, empty: requests carrying `token` are answered from it, whatever
    // token the first mailbox requires.
    FakeGmailMailbox& addMailbox(std::string token, std::string emailAddress);
    // Every request received, in the order of arrival.
    [[nodiscard]] std::vector<FakeRequest> requests() const;
    // How often `path` was asked for with `method`, on its own or as a part of a batch.
    [[nodiscard]] int asked(std::string_view method, std::string_view path) const;
    FakeGmailMailbox& mailbox();

    // Closes the listening socket as a server that went away does: new connections are refused
    // until listenAgain() opens the same port again, and what is in flight is answered first (a
    // held answer included, so release it before). The record and the mailbox are kept.
    void stopListening();
    void listenAgain();

    // How many held answers wait now; and lets every one of them go.
    [[nodiscard]] int heldAnswers() const;
    void releaseHeld();

    // A Gmail that accepts requests and never answers: every request from now on is taken and
    // neither carried out nor recorded, as if it never got past the network. answerAgain() ends
    // the stall: the requests it took get a 503 (their clients have given up on most), the next
    // ones are served.
    void stall();
    void answerAgain();

    // When set, mailbox requests must carry "Authorization: Bearer <token>"; others get Gmail's 401.
    void requireToken(std::optional<std::string> token);

    // When set, every request the mailbox answers, each part of a batch on its own, is charged
    // to the quota first, and refused with Gmail's 429 when it does not fit. Scripted answers
    // are not charged.
    void enforceQuota(std::shared_ptr<FakeGmailQuota> quota);

    // Called on the server's thread with each request as it is recorded, before it is answered;
    // an empty function stops the calls.
    void observeRequests(std::function<void(const FakeRequest&)> observer);

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace velmo
