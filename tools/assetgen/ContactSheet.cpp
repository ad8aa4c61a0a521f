/*
 * Lays the collected thumbnails out in a grid and writes it as one PNG. save sizes the sheet from
 * the number of entries, then paints each cell from back to front: checkerboard, thumbnail,
 * caption. wanted is a separate name filter that does not touch the entries.
 */
#include "tools/assetgen/ContactSheet.h"

#include "tools/assetgen/Palette.h"
#include "tools/assetgen/PngFile.h"

#include <cmath>
#include <sstream>

namespace assetgen {

bool ContactSheet::wanted(const std::string& name, const std::string& filter) {
    if (filter.empty()) return true;
    std::istringstream words(filter);
    // Words match as case-sensitive substrings and are not trimmed, so a space after a comma
    // counts. Empty words are skipped, so a filter of commas alone matches nothing.
    for (std::string word; std::getline(words, word, ',');)
        if (!word.empty() && name.find(word) != std::string::npos) return true;
    return false;
}

bool ContactSheet::save(const std::string& path, TextPainter& text, std::string& error) const {
    const int cellW = kThumb + 30, cellH = kThumb + 44;
    int count = static_cast<int>(entries_.size());
    // Ten entries give ceil(sqrt(13)) = 4 columns and 3 rows. With none, both limits of 1 leave a
    // single blank cell.
    int columns = std::max(1, std::min(count, static_cast<int>(std::ceil(std::sqrt(count * 1.3)))));
    int rows = std::max(1, (count + columns - 1) / columns);
    Canvas sheet(columns * cellW, rows * cellH);
    sheet.clear(Color::grey(250));
    for (int i = 0; i < count; ++i) {
        int x0 = (i % columns) * cellW, y0 = (i / columns) * cellH;
        int bx = x0 + 15, by = y0 + 8;
        for (int ty = 0; ty < kThumb; ty += 15)
            for (int tx = 0; tx < kThumb; tx += 15)
                if (((tx + ty) / 15) % 2 == 0)
                    sheet.fill(bx + tx, by + ty, bx + tx + 15, by + ty + 15, [&](float x, float y) {
                        return shapes::roundRect(x, y, bx + tx, by + ty, bx + tx + 15, by + ty + 15, 0.f);
                    }, Color::grey(214));
                else
                    sheet.fill(bx + tx, by + ty, bx + tx + 15, by + ty + 15, [&](float x, float y) {
                        return shapes::roundRect(x, y, bx + tx, by + ty, bx + tx + 15, by + ty + 15, 0.f);
                    }, palette::kMenuBackground);
        const Canvas& t = entries_[i].thumb;
        // Centres a thumbnail smaller than the checkerboard on either side.
        sheet.draw(t, bx + (kThumb - t.width()) / 2, by + (kThumb - t.height()) / 2);
        text.drawCentred(sheet, entries_[i].caption, x0 + cellW * 0.5f, by + kThumb + 18.f, 15.f, cellW - 6.f,
                         palette::kInk, TextPainter::Weight::Regular);
    }
    return PngFile::save(sheet, path, error);
}

}  // namespace assetgen
