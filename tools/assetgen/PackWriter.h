#pragma once

#include "tools/assetgen/Canvas.h"
#include "tools/assetgen/Manifest.h"

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace assetgen {

class TextPainter;

// What one run of the generator is asked to do.
struct PackOptions {
    std::string manifest;       // the table of files
    std::string outDir;         // where the pack goes
    std::string fontDir;        // the Roboto faces used for words on pictures
    std::string contactSheet;   // when set, a sheet of thumbnails is written here too
    std::string contactFilter;  // comma-separated name parts the sheet is limited to
    int jobs = 0;               // threads painting at once; 0 = one per processor
};

// Makes the whole pack from the manifest: pictures, sounds, fonts, then "pack.tsv", the index of
// names and files, written last so that its presence means the pack is complete. Rows are made
// on several threads; each file depends on its row alone, so the bytes do not depend on the
// order they are made in. Pictures that fit are then laid out on a few atlas pages
// ("atlas/page_N.png", in manifest order, see AtlasPacker); the index gives such a picture's
// page and its rectangle there ("name, page, x, y, width, height", pixels from the page's top
// left), every other row its own file. Files a previous index listed and this pack no longer
// has are removed; nothing else in the directory is touched.
class PackWriter {
public:
    explicit PackWriter(PackOptions options);

    // 0 on success; otherwise every problem is on stderr and the index is not written.
    int run();

    static constexpr const char* kIndexName = "pack.tsv";
    static constexpr const char* kPageDir = "atlas/";  // the pack's own; no manifest row may live there

private:
    // What making one row came to: an error, or a thumbnail when the contact sheet wants one.
    struct Outcome {
        std::string error;              // empty when the file was written
        std::unique_ptr<Canvas> thumb;  // for the contact sheet
        std::vector<uint8_t> pixels;    // a picture bound for an atlas page: RGBA8, not yet written
    };
    struct Region {                     // a picture's place in the pack's atlas
        std::string page;               // the page file
        int x = 0, y = 0;               // its top left on the page
    };

    Outcome make(const ManifestRow& row, TextPainter& text) const;
    std::string picture(const ManifestRow& row, TextPainter& text, Outcome& out) const;
    std::string sound(const ManifestRow& row) const;
    std::string font(const ManifestRow& row) const;
    bool writeBytes(const std::string& relative, const std::string& bytes) const;
    // Lays the pictures kept in `outcomes` out on pages and writes the pages; the region of each
    // such row by its index. False, with the reason, when a page cannot be written.
    bool writeAtlas(const std::vector<ManifestRow>& rows, std::vector<Outcome>& outcomes, int jobs,
                    std::vector<Region>& regions, std::vector<std::string>& pages, std::string& error) const;
    void removeStale(const std::set<std::string>& written) const;

    PackOptions options_;  // as given
};

}  // namespace assetgen
