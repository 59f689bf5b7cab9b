#pragma once
// The stored form of a value with cases that carry data (a std::variant of small structs, each
// naming itself with `caseName`): an object with exactly one key, the case's name, whose value is
// an object of the case's fields. A case without fields writes {} and reads any object; the
// fields of the others are coded by `Fields`, which overloads `write(const Case&)` and
// `read(std::type_identity<Case>, const nlohmann::json& fields)` for each such case.
#include <array>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

#include <nlohmann/json.hpp>

#include "core/store/json_fields.hpp"

namespace velmo::detail {

template <class Variant, class Fields>
struct CaseCoding;

template <class... Cases, class Fields>
struct CaseCoding<std::variant<Cases...>, Fields> {
    using Value = std::variant<Cases...>;
    static constexpr std::array<std::string_view, sizeof...(Cases)> names{Cases::caseName...};

    static nlohmann::json write(const Value& value) {
        nlohmann::json json = nlohmann::json::object();
        std::visit(
            [&json](const auto& selected) {
                using Case = std::decay_t<decltype(selected)>;
                if constexpr (std::is_empty_v<Case>) {
                    json[std::string(Case::caseName)] = nlohmann::json::object();
                } else {
                    json[std::string(Case::caseName)] = Fields::write(selected);
                }
            },
            value);
        return json;
    }

    static Value read(const nlohmann::json& json) {
        const JSONFields::CaseMember member = JSONFields::caseMember(json, names);
        using Reader = Value (*)(const nlohmann::json&);
        static constexpr Reader readers[] = {&readOne<Cases>...};
        return readers[member.index](JSONFields::object(*member.value));
    }

private:
    template <class Case>
    static Value readOne(const nlohmann::json& fields) {
        if constexpr (std::is_empty_v<Case>) {
            return Case{};
        } else {
            return Fields::read(std::type_identity<Case>{}, fields);
        }
    }
};

}  // namespace velmo::detail
