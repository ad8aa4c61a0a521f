/*
 * Offers a picture row to the painter families in turn until one claims it, and reports through
 * `error` what went wrong.
 */
#include "tools/assetgen/PicturePainter.h"

#include "tools/assetgen/BossPainter.h"
#include "tools/assetgen/FacePainter.h"
#include "tools/assetgen/IconPainter.h"
#include "tools/assetgen/ItemPainter.h"
#include "tools/assetgen/MenuPainter.h"
#include "tools/assetgen/ShipPainter.h"
#include "tools/assetgen/SpritePainter.h"

namespace assetgen {

bool PicturePainter::paint(const ManifestRow& row, TextPainter& text, Canvas& canvas, std::string& error) {
    // Cleared first because the result is read from `error`: a family may claim the look and still
    // fail by setting it.
    error.clear();
    PaintJob job{row.look, canvas, text, error, static_cast<float>(row.width), static_cast<float>(row.height)};
    bool known = SpritePainter::paint(job) || ShipPainter::paint(job) || BossPainter::paint(job) ||
                 ItemPainter::paint(job) || MenuPainter::paint(job) || FacePainter::paint(job) ||
                 IconPainter::paint(job);
    if (!known) error = "no painter knows the look \"" + row.look.keyword() + "\"";
    return error.empty();
}

}  // namespace assetgen
