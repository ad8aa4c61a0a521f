#pragma once

#include "tools/assetgen/Canvas.h"
#include "tools/assetgen/TextPainter.h"

#include <string>
#include <vector>

namespace assetgen {

// One picture that shows many: every generated picture as a thumbnail on a checkerboard (so
// transparency shows), with its name and size under it, for a person to look over the pack.
class ContactSheet {
public:
    static constexpr int kThumb = 150;  // the largest side of a thumbnail

    // Keeps a thumbnail of the picture when its name contains one of the comma-separated
    // `filter` words (every picture when the filter is empty).
    void add(const std::string& name, const Canvas& picture, const std::string& filter);
    bool save(const std::string& path, TextPainter& text, std::string& error) const;
    std::size_t size() const { return entries_.size(); }

private:
    struct Entry {
        std::string caption;  // name and size
        Canvas thumb;         // the picture scaled to fit kThumb × kThumb
    };
    std::vector<Entry> entries_;  // in manifest order
};

}  // namespace assetgen
