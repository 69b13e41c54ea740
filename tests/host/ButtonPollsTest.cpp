// The button as the polls of a drag see it: every change the window system reports between two
// polls reaches a poll, in order, and a poll with nothing new sees the button as it was.
#include <gtest/gtest.h>

#include <string>

#include "host/ButtonPolls.h"

namespace {

// Plays `script` on fresh ButtonPolls: 'd' and 'u' are the window system saying the button is
// down or up, 'p' a poll. Writes what each poll sees ('D' or 'U') and, after it, '+' when it
// says a change is still to be seen.
std::string play(const std::string& script) {
    tb::ButtonPolls button;
    std::string seen;
    for (const char c : script) {
        if (c == 'd' || c == 'u') {
            button.set(c == 'd');
        } else {
            const bool more = button.poll();
            seen += button.seen() ? 'D' : 'U';
            if (more)
                seen += '+';
        }
    }
    return seen;
}

TEST(ButtonPollsTest, EveryChangeReachesAPollInOrder) {
    struct Case {
        const char* what;
        const char* script;
        const char* seen;
    };
    const Case cases[] = {
        {"nothing changed", "ppp", "UUU"},
        {"a press, then polls", "dppp", "DDD"},
        {"a drag: press, polls, release", "dpppup", "DDDU"},
        {"a press and a release between two polls: one poll down, the next up", "pdupp", "UD+U"},
        {"a release and a press during a drag: one poll up, the next down", "dpudpp", "DU+D"},
        {"the same word said again is no change", "ddpddpuup", "DDU"},
        {"a press and a release, then another press, between polls", "pdudpp", "UDD"},
        {"two clicks between polls make one drag, not two", "pdudupp", "UD+U"},
        {"a press after the first poll of a quick click comes after its release", "dupdpp",
         "D+U+D"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(play(c.script), c.seen) << c.what << " (" << c.script << ")";
}

TEST(ButtonPollsTest, ChangedAndLiveFollowTheWindowSystemNotThePolls) {
    tb::ButtonPolls button;
    EXPECT_FALSE(button.changed());
    button.set(false);
    EXPECT_FALSE(button.changed()) << "up was up already";
    button.set(true);
    button.set(false);
    EXPECT_TRUE(button.changed());
    EXPECT_FALSE(button.live()) << "live is what the window system said last";
    EXPECT_TRUE(button.poll());
    EXPECT_TRUE(button.seen());
    EXPECT_TRUE(button.changed()) << "the release is still to be seen";
    EXPECT_FALSE(button.poll());
    EXPECT_FALSE(button.seen());
    EXPECT_FALSE(button.changed());
}

}  // namespace
