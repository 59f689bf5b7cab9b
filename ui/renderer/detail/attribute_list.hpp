#pragma once
// What the sanitiser collects of an element before writing its start tag, shared by the pass and
// its attribute rules.
#include <string>
#include <utility>
#include <vector>

#include "ui/renderer/html_sanitizer.hpp"

namespace velmo {

// The attributes of an element being written: set in order, a name set again keeps its place.
struct HTMLSanitizer::Run::AttributeList {
    std::vector<std::pair<std::string, std::string>> entries;

    void set(std::string name, std::string value) {
        for (auto& entry : entries) {
            if (entry.first == name) {
                entry.second = std::move(value);
                return;
            }
        }
        entries.emplace_back(std::move(name), std::move(value));
    }

    [[nodiscard]] const std::string* find(std::string_view name) const {
        for (const auto& entry : entries) {
            if (entry.first == name) return &entry.second;
        }
        return nullptr;
    }

    [[nodiscard]] bool contains(std::string_view name) const { return find(name) != nullptr; }
};

struct HTMLSanitizer::Run::StyleParts {
    std::vector<std::string> fromAttributes;  // such as a background image
    std::string styleAttribute;               // the sanitised style attribute
    std::vector<std::string> extra;           // such as a blocked image's reserved height

    [[nodiscard]] std::string joined() const {
        std::string out;
        const auto add = [&out](const std::string& part) {
            if (!out.empty()) out.push_back(';');
            out += part;
        };
        for (const auto& part : fromAttributes) add(part);
        if (!styleAttribute.empty()) add(styleAttribute);
        for (const auto& part : extra) add(part);
        return out;
    }
};

}  // namespace velmo
