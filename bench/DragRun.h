// What the drag benchmarks, elastrack-bench and its peers xlib-peer and cairo-peer, share: their
// options and how a series of timed drags is reported, so that their figures are taken and
// printed alike.
#pragma once

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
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
    bool count = false;
};

// Reads --size WxH, --case big|small|far, --steps N, --runs R and, where `withHost`, --host
// sdl|headless (browser|headless in a web page) and --count. A bad option ends the program with
// a line saying why and status 2.
inline DragOptions parseDragOptions(int argc, char** argv, const char* program, bool withHost) {
    const std::string hostOption = std::string("--host ") + kWindowHost + "|headless ";
    const auto usage = [&](const std::string& why) {
        std::fprintf(stderr,
                     "%s: %s\nusage: %s %s--size WxH --case big|small|far --steps N [--runs R]%s\n",
                     program, why.c_str(), program, withHost ? hostOption.c_str() : "",
                     withHost ? " [--count]" : "");
        std::exit(2);
    };
    DragOptions o;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (withHost && arg == "--count") {
            o.count = true;
            continue;
        }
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

// When the program started (near enough: before main), for the time its window took to open.
inline const std::chrono::steady_clock::time_point programStart = std::chrono::steady_clock::now();

// Processor time used so far by this process, all its threads, in microseconds.
inline double ownCpuMicroseconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return 1e6 * static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec);
}

// Processor time used so far by the process whose id BENCH_SERVER_PID holds (the X server the
// benchmark draws on), in microseconds; none when the variable is unset or the process
// cannot be read. The kernel counts it in clock ticks, so it is coarse over short runs.
inline std::optional<double> serverCpuMicroseconds() {
    const char* pid = std::getenv("BENCH_SERVER_PID");
    if (pid == nullptr || *pid == '\0')
        return std::nullopt;
    std::ifstream stat(std::string("/proc/") + pid + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // The command's name, in parentheses, may hold spaces: fields are counted after it.
    const std::size_t close = text.rfind(')');
    if (close == std::string::npos)
        return std::nullopt;
    std::vector<std::string> fields;
    std::size_t at = close + 2;
    while (at < text.size() && fields.size() < 15) {
        const std::size_t end = text.find(' ', at);
        fields.push_back(text.substr(at, end == std::string::npos ? end : end - at));
        at = end == std::string::npos ? text.size() : end + 1;
    }
    // Fields 14 and 15 of the file (user and system time) are the 12th and 13th after the name.
    if (fields.size() < 13)
        return std::nullopt;
    const double ticks =
        std::strtod(fields[11].c_str(), nullptr) + std::strtod(fields[12].c_str(), nullptr);
    return 1e6 * ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// Times `o.runs` whole drags, printing a line for each, then the fastest and slowest, then
// `RESULT W H CASE N steps_per_s us_per_step` for the median run, then
// `CPU W H CASE client_us_per_step server_us_per_step`, the processor time a step took in this
// process and in the X server (see serverCpuMicroseconds; `-` when unknown), over all runs,
// then `OPEN W H CASE ms`, the time from the program's start to its first drag: opening the
// display and the window, and whatever the window made ready before it could be dragged in.
inline void timeDrags(const DragOptions& o, const std::function<void()>& drag) {
    const std::chrono::duration<double, std::milli> opened =
        std::chrono::steady_clock::now() - programStart;
    std::vector<double> perStep;
    const double clientBefore = ownCpuMicroseconds();
    const std::optional<double> serverBefore = serverCpuMicroseconds();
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
    const double steps = static_cast<double>(o.steps) * o.runs;
    const double client = (ownCpuMicroseconds() - clientBefore) / steps;
    const std::optional<double> serverAfter = serverCpuMicroseconds();
    if (serverBefore && serverAfter) {
        std::printf("CPU %d %d %s %.2f %.2f\n", o.width, o.height, o.caseName.c_str(), client,
                    (*serverAfter - *serverBefore) / steps);
    } else {
        std::printf("CPU %d %d %s %.2f -\n", o.width, o.height, o.caseName.c_str(), client);
    }
    std::printf("OPEN %d %d %s %.2f\n", o.width, o.height, o.caseName.c_str(), opened.count());
    std::fflush(stdout);
}

}  // namespace bench
