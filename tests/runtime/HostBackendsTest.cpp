// How the host is chosen from the table of backends: the one TOOLBOX_HOST names, or the first
// available one that opens, and one line for the user when none can be had.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "host/headless/HeadlessHost.h"
#include "runtime/HostBackends.h"

namespace {

using tb::FaultHandlers;
using tb::Host;
using tb::HostBackend;
using tb::Result;

// What the test backends were asked to open, in order.
std::vector<std::string> opened;

bool yes() {
    return true;
}
bool no() {
    return false;
}

// Openers are called with the fault handlers alone, which leaves no way to pass a name, so each
// name gets a function of its own.
template <const char* Name>
Result<std::unique_ptr<Host>> opens(const FaultHandlers&) {
    opened.push_back(Name);
    return std::unique_ptr<Host>(std::make_unique<tb::HeadlessHost>());
}

template <const char* Name>
Result<std::unique_ptr<Host>> fails(const FaultHandlers&) {
    // Recorded before failing, so that attempts without a host show in the order too.
    opened.push_back(Name);
    return tb::Failure{std::string("cannot open ") + Name};
}

// A string literal cannot be a template argument, but an array with static storage can.
constexpr char kA[] = "a";
constexpr char kB[] = "b";
constexpr char kC[] = "c";

// Sums up one openHost call as text: the names tried, in order, then the host or the error. If a
// fails and c opens, the result is "a c -> host". `opened` is shared by all tests, so it is
// cleared first.
std::string choose(std::span<const HostBackend> table, const char* named) {
    opened.clear();
    const Result<std::unique_ptr<Host>> host = tb::openHost(table, named, FaultHandlers{});
    std::string got;
    for (const std::string& name : opened)
        got += name + " ";
    return got + (host ? "-> host" : "-> " + host.error());
}

TEST(HostBackendsTest, TheNamedBackendIsOpenedWhetherAvailableOrNot) {
    const HostBackend table[] = {{"a", yes, nullptr, opens<kA>}, {"b", no, "B", opens<kB>}};
    // b stands second and is unavailable, so opening it shows that a name overrides both.
    EXPECT_EQ(choose(table, "b"), "b -> host");
    EXPECT_EQ(choose(table, "a"), "a -> host");
    // A named backend that fails is not passed over: the user asked for it.
    const HostBackend failing[] = {{"a", yes, nullptr, fails<kA>}, {"b", yes, nullptr, opens<kB>}};
    // b would open, yet it must not appear among the names tried.
    EXPECT_EQ(choose(failing, "a"), "a -> cannot open a");
}

TEST(HostBackendsTest, AnUnknownNameSaysWhichNamesThereAre) {
    const HostBackend table[] = {{"a", yes, nullptr, opens<kA>}, {"b", no, "B", opens<kB>}};
    // Names are compared exactly, so a capital letter or a trailing space counts. The text starts
    // with the arrow because no backend was tried.
    EXPECT_EQ(choose(table, "A"), "-> TOOLBOX_HOST is \"A\", which names no host here (a, b)");
    EXPECT_EQ(choose(table, "x11 "),
              "-> TOOLBOX_HOST is \"x11 \", which names no host here (a, b)");
}

TEST(HostBackendsTest, WithoutANameTheFirstAvailableBackendThatOpensIsTaken) {
    struct Case {
        const char* what;
        // Tables differ in length from case to case; choose() takes a span, so vectors and plain
        // arrays both fit.
        std::vector<HostBackend> table;
        const char* named;
        std::string outcome;
    };
    // In the last case a and b are both tried and fail, and the line kept is a's, not the later
    // one.
    const Case cases[] = {
        {"in order",
         {{"a", yes, nullptr, opens<kA>}, {"b", yes, nullptr, opens<kB>}},
         nullptr,
         "a -> host"},
        {"an empty name names none",
         {{"a", yes, nullptr, opens<kA>}, {"b", yes, nullptr, opens<kB>}},
         "",
         "a -> host"},
        {"an unavailable one is not tried",
         {{"a", no, "A", opens<kA>}, {"b", yes, nullptr, opens<kB>}},
         nullptr,
         "b -> host"},
        {"one that fails is passed over",
         {{"a", yes, "A", fails<kA>}, {"b", no, "B", opens<kB>}, {"c", yes, nullptr, opens<kC>}},
         nullptr,
         "a c -> host"},
        {"when all fail, the first one's line",
         {{"a", yes, "A", fails<kA>}, {"b", yes, "B", fails<kB>}, {"c", no, "C", opens<kC>}},
         nullptr,
         "a b -> cannot open a"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(choose(c.table, c.named), c.outcome) << c.what;
}

// The third value of a row names what must be set for that backend. The wording follows how many
// rows have one: h has none, so the first table speaks of A alone, and a table with no such name
// gets a line of its own.
TEST(HostBackendsTest, WhenNoneIsAvailableTheLineSaysWhatTheyNeed) {
    const HostBackend one[] = {{"a", no, "A", opens<kA>}, {"h", no, nullptr, opens<kB>}};
    EXPECT_EQ(choose(one, nullptr), "-> cannot open the display: A is not set");
    const HostBackend two[] = {{"a", no, "A", opens<kA>}, {"b", no, "B", opens<kB>}};
    EXPECT_EQ(choose(two, nullptr), "-> cannot open the display: neither A nor B is set");
    const HostBackend three[] = {
        {"a", no, "A", opens<kA>}, {"b", no, "B", opens<kB>}, {"c", no, "C", opens<kC>}};
    EXPECT_EQ(choose(three, nullptr), "-> cannot open the display: none of A, B nor C is set");
    const HostBackend nothing[] = {{"h", no, nullptr, opens<kA>}};
    EXPECT_EQ(choose(nothing, nullptr), "-> cannot open the display: no host can run here");
}

TEST(HostBackendsTest, TheProgramsTableNamesEachBackendOnceAndHeadlessOnlyWhenNamed) {
    std::set<std::string> names;
    for (const HostBackend& b : tb::hostBackends())
        EXPECT_TRUE(names.insert(b.name).second) << b.name << " twice";
    // Without this, the loop below could pass without having checked anything.
    ASSERT_TRUE(names.contains("headless"));
    for (const HostBackend& b : tb::hostBackends()) {
        if (std::string(b.name) == "headless") {
            EXPECT_FALSE(b.available()) << "the headless host is only for who asks for it";
        }
    }
    // Opened by name although it reports itself unavailable, as the program's own table must
    // allow.
    const Result<std::unique_ptr<Host>> host =
        tb::openHost(tb::hostBackends(), "headless", FaultHandlers{});
    ASSERT_TRUE(host) << host.error();
    // The cast gives null for any other kind of host, so this proves which one was opened.
    EXPECT_NE(dynamic_cast<tb::HeadlessHost*>(host->get()), nullptr);
}

}  // namespace
