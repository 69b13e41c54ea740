/*
 * Checks how dialog templates are read from JSON, first from bytes in memory and then from files
 * on disk. Small builders put a document together from parts with valid defaults, so that a case
 * replaces one part and leaves the others good. A lookup ends in one of three ways: an error line,
 * success with nothing found, or success with a template, and two helpers fold these into values a
 * test can compare. Malformed content runs through one parameterized test that checks the form of
 * the message as well as its words. Unreadable files need real objects on disk, and where fork
 * exists, loads that could block run in a child process.
 */
#include <gtest/gtest.h>

#ifdef _WIN32
#include <process.h>
#include <windows.h>
#else
#include <grp.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <random>
#include <string>

#include "resources/DialogTemplate.h"
#include "resources/TemplateText.h"
#ifndef _WIN32
#include "support/InChild.h"
#endif
#include "support/Printers.h"
#include "support/ScratchFolder.h"

namespace {

using tb::DialogTemplate;
using tb::ItemKind;
using tb::TemplateLookup;

// Strings in one source file are initialized from top to bottom, so this must stay above kGood,
// which is built from it at start-up through the defaults of Fields.
const std::string kButton =
    R"({"kind":"button","rect":{"top":1,"left":2,"bottom":21,"right":62},"enabled":true,"text":"OK"})";

// The fields of one dialog as JSON text; an empty field is left out.
struct Fields {
    // Each value is raw JSON, not a C++ value: the title brings its own quotes, and a case can put
    // 5 there to get a number where text belongs.
    std::string id = "7";
    std::string title = R"("T")";
    std::string bounds = R"({"top":10,"left":20,"bottom":110,"right":220})";
    // The whole list with its brackets: "[]" gives a list without items, while an empty string
    // drops the field.
    std::string items = "[" + kButton + "]";
};

std::string dialogObject(const Fields& f) {
    std::string members;
    const auto add = [&](const char* name, const std::string& value) {
        // Writing the name with nothing after it would be a syntax error, and the MissingField
        // case would then test the JSON parser instead of the check for fields.
        if (value.empty())
            return;
        // `members` is still empty when the first field is written, so commas stand only between
        // fields, even if the leading ones were left out.
        members += (members.empty() ? "\"" : ",\"") + std::string(name) + "\":" + value;
    };
    add("id", f.id);
    add("title", f.title);
    add("bounds", f.bounds);
    add("items", f.items);
    return "{" + members + "}";
}

// An element written as {} is a dialog with all its defaults, so fileOf({{}, {}}) holds two
// dialogs with the id 7, which the DuplicateId case relies on.
std::string fileOf(std::initializer_list<Fields> dialogs) {
    std::string list;
    for (const Fields& f : dialogs)
        list += (list.empty() ? "" : ",") + dialogObject(f);
    return R"({"dialogs":[)" + list + "]}";
}

// The item replaces the default list, so messages about it speak of items[0]. Two objects joined
// by a comma make two items.
std::string withItem(const std::string& item) {
    return fileOf({{.items = "[" + item + "]"}});
}

// A user item with `rest` after its kind.
std::string userItem(const std::string& rest) {
    // The comma after the kind is already written, so `rest` must hold at least one field and must
    // not begin with a comma.
    return withItem(R"({"kind":"userItem",)" + rest + "}");
}

// A complete member, name included, for items whose fault lies elsewhere.
const std::string kUnitRect = R"("rect":{"top":0,"left":0,"bottom":9,"right":9})";

// Gives "" for a success, even one that found nothing, so error() is called only on a lookup that
// has failed.
std::string errorOf(const TemplateLookup& lookup) {
    return lookup ? "" : lookup.error();
}

// Whether the lookup found a template.
bool found(const TemplateLookup& lookup) {
    // The first operand rules out an error and the second an empty result. A well-formed file
    // without the id passes the first and fails the second; **lookup may be read only when both
    // hold.
    return lookup && *lookup;
}

// Checks properties of the template rather than exact numbers, so its layout may change as long as
// the first item is an enabled button with text, the others stay inside the window and one enabled
// user item covers more than half of it.
TEST(DialogTemplateTest, ShippedTemplateHasDefaultButtonAndLargeDragArea) {
    const TemplateLookup lookup = tb::loadDialogTemplate(SHIPPED_RESOURCES, 1234);
    ASSERT_TRUE(found(lookup)) << errorOf(lookup);
    const DialogTemplate& d = **lookup;
    // Item rectangles are measured from the window's own corner, so only the size of the bounds is
    // taken, not their position.
    const tb::Box window = tb::Box::fromSize(tb::Box::fromRect(d.bounds).width(),
                                             tb::Box::fromRect(d.bounds).height());
    // An ASSERT, because the lines below read items[0].
    ASSERT_FALSE(d.items.empty());
    EXPECT_EQ(d.items[0].kind, ItemKind::Button);
    EXPECT_TRUE(d.items[0].enabled);
    EXPECT_FALSE(d.items[0].text.empty());

    // std::max needs both arguments to have one type, so this must match what area() returns.
    long long largestDragArea = 0;
    // Index 0 is the button checked above. The message counts from 1, so index 1 is reported as
    // item 2.
    for (std::size_t i = 1; i < d.items.size(); ++i) {
        const tb::Box box = tb::Box::fromRect(d.items[i].rect);
        // Cutting a box to the window leaves it unchanged only if it lay wholly inside.
        EXPECT_EQ(tb::intersect(box, window), box) << "item " << i + 1 << " leaves the window";
        if (d.items[i].kind == ItemKind::UserItem && d.items[i].enabled) {
            largestDragArea = std::max(largestDragArea, box.area());
        }
    }
    // Areas are not added up: in a window of 200 by 100, a single item must cover more than 10000
    // of the 20000 pixels.
    EXPECT_GT(largestDragArea * 2, window.area()) << "the drag area should take most of the window";
}

// Both ends of the 16-bit range appear among the edges, and the user item must come out with an
// empty text. Comparing whole structures also catches a value read into the wrong field.
TEST(DialogTemplateTest, ReadsEveryField) {
    const std::string bytes = fileOf(
        {{.items =
              "[" + kButton +
              R"(,{"kind":"staticText","rect":{"top":-5,"left":0,"bottom":0,"right":32767},"enabled":false,"text":"Hi \u00e9"})"
              R"(,{"kind":"userItem","rect":{"top":30,"left":-32768,"bottom":90,"right":200},"enabled":true})"
              "]"}});
    const TemplateLookup lookup = tb::parseDialogTemplate(bytes, 7, "t.json");
    ASSERT_TRUE(found(lookup)) << errorOf(lookup);

    DialogTemplate expected;
    expected.id = 7;
    expected.title = "T";
    // Edges are listed as top, left, bottom, right.
    expected.bounds = {10, 20, 110, 220};
    expected.items = {{ItemKind::Button, {1, 2, 21, 62}, true, "OK"},
                      {ItemKind::StaticText, {-5, 0, 0, 32767}, false, "Hi \xc3\xa9"},
                      {ItemKind::UserItem, {30, -32768, 90, 200}, true, ""}};
    EXPECT_EQ(**lookup, expected);
}

// An absent id is no error: the lookup succeeds and holds nothing, whether the file has other
// dialogs or none.
TEST(DialogTemplateTest, WellFormedFileWithoutTheIdFindsNothing) {
    for (const std::string& file : {fileOf({{}}), std::string(R"({"dialogs":[]})")}) {
        const TemplateLookup lookup = tb::parseDialogTemplate(file, 1234, "t.json");
        ASSERT_TRUE(lookup) << lookup.error();
        EXPECT_FALSE(*lookup) << "no template 1234 in " << file;
    }
}

// The limits themselves are accepted: a title and an item's text of exactly the most bytes,
// and nesting exactly as deep as allowed; one more is refused.
TEST(DialogTemplateTest, TheLongestTextAndTheDeepestNestingAreAccepted) {
    const std::string most(tb::kMaxTextBytes, 'x');
    const std::string button =
        R"({"kind":"button","rect":{"top":1,"left":2,"bottom":21,"right":62},"enabled":true,"text":")" +
        most + "\"}";
    const TemplateLookup lookup = tb::parseDialogTemplate(
        fileOf({{.title = '"' + most + '"', .items = "[" + button + "]"}}), 7, "t.json");
    ASSERT_TRUE(found(lookup)) << errorOf(lookup);
    EXPECT_EQ((*lookup)->title, most);
    EXPECT_EQ((*lookup)->items[0].text, most);
    // One more x before the closing quote makes 256 bytes, just past the limit of 255.
    EXPECT_NE(errorOf(tb::parseDialogTemplate(fileOf({{.title = '"' + most + "x\""}}), 7, "t.json"))
                  .find("is 256 bytes long"),
              std::string::npos);

