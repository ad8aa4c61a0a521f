#pragma once

#include "tools/assetgen/Manifest.h"

#include <set>
#include <string>

namespace assetgen {

class ContactSheet;
class TextPainter;

// What one run of the generator is asked to do.
struct PackOptions {
    std::string manifest;       // the table of files
    std::string outDir;         // where the pack goes
    std::string fontDir;        // the Roboto faces used for words on pictures
    std::string contactSheet;   // when set, a sheet of thumbnails is written here too
    std::string contactFilter;  // comma-separated name parts the sheet is limited to
};

// Makes the whole pack from the manifest: pictures, sounds, fonts, then "pack.tsv", the index of
// names and files, written last so that its presence means the pack is complete. Files a
// previous pack listed and this one does not are removed; nothing else in the directory is
// touched.
class PackWriter {
public:
    explicit PackWriter(PackOptions options);

    // 0 on success; otherwise every problem is on stderr and the index is not written.
    int run();

    static constexpr const char* kIndexName = "pack.tsv";

private:
    bool picture(const ManifestRow& row, TextPainter& text, ContactSheet& sheet);
    bool sound(const ManifestRow& row);
    bool font(const ManifestRow& row);
    bool writeBytes(const std::string& relative, const std::string& bytes);
    bool prepareDirectory(const std::string& relative);
    void removeStale(const Manifest& manifest);
    void fail(const ManifestRow& row, const std::string& message);

    PackOptions options_;  // as given
    int failures_ = 0;     // rows that could not be made
};

}  // namespace assetgen
