#pragma once

#include <cstddef>
#include <vector>

namespace assetgen {

// Places pictures on a few large pages, so that a renderer can draw many of them from one
// texture. Pictures are taken in the order given (the manifest keeps related pictures together,
// so a scene's pictures tend to share a page) and each goes on the first page with room for it,
// at the free spot that fits it most tightly; a new page opens when none has room. Every picture
// keeps a border of its own edge pixels around it, so a filtering renderer that samples just
// past the edge sees what it would see at the edge of a picture of its own. The same sizes in
// the same order always give the same places.
class AtlasPacker {
public:
    struct Size {
        int width = 0;
        int height = 0;
    };
    struct Placement {      // where a picture's own pixels start on its page
        int page = -1;      // -1: too large for a page; it keeps a file of its own
        int x = 0, y = 0;   // pixels from the page's top left
    };

    static constexpr int kPageSide = 2048;  // what every phone's graphics can hold as one texture
    static constexpr int kMaxSide = 1024;   // larger pictures (full screens, rings) stay on their own
    static constexpr int kBorder = 2;       // edge pixels repeated around each picture

    static bool fitsOnAPage(Size size);

    // places every picture; placements() and pages() follow the order given
    void pack(const std::vector<Size>& sizes);
    const std::vector<Placement>& placements() const { return placements_; }
    // Each page's size: cut down to the extent its pictures reach.
    const std::vector<Size>& pages() const { return pageSizes_; }

private:
    struct Box {
        int x = 0, y = 0, w = 0, h = 0;
        bool contains(const Box& o) const { return o.x >= x && o.y >= y && o.x + o.w <= x + w && o.y + o.h <= y + h; }
        bool overlaps(const Box& o) const { return o.x < x + w && x < o.x + o.w && o.y < y + h && y < o.y + o.h; }
    };
    struct Page {
        std::vector<Box> free;  // maximal free rectangles
        int usedW = 0, usedH = 0;
    };

    static bool findSpot(const Page& page, int w, int h, Box& spot, long& shortFit, long& longFit);
    static void occupy(Page& page, const Box& cell);

    std::vector<Placement> placements_;
    std::vector<Size> pageSizes_;
};

}  // namespace assetgen
