// The mouse button as the window system says it is, and as the polls of a drag see it. Every
// change reaches at least one poll, in order: a press and a release that both fall between two
// polls make one poll see the button down and the next see it up. The window hosts share it,
// so the button behaves alike whatever the window system.
#pragma once

namespace tb {

class ButtonPolls {
  public:
    // The button as the window system now says it is.
    void set(bool down) {
        if (down == down_)
            return;
        down_ = down;
        changed_ = true;
    }
    bool live() const { return down_; }
    // Whether the button changed since the last poll saw it.
    bool changed() const { return changed_; }

    // What one more poll sees: the next change on from the last poll's. Returns whether a
    // change is still to be seen, so that the next poll should not wait for input.
    bool poll() {
        if (!changed_)
            return false;
        if (down_ != seen_) {
            seen_ = down_;
            changed_ = false;
            return false;
        }
        // The button went and came back between two polls: this poll sees the state in
        // between, the next one the live state.
        seen_ = !seen_;
        return true;
    }
    // What the last poll saw.
    bool seen() const { return seen_; }

  private:
    bool down_ = false;
    bool seen_ = false;
    bool changed_ = false;
};

}  // namespace tb
