#include "ChangedArea.h"

#include <algorithm>

namespace tb {

ChangedArea::ChangedArea(int width, int height)
    : width_(std::max(width, 0)),
      height_(std::max(height, 0)),
      bands_((height_ + kBandHeight - 1) / kBandHeight) {}

void ChangedArea::add(const Box& box) {
    const Box b = intersect(box, Box::fromSize(width_, height_));
    if (b.empty())
        return;
    for (int band = b.top / kBandHeight; band * kBandHeight < b.bottom; ++band) {
        addRun(band * kBandHeight, b.left, b.right);
    }
}

void ChangedArea::addRun(int y, int x0, int x1) {
    x0 = std::max(x0, 0);
    x1 = std::min(x1, width_);
    if (x0 >= x1 || y < 0 || y >= height_)
        return;
    std::vector<Run>& runs = bands_[y / kBandHeight];
    // Runs are sorted and further apart than the gap; merge the new one with its neighbours.
    auto first = std::lower_bound(runs.begin(), runs.end(), x0,
                                  [](const Run& r, int x) { return r.x1 + kJoinGap < x; });
    auto last = first;
    while (last != runs.end() && last->x0 <= x1 + kJoinGap) {
        x0 = std::min(x0, last->x0);
        x1 = std::max(x1, last->x1);
        ++last;
    }
    if (first == last) {
        runs.insert(first, {x0, x1});
        ++count_;
        return;
    }
    *first = {x0, x1};
    count_ -= static_cast<int>(last - first) - 1;
    runs.erase(first + 1, last);
}

void ChangedArea::clear() {
    for (auto& runs : bands_)
        runs.clear();
    count_ = 0;
}

Box ChangedArea::bandBox(int band, const Run& run) const {
    return {run.x0, band * kBandHeight, run.x1, std::min((band + 1) * kBandHeight, height_)};
}

std::vector<Box> ChangedArea::take(const Region& area) {
    std::vector<Box> sent;
    if (count_ == 0)
        return sent;
    for (int band = 0; band < static_cast<int>(bands_.size()); ++band) {
        std::vector<Run>& runs = bands_[band];
        std::erase_if(runs, [&](const Run& run) {
            const Box box = bandBox(band, run);
            long long covered = 0;
            for (const Box& a : area.boxes()) {
                const Box cut = intersect(box, a);
                if (cut.empty())
                    continue;
                sent.push_back(cut);
                covered += cut.area();
            }
            const bool done = covered == box.area();
            count_ -= done ? 1 : 0;
            return done;
        });
    }
    return sent;
}

Region ChangedArea::region() const {
    Region r;
    for (int band = 0; band < static_cast<int>(bands_.size()); ++band) {
        for (const Run& run : bands_[band])
            r.add(bandBox(band, run));
    }
    return r;
}

}  // namespace tb
