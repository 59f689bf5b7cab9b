/*
 * Plays Google's OAuth endpoints over plain HTTP: a consent request yields a code, the code buys
 * an access token and a refresh token, and the refresh token buys further access tokens until its
 * account is revoked. One mutex-guarded state holds the codes, grants and counters, so the
 * server's threads and the test's setters and getters can meet there. A code remembers the
 * challenge, redirect address and account of its consent, and the exchange is checked against
 * these. Settings made by a test apply to requests handled after them, so they belong before the
 * step they are meant to shape.
 */
#include "tools/fake-google/fake_google_server.hpp"

#include <httplib.h>
#include <openssl/sha.h>

#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <set>
#include <stdexcept>
#include <thread>

namespace velmo {
namespace {

// Base64 with "-" and "_" and without "=" padding, as PKCE challenges and JWT parts are written.
// Three bytes become four letters; one byte left over becomes two letters and two become three:
// "Man" gives "TWFu", "Ma" gives "TWE" and "M" gives "TQ".
std::string fakeGoogleBase64Url(const unsigned char* bytes, std::size_t size) {
    static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    std::string text;
    std::size_t index = 0;
    // Written as index + 2 < size because size is unsigned: size - 2 would wrap round for inputs
    // shorter than two bytes.
    for (; index + 2 < size; index += 3) {
        const unsigned value = (bytes[index] << 16) | (bytes[index + 1] << 8) | bytes[index + 2];
        for (int shift = 18; shift >= 0; shift -= 6) text += kAlphabet[(value >> shift) & 63];
    }
    if (size - index == 1) {
        const unsigned value = bytes[index] << 16;
        text += kAlphabet[(value >> 18) & 63];
        text += kAlphabet[(value >> 12) & 63];
    } else if (size - index == 2) {
        const unsigned value = (bytes[index] << 16) | (bytes[index + 1] << 8);
        for (int shift = 18; shift >= 6; shift -= 6) text += kAlphabet[(value >> shift) & 63];
    }
    return text;
}

std::string fakeGoogleBase64Url(const std::string& text) {
    return fakeGoogleBase64Url(reinterpret_cast<const unsigned char*>(text.data()), text.size());
}

// Only a loopback redirect, as Google allows a desktop client (RFC 8252 section 7.3).
bool isLoopbackRedirect(const std::string& address) { return address.starts_with("http://127.0.0.1:"); }

// The redirect address with the answer's query items added.
std::string withQuery(const std::string& address, const httplib::Params& items) {
    return address + (address.find('?') == std::string::npos ? "?" : "&") + httplib::detail::params_to_query_str(items);
}

void answerJson(httplib::Response& response, int status, const nlohmann::json& body) {
    response.status = status;
    response.set_content(body.dump(), "application/json; charset=utf-8");
}

// Takes the OAuth error form, a short code for programs and a description for people, with status
// 400. An unknown client is answered with 401 instead and does not come through here.
void answerGrantError(httplib::Response& response, const std::string& error, const std::string& description) {
    answerJson(response, 400, {{"error", error}, {"error_description", description}});
}

}  // namespace

// The S256 method of PKCE: the SHA-256 digest of the verifier's text, in base64url. The 32 digest
// bytes always give 43 letters. The token endpoint uses it to compare a verifier with the
// challenge kept at consent.
std::string FakeGoogleServer::challengeOf(const std::string& verifier) {
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char*>(verifier.data()), verifier.size(), digest);
    return fakeGoogleBase64Url(digest, sizeof digest);
}

struct FakeGoogleServer::State {
    // What a consent fixed for its code. The account is copied here, so a signInAs() between
    // consent and exchange does not change whose tokens the code buys.
    struct Grant {
        std::string challenge;
        std::string redirectURI;
        std::string email;
    };

