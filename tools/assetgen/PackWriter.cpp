/*
 * Turns the manifest's rows into files and an index under the output directory. Worker threads
 * take row numbers from a shared counter and each result lands in the Outcome slot of its row, so
 * reporting, the contact sheet and the atlas can go through them in manifest order once the
 * threads have joined. Pictures bound for a page are held in memory as pixels until writeAtlas
 * lays them out; other rows are written as they are made. A failed row, sheet or page ends the run
 * before removeStale, which must read the old index before the new one replaces it.
 */
#include "tools/assetgen/PackWriter.h"

#include "tools/assetgen/AtlasPacker.h"
#include "tools/assetgen/ContactSheet.h"
#include "tools/assetgen/OggWriter.h"
#include "tools/assetgen/PicturePainter.h"
#include "tools/assetgen/PngFile.h"
#include "tools/assetgen/SoundSynth.h"
#include "tools/assetgen/TextPainter.h"
#include "tools/assetgen/WavWriter.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>
#include <thread>
#include <vector>

namespace assetgen {

namespace fs = std::filesystem;

namespace {

// An Ogg stream's serial number, from its file name: the same file always gets the same one.
int streamSerial(const std::string& file) {
    // A 32-bit FNV-1a hash; the mask at the end drops the top bit so that the value fits a
    // non-negative int.
    uint32_t h = 2166136261u;
    for (unsigned char c : file) h = (h ^ c) * 16777619u;
    return static_cast<int>(h & 0x7fffffffu);
}

}  // namespace

PackWriter::PackWriter(PackOptions options) : options_(std::move(options)) {}

bool PackWriter::writeBytes(const std::string& relative, const std::string& bytes) const {
    fs::path target = fs::path(options_.outDir) / relative;
    fs::path partial = target.string() + ".partial";
    {
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        if (!out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()))) return false;
    }
    std::error_code ec;
    fs::rename(partial, target, ec);
    if (ec) fs::remove(partial, ec);
    return !ec;
}

// Returns the reason for a failure, empty when all is well, as sound and font do. A picture bound
// for a page leaves its pixels in `out` and writes nothing here; one too large, or the app icon,
// is saved at once.
std::string PackWriter::picture(const ManifestRow& row, TextPainter& text, Outcome& out) const {
    Canvas canvas(row.width, row.height);
    std::string error;
    if (!PicturePainter::paint(row, text, canvas, error)) return error;
    // The program's icon is read as a file of its own by the desktop and the installer.
    const bool onAPage = AtlasPacker::fitsOnAPage({row.width, row.height}) && row.look.keyword() != "app-icon";
    if (onAPage)
        out.pixels = canvas.rgba8();
    else if (!PngFile::save(canvas, (fs::path(options_.outDir) / row.file).string(), error))
        return error;
    if (!options_.contactSheet.empty() && ContactSheet::wanted(row.name, options_.contactFilter))
        out.thumb = std::make_unique<Canvas>(ContactSheet::thumbnail(canvas));
    return {};
}

std::string PackWriter::sound(const ManifestRow& row) const {
    std::vector<float> samples;
    std::string error;
    if (!SoundSynth::render(row.name, row.look, samples, error)) return error;
    std::vector<uint8_t> bytes;
    // The ending alone picks the format: "a.ogg" is encoded as Vorbis, while "a.OGG" or a bare
    // ".ogg" falls through to WAV.
    bool ogg = row.file.size() > 4 && row.file.compare(row.file.size() - 4, 4, ".ogg") == 0;
    if (!ogg) bytes = WavWriter::encode(samples);
    else if ((bytes = OggWriter::encode(samples, streamSerial(row.file), error)).empty()) return error;
    return writeBytes(row.file, std::string(bytes.begin(), bytes.end())) ? std::string() : "cannot be written";
}

std::string PackWriter::font(const ManifestRow& row) const {
    fs::path source = row.look.text("copy");
    // A path that does not lead to a file as given is tried again by file name alone in the font
    // directory: "x/A.ttf" becomes fontDir/A.ttf.
    if (!fs::is_regular_file(source)) source = fs::path(options_.fontDir) / source.filename();
    std::ifstream in(source, std::ios::binary);
    if (!in) return "cannot read the font " + source.string();
    std::stringstream bytes;
    bytes << in.rdbuf();
    return writeBytes(row.file, bytes.str()) ? std::string() : "cannot be written";
}

// Runs on the worker threads, so a failure is stored in the Outcome and left for run to print.
// isPicture is asked first; the keyword decides among the rest.
PackWriter::Outcome PackWriter::make(const ManifestRow& row, TextPainter& text) const {
    Outcome out;
    const std::string& k = row.look.keyword();
    if (row.isPicture()) out.error = picture(row, text, out);
    else if (k == "sound" || k == "music") out.error = sound(row);
    else if (k == "font") out.error = font(row);
    else out.error = "\"" + k + "\" makes no picture, sound or font";
    return out;
}

