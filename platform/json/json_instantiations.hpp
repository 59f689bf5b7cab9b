#pragma once
// The JSON type, its parser and its serializer are class templates that every file using JSON
// would otherwise instantiate and compile again (seconds per file in a Debug build with the
// sanitizers). Their members are compiled once, in json_instantiations.cpp, for the one JSON type
// and the two inputs used here: character pointers (literals, C strings, string views) and
// std::string; member templates (get<T>, conversions) are still instantiated where used.
// The precompiled header includes this file, so every file sees these declarations.
#include <string>

#include <nlohmann/json.hpp>

extern template class nlohmann::basic_json<>;

namespace nlohmann::detail {

extern template class serializer<nlohmann::json>;
extern template class json_sax_dom_parser<nlohmann::json>;
extern template class json_sax_dom_callback_parser<nlohmann::json>;
extern template class lexer<nlohmann::json, iterator_input_adapter<const char*>>;
extern template class parser<nlohmann::json, iterator_input_adapter<const char*>>;
extern template class lexer<nlohmann::json, iterator_input_adapter<std::string::const_iterator>>;
extern template class parser<nlohmann::json, iterator_input_adapter<std::string::const_iterator>>;

}  // namespace nlohmann::detail
