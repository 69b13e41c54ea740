#include "DialogTemplate.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

// Rejects control bytes, which no text file holds, and nesting deep enough or numbers long
// enough to be no template at all, before the JSON parser sees them. The parser itself rejects
// malformed UTF-8.
void checkText(std::string_view bytes) {
    if (bytes.empty())
        throw Invalid("the file is empty");
    int depth = 0;
    int numberLength = 0;
    bool inString = false;
    bool escaped = false;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(bytes[i]);
        if ((c < 0x20 && c != '\t' && c != '\n' && c != '\r') || c == 0x7F) {
            throw Invalid("not a text file: it holds control byte " + std::to_string(c) + " at " +
                          position(bytes, i));
        }
        numberLength = !inString && partOfNumber(c) ? numberLength + 1 : 0;
        if (numberLength > kMaxNumberLength) {
            throw Invalid("a number longer than " + std::to_string(kMaxNumberLength) +
                          " characters at " + position(bytes, i - kMaxNumberLength));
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
                throw Invalid("nested more than " + std::to_string(kMaxNesting) +
                              " levels deep at " + position(bytes, i));
            }
        } else if (c == '}' || c == ']') {
            --depth;
        }
    }
}

// A value as a message shows it: short, on one line.
std::string shown(const json& value) {
    std::string text = value.dump(-1, ' ', false, json::error_handler_t::replace);
    if (text.size() > 40)
        text = text.substr(0, 37) + "...";
    return text;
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
            found = placeOfInnermost() + " has a duplicate field " + shown(json(name));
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
                steps.push_back("[" + shown(json(level.key)) + "]");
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

void expect(bool ok, const json& value, const std::string& path, const char* wanted) {
    if (!ok)
        throw Invalid(path + " must be " + wanted + ", not " + kindOf(value));
}

// An object with exactly the fields `names`, some of which may be left out.
const json& objectWith(const json& value, const std::string& path,
                       std::initializer_list<const char*> names) {
    expect(value.is_object(), value, path, "an object");
    for (const auto& [key, member] : value.items()) {
        bool known = false;
        for (const char* name : names)
            known = known || key == name;
        if (!known)
            throw Invalid(path + " has an unknown field " + shown(json(key)));
    }
    return value;
}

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
        return Invalid(path + " is " + shown(value) + "; it must lie in -32768..32767");
    };
    // A number with a point or an exponent that lies outside the range is said to, as any
    // other is (1e31, -40000.5). Inside it, a fraction is refused as such below, and a whole
    // number written so (1e3, 7.0) is told how to be written.
    if (value.is_number_float()) {
        const double number = value.get<double>();
        if (!(number >= low && number <= high))
            throw outOfRange();
        if (number == std::trunc(number))
            throw Invalid(path + " must be a whole number written without a point or an exponent");
    }
    expect(value.is_number_integer(), value, path, "a whole number");
    const bool inRange = value.is_number_unsigned() ? value.get<std::uint64_t>() <= high
                                                    : value.get<std::int64_t>() >= low &&
                                                          value.get<std::int64_t>() <= high;
    if (!inRange)
        throw outOfRange();
    return static_cast<std::int16_t>(value.get<std::int64_t>());
}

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
        throw Invalid(path + ".kind is " + shown(kind) +
                      "; it must be \"button\", \"staticText\" or \"userItem\"");
    }
    it.rect = rectangle(field(object, path, "rect"), path + ".rect");
    const json& enabled = field(object, path, "enabled");
    expect(enabled.is_boolean(), enabled, path + ".enabled", "true or false");
    it.enabled = enabled.get<bool>();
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

