/*
 * Keeps a list of missing boxes for each image, with its pixel total in step; a flush empties the
 * list of the image it goes to and adds its areas to the others that need them.
 */
#include "StaleAreas.h"

namespace tb {

StaleAreas::StaleAreas(int images, const Box& whole)
    : whole_(whole),
      lacking_(static_cast<std::size_t>(images), std::vector<Box>{whole}),
      pixels_(static_cast<std::size_t>(images), whole.area()) {}

const std::vector<Box>& StaleAreas::bringUp(int i, const std::vector<Box>& areas) {
    std::vector<Box>& mine = lacking_[static_cast<std::size_t>(i)];
    // Swapping lets both vectors reuse their storage; the returned list holds only until the next
    // call.
    copy_.swap(mine);
    mine.clear();
    pixels_[static_cast<std::size_t>(i)] = 0;
    copy_.insert(copy_.end(), areas.begin(), areas.end());
    long long added = 0;
    for (const Box& b : areas)
        added += b.area();
    for (std::size_t other = 0; other < lacking_.size(); ++other) {
        if (other == static_cast<std::size_t>(i))
            continue;
        std::vector<Box>& theirs = lacking_[other];
        // A list that is already the whole window covers any new area, so it stays one box.
        if (lacksAll(static_cast<int>(other)))
            continue;
        theirs.insert(theirs.end(), areas.begin(), areas.end());
        pixels_[other] += added;
        if (theirs.size() > kMostBoxes) {
            Box around;
            for (const Box& b : theirs)
                around = unite(around, b);
            theirs.assign(1, around);
            pixels_[other] = around.area();
        }
    }
    return copy_;
}

void StaleAreas::caughtUp(int i) {
    lacking_[static_cast<std::size_t>(i)].clear();
    pixels_[static_cast<std::size_t>(i)] = 0;
}

bool StaleAreas::lacksAll(int i) const {
    const std::vector<Box>& mine = lacking_[static_cast<std::size_t>(i)];
    // Also true once a flush of the whole window is added to an empty list.
    return mine.size() == 1 && mine[0] == whole_;
}

}  // namespace tb
