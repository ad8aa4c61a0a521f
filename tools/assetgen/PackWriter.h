#pragma once

#include "tools/assetgen/Canvas.h"
#include "tools/assetgen/Manifest.h"

#include <memory>
#include <string>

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
// order they are made in. Files a previous index listed and this manifest does not are removed;
// nothing else in the directory is touched.
class PackWriter {
public:
    explicit PackWriter(PackOptions options);

    // 0 on success; otherwise every problem is on stderr and the index is not written.
    int run();

    static constexpr const char* kIndexName = "pack.tsv";

private:
    // What making one row came to: an error, or a thumbnail when the contact sheet wants one.
    struct Outcome {
        std::string error;              // empty when the file was written
        std::unique_ptr<Canvas> thumb;  // for the contact sheet
    };

    Outcome make(const ManifestRow& row, TextPainter& text) const;
    std::string picture(const ManifestRow& row, TextPainter& text, std::unique_ptr<Canvas>& thumb) const;
    std::string sound(const ManifestRow& row) const;
    std::string font(const ManifestRow& row) const;
    bool writeBytes(const std::string& relative, const std::string& bytes) const;
    void removeStale(const Manifest& manifest) const;

    PackOptions options_;  // as given
};

}  // namespace assetgen