TemplateLookup find(std::string_view bytes, int id) {
    checkText(bytes);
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
    DuplicateFinder duplicates;
    if (!json::sax_parse(bytes, &duplicates) && !duplicates.found.empty())
        throw Invalid(duplicates.found);
    const json& dialogs = field(top, "the file", "dialogs");
    expect(dialogs.is_array(), dialogs, "dialogs", "a list");

    std::optional<DialogTemplate> wanted;
    std::set<int> ids;
    for (std::size_t i = 0; i < dialogs.size(); ++i) {
        const std::string path = "dialogs[" + std::to_string(i) + "]";
        DialogTemplate d = dialog(dialogs[i], path);
        if (!ids.insert(d.id).second) {
            throw Invalid(path + ".id " + std::to_string(d.id) + " is used twice");
        }
        if (d.id == id)
            wanted = std::move(d);
    }
    if (wanted)
        return *std::move(wanted);
    return TemplateNotFound{};
}

// What is wrong with a file that is not a regular file, or none when it is one.
const char* notRegular(const struct stat& status) {
    if (S_ISREG(status.st_mode))
        return nullptr;
    return S_ISDIR(status.st_mode) ? "cannot be read: it is a directory"
                                   : "cannot be read: not a regular file";
}

// Closes the descriptor it holds.
struct Descriptor {
    int fd;
    ~Descriptor() { close(fd); }
};

std::string withFile(std::string_view fileName, const std::string& problem) {
    return std::string(fileName) + ": " + problem;
}

}  // namespace

TemplateLookup parseDialogTemplate(std::string_view bytes, int id,
                                   std::string_view fileName) noexcept {
    try {
        try {
            return find(bytes, id);
        } catch (const Invalid& e) {
            return TemplateError{withFile(fileName, e.what())};
        } catch (const std::bad_alloc&) {
            return TemplateError{withFile(fileName, "out of memory while reading templates")};
        } catch (const std::exception& e) {
            return TemplateError{withFile(fileName, std::string("cannot be read: ") + e.what())};
        }
    } catch (...) {
        // Even the message could not be built: memory has run out. An empty message says so.
        return TemplateError{};
    }
}

TemplateLookup loadDialogTemplate(const std::filesystem::path& file, int id) noexcept {
    try {
        const std::string name = file.string();
        const auto failed = [&](const char* why) { return TemplateError{withFile(name, why)}; };
        const auto lastError = [&] {
            return failed((std::string("cannot be read: ") + std::strerror(errno)).c_str());
        };
        // Reading a FIFO, a device or a socket could wait for ever or never end, so anything
        // but a regular file is refused. The opened descriptor is what is checked, so the file
        // checked is the file read; opening without blocking keeps a FIFO from waiting for a
        // writer.
        int opened;
        do {
            opened = open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        } while (opened == -1 && errno == EINTR);
        struct stat status {};
        if (opened == -1) {
            // A socket cannot be opened at all, nor a folder without permission: the path says
            // better what it is than the error does.
            const int error = errno;
            if (stat(file.c_str(), &status) == 0 && notRegular(status) != nullptr)
                return failed(notRegular(status));
            errno = error;
            return lastError();
        }
        const Descriptor in{opened};
        if (fstat(in.fd, &status) != 0)
            return lastError();
        if (notRegular(status) != nullptr)
            return failed(notRegular(status));
        // A regular file, read as usual from here on.
        const int flags = fcntl(in.fd, F_GETFL);
        if (flags == -1 || fcntl(in.fd, F_SETFL, flags & ~O_NONBLOCK) == -1)
            return lastError();

        std::string bytes;
        char chunk[8192];
        for (;;) {
            const ssize_t n = read(in.fd, chunk, sizeof chunk);
            if (n == 0)
                break;
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                return lastError();
            bytes.append(chunk, static_cast<std::size_t>(n));
            if (bytes.size() > kMaxResourceFileBytes) {
                return TemplateError{withFile(
                    name, "is larger than " + std::to_string(kMaxResourceFileBytes / 1024) +
                              " KiB; resource files are small")};
            }
        }
        return parseDialogTemplate(bytes, id, name);
    } catch (...) {
        return TemplateError{};
    }
}

}  // namespace tb
