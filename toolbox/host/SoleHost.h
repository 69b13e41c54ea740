// Only one host of a kind may be alive at a time: its window system's library (or the page) keeps
// its state per process, and a second one would share it with the first. Making a second one is
// a programming error, as using the toolbox without a context is: it is said in one line on
// standard error, and the process aborts. A host holds one of these for as long as it lives.
#pragma once

#include <cstdio>
#include <cstdlib>

namespace tb {

class SoleHost {
  public:
    // `alive` is the kind's own flag; `kind` names the kind in the line ("window host").
    SoleHost(bool& alive, const char* kind) : alive_(alive) {
        if (alive_) {
            std::fprintf(stderr, "a second %s was made while the first is alive\n", kind);
            std::abort();
        }
        alive_ = true;
    }
    ~SoleHost() { alive_ = false; }
    SoleHost(const SoleHost&) = delete;
    SoleHost& operator=(const SoleHost&) = delete;

  private:
    bool& alive_;
};

}  // namespace tb
