// What a template file's text must be beyond being JSON, checked on its bytes: things the
// JSON parser would take badly before it runs (control bytes, which no text file holds, and
// nesting deep enough or numbers long enough to be no template at all), and a field given
// twice in one object, which the parsed document cannot show since it keeps only the last.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace tb {

// What is wrong with the text before it is parsed, or nothing. The parser itself rejects
// malformed UTF-8.
std::optional<std::string> textFault(std::string_view bytes);

// The first field given twice in one object of a well-formed document, as a message that
// names its place the way the loader's other messages do ("dialogs[0].items[0].rect has a
// duplicate field \"top\""), or nothing.
std::optional<std::string> duplicateField(std::string_view bytes);

// A JSON value as a message shows it: short, on one line.
std::string shownValue(const nlohmann::json& value);

}  // namespace tb
