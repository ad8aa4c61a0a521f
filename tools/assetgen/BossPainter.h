#pragma once

#include "tools/assetgen/PaintJob.h"

namespace assetgen {

// The 51 bosses, each its own shape, colour and face, opaque inside its outline so the
// collection's silhouettes follow it; their health bar, the debris they leave and the
// collection's silhouette fill.
class BossPainter {
public:
    static bool paint(PaintJob& job);

private:
    static void boss(PaintJob& j, int number);
    static void silhouetteFill(PaintJob& j);
    static void debris(PaintJob& j);
    static void bar(PaintJob& j);
};

}  // namespace assetgen
