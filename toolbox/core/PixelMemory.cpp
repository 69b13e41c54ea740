#include "PixelMemory.h"

#ifndef _WIN32
#include <sys/mman.h>
#endif

#include <cstdlib>
#include <new>

namespace tb {

namespace {

constexpr std::size_t kLargePage = std::size_t{2} << 20;

}  // namespace

PixelMemory::PixelMemory(std::size_t count) {
    if (count == 0)
        return;
    const std::size_t bytes = count * sizeof(std::uint32_t);
#ifdef _WIN32
    // Windows has no huge pages to ask for.
    pixels_.reset(static_cast<std::uint32_t*>(std::malloc(bytes)));
#else
    if (bytes < kLargePage) {
        pixels_.reset(static_cast<std::uint32_t*>(std::malloc(bytes)));
    } else {
        // Asked for before the memory is first touched, or the small pages are already there.
        const std::size_t rounded = (bytes + kLargePage - 1) / kLargePage * kLargePage;
        void* memory = std::aligned_alloc(kLargePage, rounded);
        if (memory != nullptr)
            madvise(memory, rounded, MADV_HUGEPAGE);
        pixels_.reset(static_cast<std::uint32_t*>(memory));
    }
#endif
    if (!pixels_)
        throw std::bad_alloc();
}

void PixelMemory::Free::operator()(std::uint32_t* p) const {
    std::free(p);
}

}  // namespace tb
