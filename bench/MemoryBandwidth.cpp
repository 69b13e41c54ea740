// membw: the machine's memory bandwidth as it is during a benchmark run, in a fraction of a
// second: a 64 MiB copy timed several times, reported as the median in bytes read plus written
// per second, on a line of its own:
//
//   MEMORY_BANDWIDTH_GBPS 15.8
//
// A drag step moves pixels scattered over a window of several megabytes, so its cost follows
// this figure; the tables print it so that figures from different machines can be read.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

int main(int argc, char**) {
    if (argc > 1) {
        std::fprintf(stderr, "membw: takes no arguments\n");
        return 2;
    }
    constexpr std::size_t kBytes = std::size_t{64} << 20;
    constexpr int kCopies = 7;
    // Filled, so that every page is there before the first timed copy.
    std::vector<std::uint8_t> from(kBytes, 0x5A), to(kBytes, 0);
    std::vector<double> seconds;
    for (int i = 0; i < kCopies; ++i) {
        const auto begin = std::chrono::steady_clock::now();
        std::memcpy(to.data(), from.data(), kBytes);
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - begin;
        seconds.push_back(took.count());
        // Something the copy wrote is used, so that it cannot be left out.
        from[static_cast<std::size_t>(i) * 4096] = to[kBytes - 1 - static_cast<std::size_t>(i)];
    }
    std::sort(seconds.begin(), seconds.end());
    const double median = seconds[seconds.size() / 2];
    std::printf("MEMORY_BANDWIDTH_GBPS %.1f\n", 2.0 * kBytes / median / 1e9);
    return 0;
}
