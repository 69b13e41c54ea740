// A host's open windows, front-most last, and the dialog events it keeps for them until the
// dialog asks. Every host keeps both alike: a new window is in front, an event that comes
// from no window goes to the front one, and a window that closes takes its events with it, so
// that no event names a window that is gone.
#pragma once

#include <algorithm>
#include <deque>
#include <vector>

#include "host/Host.h"

namespace tb {

template <class W>
class OpenWindows {
  public:
    // A window that has just opened: in front of the others.
    void opened(W* window) { windows_.push_back(window); }
    // A window that has closed, and the events still kept for it.
    void closed(const W* window) {
        std::erase(windows_, window);
        std::erase_if(events_, [window](const InputEvent& e) { return e.window == window; });
    }

    // Front-most last.
    const std::vector<W*>& all() const { return windows_; }
    bool empty() const { return windows_.empty(); }
    W* front() const { return windows_.empty() ? nullptr : windows_.back(); }
    // The first window that `matches`, or none.
    template <class Match>
    W* find(Match matches) const {
        const auto found = std::find_if(windows_.begin(), windows_.end(), matches);
        return found != windows_.end() ? *found : nullptr;
    }
    // The window that `matches`, or the front one when none does.
    template <class Match>
    W* findOrFront(Match matches) const {
        W* found = find(matches);
        return found != nullptr ? found : front();
    }
    // Forgets every window, front-most first, after handing each to `close`; and their events.
    template <class Close>
    void closeAll(Close close) {
        while (!windows_.empty()) {
            W* w = windows_.back();
            windows_.pop_back();
            close(w);
        }
        events_.clear();
    }

    // The dialog events kept, oldest first.
    void keep(const InputEvent& event) { events_.push_back(event); }
    bool hasEvents() const { return !events_.empty(); }
    InputEvent& newest() { return events_.back(); }
    // The oldest event kept; only when hasEvents().
    InputEvent takeOldest() {
        const InputEvent e = events_.front();
        events_.pop_front();
        return e;
    }

  private:
    std::vector<W*> windows_;
    std::deque<InputEvent> events_;
};

}  // namespace tb