    // nested(3) gives [[[]]]. Such a string is no dialog file, so textFault is asked directly.
    const auto nested = [](int depth) { return std::string(depth, '[') + std::string(depth, ']'); };
    EXPECT_EQ(tb::textFault(nested(32)), std::nullopt);
    // With value_or, a missing fault becomes an empty string, in which the search fails, instead
    // of an empty optional being read.
    EXPECT_NE(tb::textFault(nested(33)).value_or("").find("nested more than 32 levels"),
              std::string::npos);
}

// `name` becomes part of the test's name, so it must be unique and hold only letters, digits and
// underscores.
struct Malformed {
    const char* name;
    // A std::string, since the bytes may include zeros, as in NotText.
    std::string bytes;
    const char* says;  // a part of the message that tells what is wrong
};

// The file's first bytes, printable ones as they are, and how many more there are.
void PrintTo(const Malformed& m, std::ostream* os) {
    constexpr std::size_t kShown = 60;
    *os << m.name << ": " << m.bytes.size() << " bytes \"";
    for (std::size_t i = 0; i < m.bytes.size() && i < kShown; ++i) {
        // Plain char may be signed: 0xff would then be -1, and shifting it would give a negative
        // index into the digits.
        const unsigned char c = static_cast<unsigned char>(m.bytes[i]);
        if (c >= 0x20 && c < 0x7F) {
            *os << m.bytes[i];
        } else {
            // The high half comes first: 0x7f splits into 7 and 15 and prints as \x7f.
            const char* digits = "0123456789abcdef";
            *os << "\\x" << digits[c >> 4] << digits[c & 15];
        }
    }
    *os << (m.bytes.size() > kShown ? "\"..." : "\"") << ", the message holding \"" << m.says
        << '"';
}

