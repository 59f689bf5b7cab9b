/*
 * Turns an unsubscribe method into its stored JSON, reads it back and hashes it. The JSON
 * functions hand the variant to Coding, which is built from the variant's type and MethodFields;
 * MethodFields deals only with the fields inside each case. The hash works on the variant
 * directly.
 */
#include "core/actions/unsubscribe_method.hpp"

#include <type_traits>

#include "core/actions/detail/case_coding.hpp"
#include "platform/hash/hash_fields.hpp"

namespace velmo {
namespace {

using M = UnsubscribeMethod;

struct MethodFields {
    static nlohmann::json write(const M::OneClick& c) { return {{"_0", c.url.text()}}; }
    static nlohmann::json write(const M::Mail& c) { return {{"to", c.to}, {"subject", c.subject}, {"body", c.body}}; }

    // The two read overloads would otherwise differ only in their return type, so the empty tag
    // argument selects the case.
    static M::OneClick read(std::type_identity<M::OneClick>, const nlohmann::json& fields) {
        const std::string text = JSONFields::string(JSONFields::member(fields, "_0"));
        std::optional<Url> url = Url::parse(text);
        // Text that parses but has no scheme is refused too. The error derives from
        // nlohmann::json::exception, so one handler covers it and the library's own errors.
        if (!url || !url->scheme()) {
            throw nlohmann::json::type_error::create(302, "The stored unsubscribe URL is not a valid URL.", &fields);
        }
        return {.url = std::move(*url)};
    }
    static M::Mail read(std::type_identity<M::Mail>, const nlohmann::json& fields) {
        return {.to = JSONFields::string(JSONFields::member(fields, "to")),
                .subject = JSONFields::string(JSONFields::member(fields, "subject")),
                .body = JSONFields::string(JSONFields::member(fields, "body"))};
    }
};

using Coding = detail::CaseCoding<decltype(UnsubscribeMethod::value), MethodFields>;

}  // namespace

void to_json(nlohmann::json& json, const UnsubscribeMethod& method) { json = Coding::write(method.value); }

void from_json(const nlohmann::json& json, UnsubscribeMethod& method) { method.value = Coding::read(json); }

}  // namespace velmo

std::size_t std::hash<velmo::UnsubscribeMethod>::operator()(const velmo::UnsubscribeMethod& method) const noexcept {
    // OneClick gives 0 and Mail gives 1, so reordering the variant changes the hashes.
    const std::size_t number = method.value.index();
    if (const auto* c = std::get_if<velmo::UnsubscribeMethod::OneClick>(&method.value)) {
        return velmo::hashFields(number, c->url);
    }
    const auto& mail = std::get<velmo::UnsubscribeMethod::Mail>(method.value);
    return velmo::hashFields(number, mail.to, mail.subject, mail.body);
}
