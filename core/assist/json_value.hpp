#pragma once
#include <map>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace velmo {

// A JSON value of the four kinds a request's answer schema needs: a string, a boolean, an array
// or an object. It holds its payload through a shared, immutable reference, so copies are one
// pointer wide and a schema built once may be shared by every request.
class JSONValue {
public:
    using Array = std::vector<JSONValue>;
    using Object = std::map<std::string, JSONValue, std::less<>>;
    using Value = std::variant<std::string, bool, Array, Object>;

    // The empty object.
    JSONValue();

    [[nodiscard]] static JSONValue string(std::string text);
    [[nodiscard]] static JSONValue boolean(bool value);
    [[nodiscard]] static JSONValue array(Array elements);
    [[nodiscard]] static JSONValue object(Object members);

    [[nodiscard]] const Value& value() const noexcept { return *value_; }

    // The same case with equal payloads; objects compare as maps, whatever order built them.
    bool operator==(const JSONValue& other) const;

private:
    explicit JSONValue(Value value);

    std::shared_ptr<const Value> value_;
};

// The plain JSON value of its case.
void to_json(nlohmann::json& json, const JSONValue& value);

}  // namespace velmo
