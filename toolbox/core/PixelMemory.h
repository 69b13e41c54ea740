// The memory of a buffer that owns its pixels. A window's worth of pixels is touched a few
// cache lines at a time all over, along a figure's edges, so large buffers ask the system for
// large pages: a handful of them cover the window, where small pages would need thousands of
// address translations every drag step.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace tb {

class PixelMemory {
  public:
    PixelMemory() = default;
    explicit PixelMemory(std::size_t count);

    std::uint32_t* data() const { return pixels_.get(); }

  private:
    struct Free {
        void operator()(std::uint32_t* p) const;
    };
    std::unique_ptr<std::uint32_t, Free> pixels_;
};

}  // namespace tb
