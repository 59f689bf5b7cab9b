#include "core/gmail/gmail_batch_request_part.hpp"

#include <cctype>

#include "platform/random/random_uuid.hpp"

#include <array>
#include <cstdint>
#include <random>

#include "platform/enums/raw_value.hpp"

namespace velmo {
namespace {

constexpr std::string_view kCRLF = "\r\n";

void appendLine(std::string& out, std::string_view text) {
    out.append(text);
    out.append(kCRLF);
}

}  // namespace

// Every line ends with CR LF (RFC 2046 section 5.1.1). The embedded requests carry no Host or
// Authorization: Gmail applies the outer request's to every part.
std::string GmailBatchRequestPart::multipartBody(const std::vector<GmailBatchRequestPart>& parts,
                                                 std::string_view boundary) {
    const std::string delimiter = "--" + std::string(boundary);
    std::string out;
    for (std::size_t position = 0; position < parts.size(); ++position) {
        const GmailBatchRequestPart& part = parts[position];
        appendLine(out, delimiter);
        appendLine(out, "Content-Type: application/http");
        appendLine(out, "Content-ID: <item-" + std::to_string(position) + ">");
        appendLine(out, "");
        appendLine(out, std::string(rawValue(part.method)) + " " + part.target + " HTTP/1.1");
        if (part.body) {
            appendLine(out, "Content-Type: application/json");
            appendLine(out, "Content-Length: " + std::to_string(part.body->size()));
        } else if (part.method == GmailHTTPMethod::post) {
            // Google's front end answers 411 Length Required to a POST that states no length.
            appendLine(out, "Content-Length: 0");
        }
        appendLine(out, "");
        if (part.body) appendLine(out, *part.body);
    }
    appendLine(out, delimiter + "--");
    return out;
}

// "batch_" and a version 4 UUID written in upper case.
std::string GmailBatchRequestPart::makeBoundary() {
    return "batch_" + randomUpperCaseUUID();
}

}  // namespace velmo