    httplib::Server server;
    std::thread listener;
    // The port and the client ID are set before the listener thread starts and do not change
    // afterwards, so they are read without the mutex.
    int port = 0;
    std::string clientID;
    // The account the next consent signs in; signInAs() changes it under the mutex.
    std::string email;

    // Mutable so that the const getters can lock it too.
    mutable std::mutex mutex;
    std::string accessToken = "fake-google-access";
    std::map<std::string, std::string> accessTokens;  // by account, where it has one of its own
    bool denyNext = false;
    // Shared by codes and token answers, so the numbers in their names have gaps: a first consent
    // gives "fake-code-1", its exchange "fake-refresh-2", a refresh uses up 3 without showing it,
    // and the next code is "fake-code-4".
    int serial = 0;
    int consents = 0;
    int exchanges = 0;
    int refreshes = 0;
    std::vector<std::string> consentQueries;
    std::map<std::string, Grant> codes;                // unused codes
    std::map<std::string, std::string> refreshTokens;  // refresh token to account
    // Kept by account, not by token, so one revocation stops every refresh token of that account.
    std::set<std::string> revoked;                     // accounts

    // Under mutex: the token answer of one grant to the account.
    nlohmann::json tokens(const std::string& account, bool withRefreshToken) {
        ++serial;
        nlohmann::json claims = {{"iss", "http://127.0.0.1:" + std::to_string(port)}, {"aud", clientID},
                                 {"sub", "fake-" + account},                        {"email", account},
                                 {"email_verified", true}};
        // Unsigned: nothing here checks it, and the signature is what a real client would verify.
        const std::string identity = fakeGoogleBase64Url(std::string(R"({"alg":"none","typ":"JWT"})")) + "." +
                                     fakeGoogleBase64Url(claims.dump()) + ".";
        // Looked up for each answer, so a token changed by setAccessToken() or signInAs() reaches
        // the client at its next exchange or refresh. An account without a token of its own gets
        // the common one.
        const auto own = accessTokens.find(account);
        nlohmann::json body = {{"access_token", own == accessTokens.end() ? accessToken : own->second},
                               {"expires_in", 3599},
                               {"scope", "openid https://www.googleapis.com/auth/gmail.modify email"},
                               {"token_type", "Bearer"},
                               {"id_token", identity}};
        // Only a code exchange asks for this; a refresh answer carries no new refresh token, and
        // the client goes on using the one it has.
        if (withRefreshToken) {
            const std::string refresh = "fake-refresh-" + std::to_string(serial);
            refreshTokens[refresh] = account;
            body["refresh_token"] = refresh;
        }
        return body;
    }

    // Consents at once, with no page for a user to click: a good request is redirected straight
    // back with a code. Requests are counted and their queries noted before any check, so refused
    // ones show up in consents() and consentQueries() as well.
    void consent(const httplib::Request& request, httplib::Response& response) {
        std::lock_guard lock(mutex);
        ++consents;
        consentQueries.push_back(httplib::detail::params_to_query_str(request.params));
        // A missing parameter reads as empty, so the checks below treat both alike.
        const auto value = [&](const char* name) {
            return request.has_param(name) ? request.get_param_value(name) : std::string();
        };
        const std::string redirect = value("redirect_uri");
        const std::string state = value("state");
        std::string problem;
        // The first check that fails names the problem. The redirect address is judged before
        // anything is sent to it.
        if (value("client_id") != clientID) problem = "invalid_client: the OAuth client was not found.";
        else if (!isLoopbackRedirect(redirect)) problem = "redirect_uri_mismatch: only loopback addresses.";
        else if (value("response_type") != "code") problem = "unsupported_response_type";
        else if (value("code_challenge_method") != "S256" || value("code_challenge").empty()) {
            problem = "invalid_request: a code challenge with method S256 is required.";
        } else if (state.empty()) {
            problem = "invalid_request: a state is required.";
        }
        // Google shows its error page and sends the browser nowhere.
        if (!problem.empty()) {
            response.status = 400;
            response.set_content("Error 400: " + problem, "text/plain; charset=utf-8");
            return;
        }
        // Used up by one well-formed request; a request refused above leaves it set for the next.
        // The state goes back with the denial too, so the client can match it to its own request.
        if (denyNext) {
            denyNext = false;
            response.set_redirect(withQuery(redirect, {{"error", "access_denied"}, {"state", state}}));
            return;
        }
        const std::string code = "fake-code-" + std::to_string(++serial);
        codes[code] = Grant{value("code_challenge"), redirect, email};
        response.set_redirect(withQuery(redirect, {{"code", code}, {"state", state}}));
    }