class MalformedFileTest : public testing::TestWithParam<Malformed> {};

// If a malformed file were accepted, the message would be empty and the first two checks would
// fail.
TEST_P(MalformedFileTest, GivesOneLineNamingTheFileAndTheFault) {
    const std::string message = errorOf(tb::parseDialogTemplate(GetParam().bytes, 7, "d.json"));
    // Searching backwards from position 0 can match only at the very start.
    EXPECT_EQ(message.rfind("d.json: ", 0), 0u) << message;
    EXPECT_NE(message.find(GetParam().says), std::string::npos) << message;
    EXPECT_EQ(message.find('\n'), std::string::npos) << message;
    // NumberTooLong holds 5000 digits, so a message quoting its input in full would break this
    // limit.
    EXPECT_LE(message.size(), 200u) << "a line to read at a glance";
}

// Also the raw material for other cases: Truncated keeps its first half, and DuplicateDialogs
// drops its opening brace to join it to another list.
const std::string kGood = fileOf({{}});

// Range is checked before form: 1.5 is refused as a fraction but -40000.5 for its range, and 1e3
// for its exponent but 1e31 for its range. NumberTooLong names column 19 because 18 characters
// come before the first digit. In NotText the literal is split after \x7f, since the E would
// otherwise be read as a further hex digit, and the length 9 is given because a zero byte would
// end a C string.
INSTANTIATE_TEST_SUITE_P(
    Faults, MalformedFileTest,
    testing::Values(
        Malformed{"Empty", "", "the file is empty"},
        Malformed{"BadSyntax", R"({"dialogs": [ {"id" 7} ]})",
                  "not valid JSON: parse error at line 1"},
        Malformed{"Truncated", kGood.substr(0, kGood.size() / 2), "unexpected end of input"},
        Malformed{"NotText",
                  std::string("\x7f"
                              "ELF\x02\x01\x01\0\0",
                              9),
                  "not a text file"},
        Malformed{"NotUtf8", fileOf({{.title = "\"T\xff\""}}), "not valid JSON"},
        Malformed{"NotAnObject", "[1, 2]", "the file must be an object, not a list"},
        Malformed{"MissingDialogs", "{}", "the file has no \"dialogs\""},
        Malformed{"MissingField", fileOf({{.title = ""}}), "dialogs[0] has no \"title\""},
        Malformed{"MistypedTitle", fileOf({{.title = "5"}}),
                  "dialogs[0].title must be text, not a number"},
        Malformed{"MistypedRect", userItem(R"("rect":[1,2,3,4],"enabled":true)"),
                  "dialogs[0].items[0].rect must be an object, not a list"},
        Malformed{"FractionalEdge",
                  userItem(R"("rect":{"top":1.5,"left":0,"bottom":9,"right":9},"enabled":true)"),
                  "items[0].rect.top must be a whole number, not a fraction"},
        Malformed{"EdgeAbove16Bits",
                  userItem(R"("rect":{"top":0,"left":0,"bottom":32768,"right":9},"enabled":true)"),
                  "items[0].rect.bottom is 32768; it must lie in -32768..32767"},
        Malformed{"EdgeBelow16Bits",
                  userItem(R"("rect":{"top":-32769,"left":0,"bottom":9,"right":9},"enabled":true)"),
                  "items[0].rect.top is -32769"},
        Malformed{"HugeId", fileOf({{.id = "18446744073709551615"}}),
                  "dialogs[0].id is 18446744073709551615"},
        Malformed{"IdWithExponentOutOfRange", fileOf({{.id = "1e31"}}),
                  "dialogs[0].id is 1e+31; it must lie in -32768..32767"},
        Malformed{
            "FractionOutOfRange",
            userItem(R"("rect":{"top":0,"left":-40000.5,"bottom":9,"right":9},"enabled":true)"),
            "items[0].rect.left is -40000.5; it must lie in -32768..32767"},
        Malformed{"WholeNumberWithExponent", fileOf({{.id = "1e3"}}),
                  "dialogs[0].id must be a whole number written without a point or an exponent"},
        Malformed{"NumberBeyondAnyMachineNumber", fileOf({{.id = "1e999"}}),
                  "not valid JSON: number overflow parsing '1e999'"},
        Malformed{"NumberTooLong", fileOf({{.id = std::string(5000, '9')}}),
                  "a number longer than 32 characters at line 1, column 19"},
        Malformed{"InvertedRect",
                  userItem(R"("rect":{"top":9,"left":0,"bottom":1,"right":9},"enabled":true)"),
                  "items[0].rect has its bottom above its top"},
        Malformed{
            "UnknownKind", withItem(R"({"kind":"slider",)" + kUnitRect + R"(,"enabled":true})"),
            "items[0].kind is \"slider\"; it must be \"button\", \"staticText\" or \"userItem\""},
        Malformed{"UnknownField", userItem(kUnitRect + R"(,"enabled":true,"colour":1)"),
                  "items[0] has an unknown field \"colour\""},
        Malformed{"EnabledNotBoolean", userItem(kUnitRect + R"(,"enabled":"yes")"),
                  "items[0].enabled must be true or false, not text"},
        Malformed{"ButtonWithoutText",
                  withItem(R"({"kind":"button",)" + kUnitRect + R"(,"enabled":true})"),
                  "items[0] has no \"text\""},
        Malformed{"UserItemWithText", userItem(kUnitRect + R"(,"enabled":true,"text":"x")"),
                  "items[0] is a user item and has no text"},
        Malformed{"TextTooLong", fileOf({{.title = "\"" + std::string(300, 'x') + "\""}}),
                  "dialogs[0].title is 300 bytes long; at most 255 fit"},
        Malformed{"NoItems", fileOf({{.items = "[]"}}), "dialogs[0].items is empty"},
        Malformed{"EmptyWindow", fileOf({{.bounds = R"({"top":0,"left":0,"bottom":0,"right":9})"}}),
                  "dialogs[0].bounds is 9 by 0"},
        Malformed{"WindowTooLarge",
                  fileOf({{.bounds = R"({"top":0,"left":0,"bottom":9,"right":30000})"}}),
                  "a window is 1 to 4096 pixels on each side"},
        Malformed{"DuplicateId", fileOf({{}, {}}), "dialogs[1].id 7 is used twice"},
        Malformed{"DuplicateDialogs", R"({"dialogs":[],)" + kGood.substr(1),
                  "the file has a duplicate field \"dialogs\""},
        Malformed{
            "DuplicateEdge",
            userItem(R"("rect":{"top":0,"left":0,"bottom":9,"right":9,"top":1},"enabled":true)"),
            "dialogs[0].items[0].rect has a duplicate field \"top\""},
        Malformed{"DuplicateFieldOfSecondItem",
                  withItem(kButton + R"(,{"kind":"userItem",)" + kUnitRect +
                           R"(,"enabled":true,"enabled":false})"),
                  "dialogs[0].items[1] has a duplicate field \"enabled\""},
        Malformed{"TooDeep", std::string(100, '[') + std::string(100, ']'),
                  "nested more than 32 levels"}),
    [](const testing::TestParamInfo<Malformed>& info) { return info.param.name; });

