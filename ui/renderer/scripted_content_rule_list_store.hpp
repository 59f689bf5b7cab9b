#pragma once
// A rule-list store for tests: keeps "compiled" lists by identifier in memory (a store kept
// between launches is the same object used again), records every look-up and compile, and can
// refuse a JSON text, answer with nothing, or hold its compile answers until the test releases them.
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "ui/renderer/content_rules.hpp"

namespace velmo {

class ScriptedContentRuleListStore final : public ContentRuleListStore {
public:
    struct List final : ContentRuleList {
        List(std::string id, std::string json) : id(std::move(id)), json(std::move(json)) {}
        [[nodiscard]] const std::string& identifier() const override { return id; }
        std::string id;
        std::string json;
    };

    void lookUp(const std::string& identifier, Completion completion) override {
        lookUps.push_back(identifier);
        const auto found = stored.find(identifier);
        if (found == stored.end()) {
            completion(nullptr, std::make_exception_ptr(std::runtime_error("No rule list " + identifier)));
        } else {
            completion(found->second, nullptr);
        }
    }

    void compile(const std::string& identifier, const std::string& json, Completion completion) override {
        compiles.push_back(identifier);
        auto answer = [this, identifier, json, completion = std::move(completion)] {
            if (refuse) {
                if (auto error = refuse(json)) return completion(nullptr, error);
            }
            if (answersNothing) return completion(nullptr, nullptr);
            auto list = std::make_shared<const List>(identifier, json);
            stored[identifier] = list;
            completion(list, nullptr);
        };
        if (holdsCompiles) {
            held.push_back(std::move(answer));
        } else {
            answer();
        }
    }

    // Answers the held compiles, in the order they came.
    void releaseHeld() {
        for (auto& answer : std::exchange(held, {})) answer();
    }

    std::map<std::string, std::shared_ptr<const List>> stored;
    std::vector<std::string> lookUps;
    std::vector<std::string> compiles;
    std::function<std::exception_ptr(const std::string& json)> refuse;
    bool answersNothing = false;
    bool holdsCompiles = false;
    std::vector<std::function<void()>> held;
};

}  // namespace velmo
