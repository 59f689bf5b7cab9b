#pragma once
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/process/python_tool.hpp"
#include "platform/process/tool_session.hpp"
#include "tools/source-tree/source_tree.hpp"

// For tests only: MIME readers we did not write, run over the mail we write. Each prints what a
// receiver would see as JSON (the shape of tools/parse_mail.py; the GMime reader gives the
// address fields, the subject, the attachments and the defects).
namespace velmo::detail {

enum class MailReader { pythonDefault, pythonCompat32, gmime };

inline const char* readerName(MailReader reader) {
    switch (reader) {
        case MailReader::pythonDefault: return "PythonDefaultPolicy";
        case MailReader::pythonCompat32: return "PythonCompat32";
        case MailReader::gmime: return "GMime3";
    }
    return "";
}

// Bytes as the readers give an attachment's data: lower-case hexadecimal.
inline std::string hexOf(const std::string& bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    for (const unsigned char byte : bytes) {
        out += kDigits[byte >> 4];
        out += kDigits[byte & 0x0F];
    }
    return out;
}

// One running Python reader per policy for the whole test program: starting the interpreter and its
// email package costs more than reading a message.
inline ToolSession* pythonMailReader(MailReader reader) {
    static std::mutex mutex;
    static std::map<MailReader, std::unique_ptr<ToolSession>> sessions;
    std::lock_guard lock(mutex);
    auto& session = sessions[reader];
    if (!session) {
        std::vector<std::string> arguments{"--serve"};
        if (reader == MailReader::pythonCompat32) arguments.push_back("compat32");
        session = startPythonSession(sourceTreePath("tools/parse_mail.py"), arguments);
    }
    return session.get();
}

// Empty when the reader is not installed here; a reader that fails is a test failure.
inline std::optional<nlohmann::json> readMail(MailReader reader, const std::string& message) {
    std::optional<ToolResult> result;
    switch (reader) {
        case MailReader::pythonDefault:
        case MailReader::pythonCompat32:
            if (ToolSession* session = pythonMailReader(reader)) result = session->ask(message);
            break;
        case MailReader::gmime:
            if (const auto program = gmimeReaderPath()) result = runTool(*program, {}, message);
            break;
    }
    if (!result) return std::nullopt;
    if (result->exitStatus != 0) {
        ADD_FAILURE() << readerName(reader) << " failed: " << result->output;
        return nlohmann::json();
    }
    return nlohmann::json::parse(result->output);
}

}  // namespace velmo::detail