    // Reads its parameters from the form in the body. The client ID is checked before the grant
    // type, so a request from an unknown client is counted neither as an exchange nor as a
    // refresh.
    void token(const httplib::Request& request, httplib::Response& response) {
        httplib::Params form;
        httplib::detail::parse_query_text(request.body, form);
        const auto value = [&](const char* name) {
            const auto found = form.find(name);
            return found == form.end() ? std::string() : found->second;
        };
        std::lock_guard lock(mutex);
        if (value("client_id") != clientID) {
            answerJson(response, 401, {{"error", "invalid_client"}, {"error_description", "The OAuth client was not found."}});
            return;
        }
        const std::string grant = value("grant_type");
        if (grant == "authorization_code") {
            // Counted before the code is looked at, so failed exchanges are included; refreshes
            // are counted the same way.
            ++exchanges;
            const auto found = codes.find(value("code"));
            // A code is good once, for its own verifier and redirect address.
            if (found == codes.end()) return answerGrantError(response, "invalid_grant", "Malformed auth code.");
            // Copied because erasing the entry ends the life of what the iterator points to. The
            // code is erased before the checks, so a wrong verifier or redirect address uses it up
            // and a second try gets "Malformed auth code."
            const Grant granted = found->second;
            codes.erase(found);
            if (challengeOf(value("code_verifier")) != granted.challenge) {
                return answerGrantError(response, "invalid_grant", "Invalid code verifier.");
            }
            if (value("redirect_uri") != granted.redirectURI) {
                return answerGrantError(response, "redirect_uri_mismatch", "Bad Request");
            }
            // A new sign-in lifts an earlier revocation; without this the refresh token handed out
            // below would be refused at its first use.
            revoked.erase(granted.email);
            return answerJson(response, 200, tokens(granted.email, true));
        }
        if (grant == "refresh_token") {
            ++refreshes;
            const auto found = refreshTokens.find(value("refresh_token"));
            // An unknown token and one of a revoked account get the same answer, so the client
            // cannot tell them apart.
            if (found == refreshTokens.end() || revoked.contains(found->second)) {
                return answerGrantError(response, "invalid_grant", "Token has been expired or revoked.");
            }
            return answerJson(response, 200, tokens(found->second, false));
        }
        answerGrantError(response, "unsupported_grant_type", "Invalid grant_type: " + grant);
    }

    // Takes the token from the request's parameters or from the form in the body, the body winning
    // when both have it. Only refresh tokens are known here: an access token gets 400. Revoking
    // again is harmless and answers 200 once more.
    void revoke(const httplib::Request& request, httplib::Response& response) {
        httplib::Params form;
        httplib::detail::parse_query_text(request.body, form);
        std::string token = request.has_param("token") ? request.get_param_value("token") : std::string();
        if (const auto found = form.find("token"); found != form.end()) token = found->second;
        std::lock_guard lock(mutex);
        const auto account = refreshTokens.find(token);
        if (account == refreshTokens.end()) return answerJson(response, 400, {{"error", "invalid_token"}});
        revoked.insert(account->second);
        answerJson(response, 200, nlohmann::json::object());
    }
};

