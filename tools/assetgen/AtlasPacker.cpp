#include "tools/assetgen/AtlasPacker.h"

#include <algorithm>

namespace assetgen {

bool AtlasPacker::fitsOnAPage(Size size) {
    return size.width > 0 && size.height > 0 && size.width <= kMaxSide && size.height <= kMaxSide;
}

// The free rectangle that leaves the least room along its shorter leftover side, then its
// longer one; the first such in the list on a tie.
bool AtlasPacker::findSpot(const Page& page, int w, int h, Box& spot, long& shortFit, long& longFit) {
    bool found = false;
    for (const Box& f : page.free) {
        if (w > f.w || h > f.h) continue;
        long leftW = f.w - w, leftH = f.h - h;
        long s = std::min(leftW, leftH), l = std::max(leftW, leftH);
        if (!found || s < shortFit || (s == shortFit && l < longFit)) {
            found = true;
            shortFit = s;
            longFit = l;
            spot = Box{f.x, f.y, w, h};
        }
    }
    return found;
}

// Every free rectangle the cell cuts into splits into the parts around it; free rectangles
// inside others are then dropped, so the list stays the maximal ones.
void AtlasPacker::occupy(Page& page, const Box& cell) {
    std::vector<Box> next;
    next.reserve(page.free.size() + 4);
    for (const Box& f : page.free) {
        if (!f.overlaps(cell)) {
            next.push_back(f);
            continue;
        }
        if (cell.x > f.x) next.push_back(Box{f.x, f.y, cell.x - f.x, f.h});
        if (cell.x + cell.w < f.x + f.w) next.push_back(Box{cell.x + cell.w, f.y, f.x + f.w - cell.x - cell.w, f.h});
        if (cell.y > f.y) next.push_back(Box{f.x, f.y, f.w, cell.y - f.y});
        if (cell.y + cell.h < f.y + f.h) next.push_back(Box{f.x, cell.y + cell.h, f.w, f.y + f.h - cell.y - cell.h});
    }
    std::vector<Box> kept;
    kept.reserve(next.size());
    for (std::size_t i = 0; i < next.size(); ++i) {
        bool inside = false;
        for (std::size_t j = 0; j < next.size() && !inside; ++j) {
            if (i == j || !next[j].contains(next[i])) continue;
            // Of two equal rectangles the first stays.
            inside = !next[i].contains(next[j]) || j < i;
        }
        if (!inside) kept.push_back(next[i]);
    }
    page.free = std::move(kept);
    page.usedW = std::max(page.usedW, cell.x + cell.w);
    page.usedH = std::max(page.usedH, cell.y + cell.h);
}

void AtlasPacker::pack(const std::vector<Size>& sizes) {
    placements_.assign(sizes.size(), Placement{});
    std::vector<Page> pages;
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        if (!fitsOnAPage(sizes[i])) continue;
        const int w = sizes[i].width + 2 * kBorder, h = sizes[i].height + 2 * kBorder;
        Box spot;
        std::size_t on = pages.size();
        for (std::size_t p = 0; p < pages.size(); ++p) {
            long shortFit = 0, longFit = 0;
            if (findSpot(pages[p], w, h, spot, shortFit, longFit)) {
                on = p;
                break;
            }
        }
        if (on == pages.size()) {
            pages.push_back(Page{{Box{0, 0, kPageSide, kPageSide}}});
            long shortFit = 0, longFit = 0;
            findSpot(pages.back(), w, h, spot, shortFit, longFit);
        }
        occupy(pages[on], spot);
        placements_[i] = Placement{static_cast<int>(on), spot.x + kBorder, spot.y + kBorder};
    }
    pageSizes_.clear();
    for (const Page& page : pages) pageSizes_.push_back(Size{page.usedW, page.usedH});
}

}  // namespace assetgen
