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

    // Whether a picture belongs on the sheet: its name contains one of the comma-separated
    // `filter` words, or the filter is empty.
    static bool wanted(const std::string& name, const std::string& filter);
    // The picture scaled down to a thumbnail.
    static Canvas thumbnail(const Canvas& picture) { return picture.scaledToFit(kThumb, kThumb); }
    // Adds a thumbnail with its caption; pictures go on the sheet in the order they are added.
    void add(std::string caption, Canvas thumb) { entries_.push_back({std::move(caption), std::move(thumb)}); }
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
