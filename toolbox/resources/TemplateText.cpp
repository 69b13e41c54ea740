#include "TemplateText.h"

#include <set>
#include <vector>

#include <nlohmann/json.hpp>

namespace tb {

using nlohmann::json;

namespace {

constexpr int kMaxNesting = 32;
// No edge or ID of a template needs more characters, and a message can show one this long.
constexpr int kMaxNumberLength = 32;

bool partOfNumber(unsigned char c) {
    return (c >= '0' && c <= '9') || c == '.' || c == 'e' || c == 'E' || c == '+' || c == '-';
}

std::string position(std::string_view bytes, std::size_t offset) {
    int line = 1;
    int column = 1;
    for (std::size_t i = 0; i < offset && i < bytes.size(); ++i) {
        if (bytes[i] == '\n') {
            ++line;
            column = 1;
        } else if ((static_cast<unsigned char>(bytes[i]) & 0xC0) != 0x80) {
            ++column;
        }
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

// Finds the first object of a well-formed document that has a field twice, which the parsed
// document cannot show: it keeps only the last. Places are named as the other messages name
// them.
class DuplicateFinder final : public nlohmann::json_sax<json> {
  public:
    // The first duplicate's message, empty when there is none.
    std::string found;

    bool null() override { return element(); }
    bool boolean(bool) override { return element(); }
    bool number_integer(number_integer_t) override { return element(); }
    bool number_unsigned(number_unsigned_t) override { return element(); }
    bool number_float(number_float_t, const string_t&) override { return element(); }
    bool string(string_t&) override { return element(); }
    bool binary(binary_t&) override { return element(); }
    bool start_object(std::size_t) override {
        element();
        open_.emplace_back().object = true;
        return true;
    }
    bool key(string_t& name) override {
        Level& object = open_.back();
        if (!object.keys.insert(name).second) {
            found = placeOfInnermost() + " has a duplicate field " + shownValue(json(name));
            return false;
        }
        object.key = name;
        return true;
    }
    bool end_object() override {
        open_.pop_back();
        return true;
    }
    bool start_array(std::size_t) override {
        element();
        open_.emplace_back();
        return true;
    }
    bool end_array() override {
        open_.pop_back();
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
        return false;
    }

  private:
    // An object or a list that is open, with what has been read of it so far.
    struct Level {
        bool object = false;
        std::set<std::string> keys;  // an object's fields so far
        std::string key;             // an object's field being read
        std::size_t elements = 0;    // a list's elements so far
    };

    bool element() {
        if (!open_.empty() && !open_.back().object)
            ++open_.back().elements;
        return true;
    }

    // Where the innermost open object lies: "the file", "dialogs[0].items[2].rect". A field
    // whose name is not a plain word is shown quoted, and a place deep in fields the format
    // does not have is shortened to its outermost and innermost steps, to keep to one short
    // line.
    std::string placeOfInnermost() const {
        std::vector<std::string> steps;
        for (std::size_t i = 0; i + 1 < open_.size(); ++i) {
            const Level& level = open_[i];
            if (!level.object) {
                steps.push_back("[" + std::to_string(level.elements - 1) + "]");
            } else if (plainWord(level.key)) {
                steps.push_back((steps.empty() ? "" : ".") + level.key);
            } else {
                steps.push_back("[" + shownValue(json(level.key)) + "]");
            }
        }
        if (steps.empty())
            return "the file";
        std::string place;
        for (const std::string& step : steps)
            place += step;
        if (place.size() > kLongestPlace) {
            const std::string& last = steps.back();
            place = steps.front() + "..." + (last.front() == '.' ? last.substr(1) : last);
        }
        return place;
    }

    static bool plainWord(const std::string& name) {
        if (name.empty() || name.size() > kLongestWord)
            return false;
        for (const char c : name) {
            const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
            if (!letter && !(c >= '0' && c <= '9') && c != '_')
                return false;
        }
        return true;
    }

    static constexpr std::size_t kLongestWord = 32;
    static constexpr std::size_t kLongestPlace = 100;
    std::vector<Level> open_;
};

}  // namespace

// A value as a message shows it: short, on one line.
std::string shownValue(const json& value) {
    std::string text = value.dump(-1, ' ', false, json::error_handler_t::replace);
    if (text.size() > 40)
        text = text.substr(0, 37) + "...";
    return text;
}

std::optional<std::string> textFault(std::string_view bytes) {
    if (bytes.empty())
        return ("the file is empty");
    int depth = 0;
    int numberLength = 0;
    bool inString = false;
    bool escaped = false;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(bytes[i]);
        if ((c < 0x20 && c != '\t' && c != '\n' && c != '\r') || c == 0x7F) {
            return ("not a text file: it holds control byte " + std::to_string(c) + " at " +
                    position(bytes, i));
        }
        numberLength = !inString && partOfNumber(c) ? numberLength + 1 : 0;
        if (numberLength > kMaxNumberLength) {
            return ("a number longer than " + std::to_string(kMaxNumberLength) + " characters at " +
                    position(bytes, i - kMaxNumberLength));
        }
        if (inString) {
            if (escaped) {
                escaped = false;
            } else if (c == '\\') {
                escaped = true;
            } else if (c == '"') {
                inString = false;
            }
        } else if (c == '"') {
            inString = true;
        } else if (c == '{' || c == '[') {
            if (++depth > kMaxNesting) {
                return ("nested more than " + std::to_string(kMaxNesting) + " levels deep at " +
                        position(bytes, i));
            }
        } else if (c == '}' || c == ']') {
            --depth;
        }
    }
    return std::nullopt;
}

std::optional<std::string> duplicateField(std::string_view bytes) {
    DuplicateFinder duplicates;
    if (!json::sax_parse(bytes, &duplicates) && !duplicates.found.empty())
        return duplicates.found;
    return std::nullopt;
}

}  // namespace tb
