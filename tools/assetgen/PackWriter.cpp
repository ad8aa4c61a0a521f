#include "tools/assetgen/PackWriter.h"

#include "tools/assetgen/ContactSheet.h"
#include "tools/assetgen/PicturePainter.h"
#include "tools/assetgen/PngFile.h"
#include "tools/assetgen/SoundSynth.h"
#include "tools/assetgen/TextPainter.h"
#include "tools/assetgen/WavWriter.h"

#include <SDL.h>
#include <SDL_image.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

namespace assetgen {

namespace fs = std::filesystem;

PackWriter::PackWriter(PackOptions options) : options_(std::move(options)) {}

void PackWriter::fail(const ManifestRow& row, const std::string& message) {
    std::cerr << options_.manifest << ":" << row.line << ": " << row.name << ": " << message << "\n";
    ++failures_;
}

bool PackWriter::prepareDirectory(const std::string& relative) {
    std::error_code ec;
    fs::create_directories((fs::path(options_.outDir) / relative).parent_path(), ec);
    return !ec;
}

bool PackWriter::writeBytes(const std::string& relative, const std::string& bytes) {
    if (!prepareDirectory(relative)) return false;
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

bool PackWriter::picture(const ManifestRow& row, TextPainter& text, ContactSheet& sheet) {
    Canvas canvas(row.width, row.height);
    std::string error;
    if (!PicturePainter::paint(row, text, canvas, error)) {
        fail(row, error);
        return false;
    }
    if (!prepareDirectory(row.file) ||
        !PngFile::save(canvas, (fs::path(options_.outDir) / row.file).string(), error)) {
        fail(row, error.empty() ? "cannot create its directory" : error);
        return false;
    }
    if (!options_.contactSheet.empty()) sheet.add(row.name, canvas, options_.contactFilter);
    return true;
}

bool PackWriter::sound(const ManifestRow& row) {
    std::vector<float> samples;
    std::string error;
    if (!SoundSynth::render(row.name, row.look, samples, error)) {
        fail(row, error);
        return false;
    }
    auto bytes = WavWriter::encode(samples);
    if (!writeBytes(row.file, std::string(bytes.begin(), bytes.end()))) {
        fail(row, "cannot be written");
        return false;
    }
    return true;
}

bool PackWriter::font(const ManifestRow& row) {
    fs::path source = row.look.text("copy");
    if (!fs::is_regular_file(source)) source = fs::path(options_.fontDir) / source.filename();
    std::ifstream in(source, std::ios::binary);
    if (!in) {
        fail(row, "cannot read the font " + source.string());
        return false;
    }
    std::stringstream bytes;
    bytes << in.rdbuf();
    if (!writeBytes(row.file, bytes.str())) {
        fail(row, "cannot be written");
        return false;
    }
    return true;
}

// Only files the previous index named go, and only when they are plain relative names, so a
// stray directory setting can never make the generator delete anything else.
void PackWriter::removeStale(const Manifest& manifest) {
    std::ifstream in(fs::path(options_.outDir) / kIndexName);
    if (!in) return;
    std::set<std::string> keep;
    for (const auto& row : manifest.rows()) keep.insert(row.file);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        auto tab = line.find('\t');
        if (tab == std::string::npos) continue;
        std::string file = line.substr(tab + 1);
        bool plain = !file.empty() && file[0] != '/' && file.find("..") == std::string::npos;
        if (plain && !keep.count(file)) {
            std::error_code ec;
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
    std::error_code ec;
    fs::create_directories(options_.outDir, ec);
    if (ec) {
        std::cerr << "cannot create " << options_.outDir << ": " << ec.message() << "\n";
        return 1;
    }
    TextPainter text(options_.fontDir);
    std::string error;
    if (!text.ready(error)) {
        std::cerr << error << "\n";
        return 1;
    }
    IMG_Init(IMG_INIT_PNG);
    ContactSheet sheet;
    int pictures = 0, sounds = 0, fonts = 0;
    for (const auto& row : manifest.rows()) {
        const std::string& k = row.look.keyword();
        if (row.isPicture()) pictures += picture(row, text, sheet);
        else if (k == "sound" || k == "music") sounds += sound(row);
        else if (k == "font") fonts += font(row);
        else fail(row, "\"" + k + "\" makes no picture, sound or font");
    }
    if (failures_ == 0 && !options_.contactSheet.empty() && !sheet.save(options_.contactSheet, text, error)) {
        std::cerr << options_.contactSheet << ": " << error << "\n";
        ++failures_;
    }
    IMG_Quit();
    if (failures_ > 0) {
        std::cerr << failures_ << " of " << manifest.rows().size() << " files could not be made\n";
        return 1;
    }
    removeStale(manifest);
    std::ostringstream index;
    index << "# name as the game asks for it\tfile in this directory\n";
    for (const auto& row : manifest.rows()) index << row.name << "\t" << row.file << "\n";
    if (!writeBytes(kIndexName, index.str())) {
        std::cerr << "cannot write " << kIndexName << "\n";
        return 1;
    }
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    char report[160];
    std::snprintf(report, sizeof report, "assetgen: %d pictures, %d sounds, %d fonts in %.2f s\n", pictures, sounds,
                  fonts, seconds);
    std::cout << report;
    return 0;
}

}  // namespace assetgen
