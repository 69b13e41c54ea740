// How many objects of a type are alive, counted where they are made and unmade, so that a test
// can see that a run left nothing behind. A class counts itself by deriving from Counted<Self>.
#pragma once

namespace tb {

template <class T>
class Counted {
  public:
    static int live() { return live_; }

  protected:
    Counted() { ++live_; }
    Counted(const Counted&) { ++live_; }
    Counted& operator=(const Counted&) = default;
    ~Counted() { --live_; }

  private:
    static inline int live_ = 0;
};

}  // namespace tb