// Routes are registered and the port bound before the listener thread starts, and the constructor
// returns only once the server runs. A destructor called right away therefore finds a running
// server to stop.
FakeGoogleServer::FakeGoogleServer(std::string clientID, std::string emailAddress) : state_(std::make_unique<State>()) {
    State& state = *state_;
    state.clientID = std::move(clientID);
    state.email = std::move(emailAddress);
    // In seconds: an idle kept-alive connection is let go after one, rather than holding a server
    // thread for longer.
    state.server.set_keep_alive_timeout(1);
    // The handlers hold a reference to the State itself, which stays at one place on the heap
    // until the destructor has joined the listener.
    state.server.Get("/o/oauth2/v2/auth",
                     [&state](const httplib::Request& request, httplib::Response& response) { state.consent(request, response); });
    state.server.Post("/token",
                      [&state](const httplib::Request& request, httplib::Response& response) { state.token(request, response); });
    state.server.Post("/revoke",
                      [&state](const httplib::Request& request, httplib::Response& response) { state.revoke(request, response); });
    state.port = state.server.bind_to_any_port("127.0.0.1");
    // Thrown before the thread exists, so there is nothing to join.
    if (state.port <= 0) throw std::runtime_error("the fake Google server found no free port");
    state.listener = std::thread([&state] { state.server.listen_after_bind(); });
    while (!state.server.is_running()) std::this_thread::yield();
}

// Stopping makes listen_after_bind() return, so the join can end; the State goes only after that,
// when no handler uses it any more.
FakeGoogleServer::~FakeGoogleServer() {
    state_->server.stop();
    state_->listener.join();
}

std::string FakeGoogleServer::baseUrl() const { return "http://127.0.0.1:" + std::to_string(state_->port); }
std::string FakeGoogleServer::authorizationUrl() const { return baseUrl() + "/o/oauth2/v2/auth"; }
std::string FakeGoogleServer::tokenUrl() const { return baseUrl() + "/token"; }
std::string FakeGoogleServer::revocationUrl() const { return baseUrl() + "/revoke"; }

// Changes the common token only; an account given its own by signInAs() keeps that one.
void FakeGoogleServer::setAccessToken(std::string token) {
    std::lock_guard lock(state_->mutex);
    state_->accessToken = std::move(token);
}

void FakeGoogleServer::signInAs(std::string emailAddress, std::string accessToken) {
    std::lock_guard lock(state_->mutex);
    // The address is still needed as the key here, so it is moved from only on the next line.
    // Accounts signed in earlier keep their tokens and can go on refreshing.
    state_->accessTokens.insert_or_assign(emailAddress, std::move(accessToken));
    state_->email = std::move(emailAddress);
}

void FakeGoogleServer::denyNextConsent() {
    std::lock_guard lock(state_->mutex);
    state_->denyNext = true;
}

// Acts as if the user withdrew access: nothing is sent to the client, which learns of it at its
// next refresh. Signing in again through a code exchange ends it.
void FakeGoogleServer::revokeAccount(const std::string& emailAddress) {
    std::lock_guard lock(state_->mutex);
    state_->revoked.insert(emailAddress);
}

int FakeGoogleServer::consents() const {
    std::lock_guard lock(state_->mutex);
    return state_->consents;
}

int FakeGoogleServer::exchanges() const {
    std::lock_guard lock(state_->mutex);
    return state_->exchanges;
}

int FakeGoogleServer::refreshes() const {
    std::lock_guard lock(state_->mutex);
    return state_->refreshes;
}

// Returns a copy made under the lock, as a server thread may add to the list at any moment. The
// queries are written anew from the parsed parameters, so their encoding may differ from what the
// client sent.
std::vector<std::string> FakeGoogleServer::consentQueries() const {
    std::lock_guard lock(state_->mutex);
    return state_->consentQueries;
}

// The folder is fixed at compile time by a macro that the build has to define as a string.
std::string fakeBrowserFolder() { return VELMO_FAKE_BROWSER_FOLDER; }

}  // namespace velmo
