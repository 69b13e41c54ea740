/*
 * Turns the bytes of a JSON file into the dialog template with a given id, or into a one-line
 * failure that names the file. The checks run from the outside in, from the top object to each
 * dialog, its items, their rectangles and numbers, and each helper is handed the path of its
 * value, such as dialogs[0].items[2].rect, for its message. The first fault throws Invalid and
 * ends the reading; the two noexcept functions at the end turn exceptions into failures. Dialogs
 * other than the one asked for are checked too, so a fault in any of them fails the lookup.
 */
#include "DialogTemplate.h"

#include "SmallFile.h"
#include "TemplateText.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <optional>
#include <set>
#include <stdexcept>
#include <vector>

#include <nlohmann/json.hpp>

namespace tb {

namespace {

using nlohmann::json;

// What is wrong with the file, without the file's name.
class Invalid : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// The words are chosen to follow "not" in the message expect() builds. Integers, signed or
// unsigned, take the default; fractions are named apart because shortNumber refuses them.
std::string kindOf(const json& value) {
    switch (value.type()) {
        case json::value_t::object:
            return "an object";
        case json::value_t::array:
            return "a list";
        case json::value_t::string:
            return "text";
        case json::value_t::boolean:
            return "true or false";
        case json::value_t::null:
            return "null";
        case json::value_t::number_float:
            return "a fraction";
        default:
            return "a number";
    }
}

// Callers run this before get<>(), so that a wrong type is reported with its path and not as the
// JSON library's own exception.
void expect(bool ok, const json& value, const std::string& path, const char* wanted) {
    if (!ok)
        throw Invalid(path + " must be " + wanted + ", not " + kindOf(value));
}

// An object with exactly the fields `names`, some of which may be left out.
const json& objectWith(const json& value, const std::string& path,
                       std::initializer_list<const char*> names) {
    expect(value.is_object(), value, path, "an object");
    // Only names that don't belong are caught here; a required one that is absent is found later,
    // when field() asks for it.
    for (const auto& [key, member] : value.items()) {
        bool known = false;
        for (const char* name : names)
            known = known || key == name;
        if (!known)
            throw Invalid(path + " has an unknown field " + shownValue(json(key)));
    }
    return value;
}

// The reference points into the parsed document and is good only as long as that lives.
const json& field(const json& object, const std::string& path, const char* name) {
    const auto found = object.find(name);
    if (found == object.end())
        throw Invalid(path + " has no \"" + name + "\"");
    return *found;
}

std::int16_t shortNumber(const json& value, const std::string& path) {
    constexpr long long low = std::numeric_limits<std::int16_t>::min();
    constexpr long long high = std::numeric_limits<std::int16_t>::max();
    const auto outOfRange = [&] {
        return Invalid(path + " is " + shownValue(value) + "; it must lie in -32768..32767");
    };
    // A number with a point or an exponent that lies outside the range is said to, as any
    // other is (1e31, -40000.5). Inside it, a fraction is refused as such below, and a whole
    // number written so (1e3, 7.0) is told how to be written.
    if (value.is_number_float()) {
        const double number = value.get<double>();
        // The double is compared before any cast, since converting one as large as 1e31 to an
        // integer type would be undefined.
        if (!(number >= low && number <= high))
            throw outOfRange();
        // 7.0 stops here, while 7.5 goes on to the next check, where kindOf calls it a fraction.
        if (number == std::trunc(number))
            throw Invalid(path + " must be a whole number written without a point or an exponent");
    }
    expect(value.is_number_integer(), value, path, "a whole number");
    // The parser stores non-negative integers as unsigned. They are compared as such because
    // 18446744073709551615 read as a signed 64-bit number would come out as -1 and pass.
    const bool inRange = value.is_number_unsigned() ? value.get<std::uint64_t>() <= high
                                                    : value.get<std::int64_t>() >= low &&
                                                          value.get<std::int64_t>() <= high;
    if (!inRange)
        throw outOfRange();
    return static_cast<std::int16_t>(value.get<std::int64_t>());
}

// Edges may be equal, so an empty rectangle such as top 10, bottom 10 passes here; dialog()
// refuses one for a window's bounds.
Rect rectangle(const json& value, const std::string& path) {
    const json& object = objectWith(value, path, {"top", "left", "bottom", "right"});
    Rect r;
    r.top = shortNumber(field(object, path, "top"), path + ".top");
    r.left = shortNumber(field(object, path, "left"), path + ".left");
    r.bottom = shortNumber(field(object, path, "bottom"), path + ".bottom");
    r.right = shortNumber(field(object, path, "right"), path + ".right");
    if (r.bottom < r.top)
        throw Invalid(path + " has its bottom above its top");
    if (r.right < r.left)
        throw Invalid(path + " has its right edge left of its left edge");
    return r;
}

std::string text(const json& value, const std::string& path) {
    expect(value.is_string(), value, path, "text");
    std::string s = value.get<std::string>();
    // The limit counts bytes, not characters: in UTF-8 an accented letter takes two or more.
    if (s.size() > kMaxTextBytes) {
        throw Invalid(path + " is " + std::to_string(s.size()) + " bytes long; at most " +
                      std::to_string(kMaxTextBytes) + " fit");
    }
    return s;
}

DialogItem item(const json& value, const std::string& path) {
    const json& object = objectWith(value, path, {"kind", "rect", "enabled", "text"});
    DialogItem it;
    const json& kind = field(object, path, "kind");
    expect(kind.is_string(), kind, path + ".kind", "text");
    if (kind == "button") {
        it.kind = ItemKind::Button;
    } else if (kind == "staticText") {
        it.kind = ItemKind::StaticText;
    } else if (kind == "userItem") {
        it.kind = ItemKind::UserItem;
    } else {
        throw Invalid(path + ".kind is " + shownValue(kind) +
                      "; it must be \"button\", \"staticText\" or \"userItem\"");
    }
    it.rect = rectangle(field(object, path, "rect"), path + ".rect");
    const json& enabled = field(object, path, "enabled");
    expect(enabled.is_boolean(), enabled, path + ".enabled", "true or false");
    it.enabled = enabled.get<bool>();
    // A user item is refused even for an empty text, while the other kinds must have the field,
    // though it may be empty.
    if (it.kind == ItemKind::UserItem) {
        if (object.contains("text"))
            throw Invalid(path + " is a user item and has no text");
    } else {
        it.text = text(field(object, path, "text"), path + ".text");
    }
    return it;
}

DialogTemplate dialog(const json& value, const std::string& path) {
    const json& object = objectWith(value, path, {"id", "title", "bounds", "items"});
    DialogTemplate d;
    d.id = shortNumber(field(object, path, "id"), path + ".id");
    d.title = text(field(object, path, "title"), path + ".title");
    d.bounds = rectangle(field(object, path, "bounds"), path + ".bounds");
    const Box window = Box::fromRect(d.bounds);
    // rectangle() has put the edges in order but lets a side be 0, and 16-bit edges can lie up to
    // 65535 apart, so both ends are checked here.
    if (window.empty() || window.width() > kMaxWindowSide || window.height() > kMaxWindowSide) {
        throw Invalid(path + ".bounds is " + std::to_string(window.width()) + " by " +
                      std::to_string(window.height()) + "; a window is 1 to " +
                      std::to_string(kMaxWindowSide) + " pixels on each side");
    }
    const json& items = field(object, path, "items");
    expect(items.is_array(), items, path + ".items", "a list");
    if (items.empty())
        throw Invalid(path + ".items is empty; item 1 closes the dialog");
    if (items.size() > kMaxItems) {
        throw Invalid(path + ".items has " + std::to_string(items.size()) + " items; at most " +
                      std::to_string(kMaxItems) + " fit");
    }
    for (std::size_t i = 0; i < items.size(); ++i) {
        d.items.push_back(item(items[i], path + ".items[" + std::to_string(i) + "]"));
    }
    return d;
}

// An id that no dialog has is not a failure: the result is then an empty optional, so callers can
// tell it from a file that is wrong.
TemplateLookup find(std::string_view bytes, int id) {
    if (std::optional<std::string> fault = textFault(bytes))
        throw Invalid(*fault);
    // The library's messages start with its own tag, and a syntax error's may end with the
    // bytes it read last, which need not be text; what lies between says where and what.
    const auto untagged = [](const json::exception& e) {
        std::string what = e.what();
        const std::size_t tagEnd = what.find("] ");
        if (tagEnd != std::string::npos)
            what = what.substr(tagEnd + 2);
        return what.substr(0, what.find("; last read: "));
    };
    json document;
    try {
        document = json::parse(bytes);
    } catch (const json::parse_error& e) {
        throw Invalid("not valid JSON: " + untagged(e));
    } catch (const json::out_of_range& e) {
        // A number too large for any machine number; the message shows it, and it is short.
        throw Invalid("not valid JSON: " + untagged(e));
    }
    const json& top = objectWith(document, "the file", {"dialogs"});
    // The parsed document keeps one value for each name, so a repeated field can't be seen in it
    // and is looked for in the bytes. By now they are known to parse and to hold an object.
    if (std::optional<std::string> duplicate = duplicateField(bytes))
        throw Invalid(*duplicate);
    const json& dialogs = field(top, "the file", "dialogs");
    expect(dialogs.is_array(), dialogs, "dialogs", "a list");

    std::optional<DialogTemplate> wanted;
    std::set<int> ids;
    for (std::size_t i = 0; i < dialogs.size(); ++i) {
        const std::string path = "dialogs[" + std::to_string(i) + "]";
        DialogTemplate d = dialog(dialogs[i], path);
        // insert() reports false when the id was already there. This also means that at most one
        // dialog can match below.
        if (!ids.insert(d.id).second) {
            throw Invalid(path + ".id " + std::to_string(d.id) + " is used twice");
        }
        // The loop goes on after a match, so that the dialogs behind it are checked as well.
        if (d.id == id)
            wanted = std::move(d);
    }
    return wanted;
}

std::string withFile(std::string_view fileName, const std::string& problem) {
    return std::string(fileName) + ": " + problem;
}

}  // namespace

TemplateLookup parseDialogTemplate(std::string_view bytes, int id,
                                   std::string_view fileName) noexcept {
    // The inner handlers build strings, which can itself throw; the outer try catches that, as an
    // exception leaving a noexcept function would end the program. Invalid and bad_alloc come
    // before std::exception, their base, or it would take them first.
    try {
        try {
            return find(bytes, id);
        } catch (const Invalid& e) {
            return Failure{withFile(fileName, e.what())};
        } catch (const std::bad_alloc&) {
            return Failure{withFile(fileName, "out of memory while reading templates")};
        } catch (const std::exception& e) {
            // Takes what the cases above don't, such as a library exception from outside the
            // parse.
            return Failure{withFile(fileName, std::string("cannot be read: ") + e.what())};
        }
    } catch (...) {
        // Even the message could not be built: memory has run out. A line this short needs
        // none.
        return Failure{"out of memory"};
    }
}

TemplateLookup loadDialogTemplate(const std::filesystem::path& file, int id) noexcept {
    try {
        const std::string name = file.string();
        // The size limit is handed to the reader, so a file over it is meant to fail here, before
        // any parsing.
        const Result<std::string> bytes = readSmallFile(file, kMaxResourceFileBytes);
        if (!bytes)
            return Failure{withFile(name, bytes.error())};
        return parseDialogTemplate(*bytes, id, name);
    } catch (...) {
        return Failure{"out of memory"};
    }
}

}  // namespace tb