// Files that cannot be read at all.
class UnreadableFileTest : public testing::Test {
  protected:
    support::ScratchFolder folder_{"resources-tests"};
};

// Built on every platform, so the reasons must have these same words on Windows too.
TEST_F(UnreadableFileTest, MissingFileOrFolderSaysWhy) {
    EXPECT_EQ(errorOf(tb::loadDialogTemplate(folder_ / "none.json", 1)),
              (folder_ / "none.json").string() + ": cannot be read: No such file or directory");
    // On POSIX a directory can be opened for reading and fails only when read, so it is a case of
    // its own.
    EXPECT_EQ(errorOf(tb::loadDialogTemplate(folder_.path(), 1)),
              folder_.path().string() + ": cannot be read: it is a directory");
}

#ifdef _WIN32
// A pipe whose server waits for a client, and a device: each is refused at once.
TEST_F(UnreadableFileTest, AnythingButAFileOnADiskIsRefusedWithoutWaiting) {
    // Pipe names are shared by the whole machine; the process id keeps two runs at once apart.
    const std::string pipe = "\\\\.\\pipe\\resources-tests-" + std::to_string(::_getpid());
    // Nothing is ever written to the pipe, so a load that opened it and read would wait.
    const HANDLE server = CreateNamedPipeA(pipe.c_str(), PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE, 1,
                                           4096, 4096, 0, nullptr);
    ASSERT_NE(server, INVALID_HANDLE_VALUE);
    for (const std::filesystem::path& file :
         {std::filesystem::path(pipe), std::filesystem::path("NUL")}) {
        EXPECT_EQ(errorOf(tb::loadDialogTemplate(file, 7)),
                  file.string() + ": cannot be read: not a regular file");
    }
    // The pipe exists only while its server handle is open, so this comes after the loop.
    CloseHandle(server);
}
#else
// What loading `file` says, from a child process that a few seconds' alarm ends if the load
// waits. With `asOrdinaryUser` the child runs as an ordinary user: the superuser reads files
// whatever their permissions, so a test run as root gives the child the identity of "nobody"
// first.
std::string errorInChild(const std::filesystem::path& file, bool asOrdinaryUser = false) {
    // The child sends the message back through `fd`, and its exit status tells whether the sending
    // worked.
    const support::ChildOutcome child = support::inChild([&](int fd) {
        constexpr uid_t kNobody = 65534;
        // The groups must go before the user id: after setuid the process no longer has the right
        // to change them.
        const bool ordinary =
            !asOrdinaryUser || ::geteuid() != 0 ||
            (::setgroups(0, nullptr) == 0 && ::setgid(kNobody) == 0 && ::setuid(kNobody) == 0);
        // If the identity cannot be changed, the load is not tried, and the test fails with that
        // reason instead of with what root was able to read.
        const std::string said =
            ordinary ? errorOf(tb::loadDialogTemplate(file, 7)) : "could not become nobody";
        ::_exit(support::sendAll(fd, said) ? 0 : 1);
    });
    // The suffix keeps a failed child from matching the expected message, even if its words were
    // right.
    return child.exited && child.status == 0 ? child.said : child.said + " (the child failed)";
}