namespace {

// A picture's pixels copied onto its page at (x, y), with its outermost rows and columns
// repeated kBorder pixels further out.
void placeOnPage(std::vector<uint8_t>& page, int pageW, int pageH, const std::vector<uint8_t>& picture, int w, int h,
                 int x, int y) {
    // The loops run b pixels past each side and the clamps fold those steps back to the nearest
    // edge pixel. With w = 4 and b = 2, px goes from -2 to 5 and sx reads 0 0 0 1 2 3 3 3.
    // Filtering at a picture's rim therefore meets its own colours and not a neighbour's.
    const int b = AtlasPacker::kBorder;
    for (int py = -b; py < h + b; ++py) {
        const int ty = y + py, sy = std::clamp(py, 0, h - 1);
        if (ty < 0 || ty >= pageH) continue;
        for (int px = -b; px < w + b; ++px) {
            const int tx = x + px, sx = std::clamp(px, 0, w - 1);
            if (tx < 0 || tx >= pageW) continue;
            const uint8_t* from = picture.data() + (static_cast<std::size_t>(sy) * w + sx) * 4;
            std::copy(from, from + 4, page.data() + (static_cast<std::size_t>(ty) * pageW + tx) * 4);
        }
    }
}

}  // namespace

bool PackWriter::writeAtlas(const std::vector<ManifestRow>& rows, std::vector<Outcome>& outcomes, int jobs,
                            std::vector<Region>& regions, std::vector<std::string>& pages, std::string& error) const {
    std::vector<std::size_t> packed;  // row indices, in manifest order
    std::vector<AtlasPacker::Size> sizes;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // Empty pixels mark rows that take no place on a page.
        if (outcomes[i].pixels.empty()) continue;
        packed.push_back(i);
        sizes.push_back({rows[i].width, rows[i].height});
    }
    AtlasPacker packer;
    packer.pack(sizes);
    // One region for each row; an empty page name stays as the sign that the row has its own file,
    // which run relies on for the index.
    regions.assign(rows.size(), Region{});
    pages.clear();
    for (std::size_t p = 0; p < packer.pages().size(); ++p)
        pages.push_back(std::string(kPageDir) + "page_" + std::to_string(p + 1) + ".png");
    std::vector<std::vector<std::size_t>> onPage(pages.size());
    // k counts packed pictures and packed[k] is the row: if rows 0, 2 and 5 are packed, k = 1
    // fills regions[2]. The placements follow the order of `sizes`.
    for (std::size_t k = 0; k < packed.size(); ++k) {
        const AtlasPacker::Placement& at = packer.placements()[k];
        regions[packed[k]] = Region{pages[static_cast<std::size_t>(at.page)], at.x, at.y};
        onPage[static_cast<std::size_t>(at.page)].push_back(k);
    }
    std::error_code ec;
    fs::create_directories(fs::path(options_.outDir) / kPageDir, ec);
    std::vector<std::string> errors(pages.size());
    std::atomic<std::size_t> next{0};
    auto work = [&] {
        for (std::size_t p; (p = next++) < pages.size();) {
            const AtlasPacker::Size size = packer.pages()[p];
            // Zeroes make the gaps between pictures fully transparent.
            std::vector<uint8_t> page(static_cast<std::size_t>(size.width) * size.height * 4, 0);
            for (std::size_t k : onPage[p]) {
                const ManifestRow& row = rows[packed[k]];
                const AtlasPacker::Placement& at = packer.placements()[k];
                placeOnPage(page, size.width, size.height, outcomes[packed[k]].pixels, row.width, row.height, at.x,
                            at.y);
            }
            PngFile::save(page, size.width, size.height, (fs::path(options_.outDir) / pages[p]).string(), errors[p]);
        }
    };
    std::vector<std::thread> workers;
    // Starts at 1 because the calling thread works too: 8 jobs and 3 pages give 2 extra threads.
    for (int t = 1; t < std::min<int>(jobs, static_cast<int>(pages.size())); ++t) workers.emplace_back(work);
    work();
    for (auto& w : workers) w.join();
    for (std::size_t p = 0; p < pages.size(); ++p)
        if (!errors[p].empty()) {
            error = pages[p] + ": " + errors[p];
            return false;
        }
    return true;
}

// Only files the previous index named go, and only when they are plain relative names, so a
// stray directory setting can never make the generator delete anything else.
void PackWriter::removeStale(const std::set<std::string>& keep) const {
    std::ifstream in(fs::path(options_.outDir) / kIndexName);
    if (!in) return;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        auto tab = line.find('\t');
        if (tab == std::string::npos) continue;
        // The second column. In "hero\tatlas/page_1.png\t0" the tabs are at 4 and 21, giving 16
        // characters from 5; without a second tab the count is huge and substr stops at the line's
        // end.
        std::string file = line.substr(tab + 1, line.find('\t', tab + 1) - tab - 1);
        bool plain = !file.empty() && file[0] != '/' && file.find("..") == std::string::npos;
        if (plain && !keep.count(file)) {
            std::error_code ec;
            // Pictures on one page repeat its name in the index; removing it again finds nothing
            // and does no harm.
            fs::remove(fs::path(options_.outDir) / file, ec);
        }
    }
}

