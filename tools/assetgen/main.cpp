// assetgen: makes the game's placeholder pictures, sounds and fonts from assets/manifest.tsv.
//
//   zelbrin_assetgen --manifest assets/manifest.tsv --out build/assets
//                    [--fonts /usr/share/fonts/truetype/roboto/unhinted/RobotoTTF]
//                    [--contact-sheet sheet.png [--contact-filter boss_,btn_]] [--jobs N]

#include "tools/assetgen/PackWriter.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <iostream>

namespace {

int usage() {
    std::cerr << "usage: zelbrin_assetgen --manifest FILE --out DIR [--fonts DIR] [--contact-sheet PNG]"
                 " [--contact-filter WORDS] [--jobs N]\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    assetgen::PackOptions options;
    options.fontDir = "/usr/share/fonts/truetype/roboto/unhinted/RobotoTTF";
    for (int i = 1; i < argc; ++i) {
        // Takes the argument after the option and moves i past it, so the loop doesn't read the
        // value as an option. It fails when the option is the last argument.
        auto value = [&](std::string& into) {
            if (i + 1 >= argc) return false;
            into = argv[++i];
            return true;
        };
        bool ok = true;
        if (!std::strcmp(argv[i], "--manifest")) ok = value(options.manifest);
        else if (!std::strcmp(argv[i], "--out")) ok = value(options.outDir);
        else if (!std::strcmp(argv[i], "--fonts")) ok = value(options.fontDir);
        else if (!std::strcmp(argv[i], "--contact-sheet")) ok = value(options.contactSheet);
        else if (!std::strcmp(argv[i], "--contact-filter")) ok = value(options.contactFilter);
        else if (!std::strcmp(argv[i], "--jobs")) {
            std::string n;
            // atoi gives 0 for text that doesn't start with a number, so "--jobs many" is refused
            // just like 0 or a negative count.
            ok = value(n) && (options.jobs = std::atoi(n.c_str())) > 0;
        }
        else ok = false;
        // An unknown option, a missing value or a bad job count ends the program with status 2
        // before any work starts.
        if (!ok) return usage();
    }
    // These two have no default here, unlike the font directory; an empty string counts as not
    // given.
    if (options.manifest.empty() || options.outDir.empty()) return usage();
    return assetgen::PackWriter(options).run();
}