TEST_F(UnreadableFileTest, FileWithoutReadPermissionSaysWhy) {
    const std::filesystem::path file = folder_ / "locked.json";
    // The temporary stream closes at the end of the statement, so the content is written before
    // the permissions go. The content is good, which leaves permission as the only reason to
    // refuse it.
    std::ofstream(file) << kGood;
    std::filesystem::permissions(file, std::filesystem::perms::none);
    EXPECT_EQ(errorInChild(file, true), file.string() + ": cannot be read: Permission denied");
}

// A FIFO with no writer, a device that never ends and a socket: each is refused at once.
TEST_F(UnreadableFileTest, AnythingButARegularFileIsRefusedWithoutWaiting) {
    const std::filesystem::path fifo = folder_ / "fifo.json";
    // A plain open of a FIFO for reading waits until a writer comes.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::filesystem::path socket = folder_ / "socket.json";
    const int listening = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // copy() writes no ending zero; the zeroed structure supplies it in the byte left over. The
    // path must fit, or the socket would not be where the loop looks for it.
    socket.string().copy(address.sun_path, sizeof address.sun_path - 1);
    // bind alone makes the socket appear in the folder, so no listen is needed.
    ASSERT_EQ(::bind(listening, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);

    for (const std::filesystem::path& file : {fifo, std::filesystem::path("/dev/zero"), socket}) {
        // A load that waits ends with its own child, and the loop goes on to the next file.
        EXPECT_EQ(errorInChild(file), file.string() + ": cannot be read: not a regular file");
    }
    ::close(listening);
}

#endif

TEST_F(UnreadableFileTest, OversizedFileIsRefused) {
    const std::filesystem::path file = folder_ / "big.json";
    // One byte over the limit. Spaces alone are not valid JSON either, so the expected message
    // shows that size is judged first.
    std::ofstream(file) << std::string(tb::kMaxResourceFileBytes + 1, ' ');
    EXPECT_NE(errorOf(tb::loadDialogTemplate(file, 7)).find("is larger than 1024 KiB"),
              std::string::npos);
}

// Damaged copies of a good file, a byte changed, dropped or repeated at a time: each gives a
// template, nothing, or one line, and never anything worse.
TEST(DialogTemplateTest, DamagedFilesNeverGiveMoreThanOneLine) {
    const std::string good = fileOf({{.items = "[" + kButton + "," + R"({"kind":"userItem",)" +
                                               kUnitRect + R"(,"enabled":true}])"}});
    // The fixed seed repeats the same damage in each run. The generator's sequence is set by the
    // C++ standard, while the results of the library's distributions are not, hence the plain
    // remainders below.
    std::mt19937 random(1234);
    for (int round = 0; round < 3000; ++round) {
        std::string bytes = good;
        // One to four changes: round 0 makes one, round 3 makes four.
        for (int change = 0; change < 1 + round % 4; ++change) {
            // At most four bytes are ever dropped from a much longer text, so the size is never
            // zero here.
            const std::size_t at = random() % bytes.size();
            switch (random() % 3) {
                case 0:
                    bytes[at] = static_cast<char>(random() % 256);
                    break;
                case 1:
                    bytes.erase(at, 1);
                    break;
                default:
                    // Repeating the digit of the id turns 7 into 77: still well formed, but id 7
                    // is not found.
                    bytes.insert(at, 1, bytes[at]);
                    break;
            }
        }
        const TemplateLookup lookup = tb::parseDialogTemplate(bytes, 7, "d.json");
        // Success needs no further check, since some damage, such as another letter in the title,
        // leaves a valid file.
        if (!lookup) {
            // ASSERT stops at the first bad round instead of reporting up to 3000.
            ASSERT_EQ(lookup.error().rfind("d.json: ", 0), 0u) << lookup.error();
            ASSERT_EQ(lookup.error().find('\n'), std::string::npos) << lookup.error();
        }
    }
}

}  // namespace