int PackWriter::run() {
    auto started = std::chrono::steady_clock::now();  // only for the closing report
    Manifest manifest;
    std::vector<std::string> errors;
    if (!manifest.load(options_.manifest, errors)) {
        for (const auto& e : errors) std::cerr << options_.manifest << ": " << e << "\n";
        return 1;
    }
    const auto& rows = manifest.rows();
    // A row's file under the page directory could collide with a page written later, so it is
    // turned away before anything is made.
    for (const auto& row : rows)
        if (row.file.rfind(kPageDir, 0) == 0) {
            std::cerr << options_.manifest << ":" << row.line << ": " << row.name << ": " << kPageDir
                      << " holds the pack's atlas pages\n";
            return 1;
        }
    std::error_code ec;
    // Made up front, since the workers open files without creating their directories.
    for (const auto& row : rows) fs::create_directories((fs::path(options_.outDir) / row.file).parent_path(), ec);
    fs::create_directories(options_.outDir, ec);
    if (ec || !fs::is_directory(options_.outDir)) {
        std::cerr << "cannot create " << options_.outDir << ": " << ec.message() << "\n";
        return 1;
    }
    TextPainter text(options_.fontDir);
    std::string error;
    // The text painter is shared by all the workers, so the run stops here, before they start, if
    // it is not ready.
    if (!text.ready(error)) {
        std::cerr << error << "\n";
        return 1;
    }
    IMG_Init(IMG_INIT_PNG);
    // Sized in advance: each worker assigns only to the slot whose number it drew, so no lock is
    // needed and the vector never moves.
    std::vector<Outcome> outcomes(rows.size());
    std::atomic<std::size_t> next{0};
    auto work = [&] {
        for (std::size_t i; (i = next++) < rows.size();) outcomes[i] = make(rows[i], text);
    };
    int jobs = options_.jobs > 0 ? options_.jobs : static_cast<int>(std::thread::hardware_concurrency());
    // hardware_concurrency may return 0 when the count is unknown; the clamp then leaves one job.
    jobs = std::clamp(jobs, 1, 32);
    std::vector<std::thread> workers;
    for (int t = 1; t < jobs; ++t) workers.emplace_back(work);
    work();
    for (auto& w : workers) w.join();

    int failures = 0, pictures = 0, sounds = 0, fonts = 0;
    ContactSheet sheet;
    // Errors are printed here and not by the workers, so they come in manifest order whatever the
    // thread timing.
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const auto& row = rows[i];
        if (!outcomes[i].error.empty()) {
            std::cerr << options_.manifest << ":" << row.line << ": " << row.name << ": " << outcomes[i].error << "\n";
            ++failures;
            continue;
        }
        if (row.isPicture()) ++pictures;
        else if (row.look.keyword() == "font") ++fonts;
        else ++sounds;
        if (outcomes[i].thumb)
            sheet.add(row.name + "  " + std::to_string(row.width) + "x" + std::to_string(row.height),
                      std::move(*outcomes[i].thumb));
    }
    if (failures == 0 && !options_.contactSheet.empty() && !sheet.save(options_.contactSheet, text, error)) {
        std::cerr << options_.contactSheet << ": " << error << "\n";
        ++failures;
    }
    std::vector<Region> regions;
    std::vector<std::string> pages;
    if (failures == 0 && !writeAtlas(rows, outcomes, jobs, regions, pages, error)) {
        std::cerr << error << "\n";
        ++failures;
    }
    IMG_Quit();
    if (failures > 0) {
        std::cerr << failures << " of " << rows.size() << " files could not be made\n";
        return 1;
    }
    // The files this pack owns: its pages, and the files of rows without a region. A picture that
    // moved from a file of its own onto a page is absent from the set, so its old file is removed.
    std::set<std::string> written(pages.begin(), pages.end());
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (regions[i].page.empty()) written.insert(rows[i].file);
    removeStale(written);
    std::ostringstream index;
    index << "# name as the game asks for it\tfile in this directory\t"
             "and for a picture on an atlas page: x, y, width, height there (pixels from its top left)\n";
    // Two columns for a row with its own file, six for one on a page; width and height come from
    // the row, without the border.
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const ManifestRow& row = rows[i];
        if (regions[i].page.empty()) {
            index << row.name << "\t" << row.file << "\n";
            continue;
        }
        index << row.name << "\t" << regions[i].page << "\t" << regions[i].x << "\t" << regions[i].y << "\t"
              << row.width << "\t" << row.height << "\n";
    }
    if (!writeBytes(kIndexName, index.str())) {
        std::cerr << "cannot write " << kIndexName << "\n";
        return 1;
    }
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    char report[200];
    std::snprintf(report, sizeof report,
                  "assetgen: %d pictures (%zu on %zu atlas pages), %d sounds, %d fonts in %.2f s on %d thread%s\n",
                  pictures, static_cast<std::size_t>(std::count_if(regions.begin(), regions.end(),
                                                                   [](const Region& r) { return !r.page.empty(); })),
                  pages.size(), sounds, fonts, seconds, jobs, jobs == 1 ? "" : "s");
    std::cout << report;
    return 0;
}

}  // namespace assetgen
