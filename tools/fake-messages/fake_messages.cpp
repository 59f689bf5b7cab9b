// A loopback Messages API for the window checks, which cannot start the server inside themselves:
//   fake_messages --folder DIR --alternative TEXT [--alternative TEXT]...
// serves https on 127.0.0.1, answering every request with one streamed message whose text is the
// rewrite document of the alternatives given. It writes the server's certificate to
// DIR/certificate.pem, then the endpoint's address to DIR/endpoint (last, by a rename, so a reader
// never meets half of it), and serves until SIGTERM or SIGINT, when it writes every request it
// received to DIR/requests.jsonl, one JSON object a line: method, path, headers and body.
#include <signal.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <vector>

#include "tools/fake-messages/fake_messages_server.hpp"

namespace {

using Json = nlohmann::ordered_json;

void writeFile(const std::filesystem::path& path, const std::string& text) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << text;
    if (!file.flush()) throw std::runtime_error("cannot write " + path.string());
}

int serve(const std::filesystem::path& folder, const std::vector<std::string>& alternatives) {
    std::filesystem::create_directories(folder);
    // The server's threads take the signal mask from here: the signals wait for sigwait below.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    velmo::FakeMessagesServer server(velmo::FakeMessagesScheme::https);
    server.setStandingAnswer(velmo::streamedMessage(Json{{"alternatives", alternatives}}.dump()));

    writeFile(folder / "certificate.pem", server.certificatePem());
    writeFile(folder / "endpoint.partial", server.baseUrl() + "/v1/messages\n");
    std::filesystem::rename(folder / "endpoint.partial", folder / "endpoint");

    int received = 0;
    sigwait(&signals, &received);
    std::string log;
    for (const auto& request : server.requests()) {
        Json headers = Json::object();
        for (const auto& [name, value] : request.headers) headers[name] = value;
        log += Json{{"method", request.method}, {"path", request.path}, {"headers", std::move(headers)},
                    {"body", request.body}}.dump() + "\n";
    }
    writeFile(folder / "requests.jsonl", log);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::filesystem::path folder;
    std::vector<std::string> alternatives;
    for (int at = 1; at < argc; ++at) {
        const std::string argument = argv[at];
        if (argument == "--folder" && at + 1 < argc) {
            folder = argv[++at];
        } else if (argument == "--alternative" && at + 1 < argc) {
            alternatives.emplace_back(argv[++at]);
        } else {
            std::cerr << "fake_messages: unknown argument " << argument << '\n';
            return 2;
        }
    }
    if (folder.empty() || alternatives.empty()) {
        std::cerr << "fake_messages: --folder and at least one --alternative are needed\n";
        return 2;
    }
    try {
        return serve(folder, alternatives);
    } catch (const std::exception& error) {
        std::cerr << "fake_messages: " << error.what() << '\n';
        return 1;
    }
}
