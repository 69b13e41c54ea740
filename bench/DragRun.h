// What the two drag benchmarks, elastrack-bench and xlib-peer, share: their options and how a
// series of timed drags is reported, so that their figures are taken and printed alike.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "DragPath.h"

namespace bench {

// The host that shows a real window: the SDL window host, or in a web page the browser host.
#ifdef __EMSCRIPTEN__
inline constexpr const char* kWindowHost = "browser";
#else
inline constexpr const char* kWindowHost = "sdl";
#endif

struct DragOptions {
    std::string host = "headless";
    int width = 1920, height = 1080;
    PathCase pathCase = PathCase::Big;
    std::string caseName = "big";
    int steps = 2000;
    int runs = 5;
};

// Reads --size WxH, --case big|small|far, --steps N, --runs R and, where `withHost`, --host
// sdl|headless (browser|headless in a web page). A bad option ends the program with a line
// saying why and status 2.
inline DragOptions parseDragOptions(int argc, char** argv, const char* program, bool withHost) {
    const std::string hostOption = std::string("--host ") + kWindowHost + "|headless ";
    const auto usage = [&](const std::string& why) {
        std::fprintf(stderr,
                     "%s: %s\nusage: %s %s--size WxH --case big|small|far --steps N [--runs R]\n",
                     program, why.c_str(), program, withHost ? hostOption.c_str() : "");
        std::exit(2);
    };
    DragOptions o;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (i + 1 >= argc)
            usage("missing value after " + arg);
        const std::string value = argv[++i];
        if (withHost && arg == "--host") {
            if (value != kWindowHost && value != "headless")
                usage(std::string("the host is ") + kWindowHost + " or headless");
            o.host = value;
        } else if (arg == "--size") {
            if (std::sscanf(value.c_str(), "%dx%d", &o.width, &o.height) != 2 || o.width < 64 ||
                o.height < 64 || o.width > 8192 || o.height > 8192)
                usage("the size is WxH, each from 64 to 8192");
        } else if (arg == "--case") {
            const auto c = pathCaseNamed(value);
            if (!c)
                usage("the case is big, small or far");
            o.pathCase = *c;
            o.caseName = value;
        } else if (arg == "--steps" || arg == "--runs") {
            char* end = nullptr;
            const long n = std::strtol(value.c_str(), &end, 10);
            if (*end != '\0' || n < 1 || n > 10'000'000)
                usage("counts are whole numbers from 1");
            (arg == "--steps" ? o.steps : o.runs) = static_cast<int>(n);
        } else {
            usage("unknown option " + arg);
        }
    }
    return o;
}

// Times `o.runs` whole drags, printing a line for each, then the fastest and slowest, then
// `RESULT W H CASE N steps_per_s us_per_step` for the median run.
inline void timeDrags(const DragOptions& o, const std::function<void()>& drag) {
    std::vector<double> perStep;
    for (int run = 0; run < o.runs; ++run) {
        const auto begin = std::chrono::steady_clock::now();
        drag();
        const std::chrono::duration<double, std::micro> took =
            std::chrono::steady_clock::now() - begin;
        perStep.push_back(took.count() / o.steps);
        std::printf("run %d: %.1f steps/s, %.2f us/step\n", run + 1, 1e6 / perStep.back(),
                    perStep.back());
    }
    std::sort(perStep.begin(), perStep.end());
    const double median = perStep[perStep.size() / 2];
    std::printf("min %.2f us/step, max %.2f us/step over %d runs\n", perStep.front(),
                perStep.back(), o.runs);
    std::printf("RESULT %d %d %s %d %.1f %.2f\n", o.width, o.height, o.caseName.c_str(), o.steps,
                1e6 / median, median);
}

}  // namespace bench
