// The runs of a row's covered columns, those less than `gap` columns apart joined, as a walk
// column by column finds them: the model that the code joining runs into bands is checked
// against.
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

namespace support {

// [left, right) of each run, left to right.
inline std::vector<std::pair<int, int>> joinedRuns(const std::vector<bool>& covered, int gap) {
    std::vector<std::pair<int, int>> runs;
    const int width = static_cast<int>(covered.size());
    int x = 0;
    while (x < width) {
        if (!covered[static_cast<std::size_t>(x)]) {
            ++x;
            continue;
        }
        const int left = x;
        int right = x;
        for (; x < width; ++x) {
            if (covered[static_cast<std::size_t>(x)])
                right = x + 1;
            else if (x >= right + gap - 1)
                break;
        }
        runs.emplace_back(left, right);
    }
    return runs;
}

}  // namespace support
