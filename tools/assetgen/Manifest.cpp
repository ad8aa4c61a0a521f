/*
 * Reads a tab-separated table into checked rows and collects a message for each line it refuses.
 * Loading takes the whole file into memory and hands it to the parser, which tests column count,
 * names, sizes, look and uniqueness in that order. A line stops at its first failed test, so it
 * yields at most one message, and the scan goes on with the next line. Accepted rows are kept even
 * when others fail, so the caller must look at the returned result.
 */
#include "tools/assetgen/Manifest.h"

#include <fstream>
#include <set>
#include <sstream>

namespace assetgen {

namespace {

// Keeps empty fields: n tabs always give n + 1 columns, so a trailing tab counts as one more.
std::vector<std::string> splitTabs(const std::string& line) {
    std::vector<std::string> out;
    std::size_t start = 0;
    for (;;) {
        std::size_t tab = line.find('\t', start);
        out.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
        if (tab == std::string::npos) return out;
        start = tab + 1;
    }
}

bool parseSize(const std::string& text, int& value) {
    if (text == "-") {
        value = 0;
        return true;
    }
    // Five digits at most keep std::stoi within int. A written 0 is refused below, so a width or
    // height of 0 can only come from "-".
    if (text.empty() || text.size() > 5) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    value = std::stoi(text);
    return value > 0;
}

bool endsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// Names stay inside the pack: no absolute paths, no "..", nothing but plain file characters.
bool isSafeName(const std::string& name) {
    // Two dots in a row are refused anywhere, even inside a name such as "a..b".
    if (name.empty() || name.front() == '/' || name.find("..") != std::string::npos) return false;
    for (char c : name) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
                  c == '.' || c == '/';
        if (!ok) return false;
    }
    return true;
}

}  // namespace

std::string Manifest::fileForName(const std::string& name) {
    if (endsWith(name, ".mp3")) return name.substr(0, name.size() - 4) + ".wav";
    return name;
}

bool Manifest::load(const std::string& path, std::vector<std::string>& errors) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        // Rows from an earlier load stay in place here, because only parse() clears them.
        errors.push_back(path + ": cannot be read");
        return false;
    }
    std::stringstream text;
    text << in.rdbuf();
    return parse(text.str(), errors);
}

bool Manifest::parse(const std::string& text, std::vector<std::string>& errors) {
    rows_.clear();
    // The caller's list may already hold messages; only those added from here on make the result
    // false.
    std::size_t before = errors.size();
    std::set<std::string> names, files;
    std::istringstream in(text);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        // The file is opened in binary mode, so Windows line ends leave a carriage return that
        // would otherwise end up in the last column.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        auto where = "line " + std::to_string(number) + ": ";
        auto cols = splitTabs(line);
        if (cols.size() != 5) {
            errors.push_back(where + "expected 5 tab-separated columns, found " + std::to_string(cols.size()));
            continue;
        }
        ManifestRow row;
        row.line = number;
        row.name = cols[0];
        row.file = cols[1];
        if (!isSafeName(row.name) || !isSafeName(row.file)) {
            errors.push_back(where + "\"" + row.name + "\" is not a plain relative file name");
            continue;
        }
        // Lets "tune.mp3" be written as "tune.ogg" as well as the default "tune.wav".
        bool ogg = endsWith(row.name, ".mp3") && row.file == row.name.substr(0, row.name.size() - 4) + ".ogg";
        if (row.file != fileForName(row.name) && !ogg) {
            errors.push_back(where + "\"" + row.name + "\" must be written as \"" + fileForName(row.name) + "\"");
            continue;
        }
        // Both sizes must be given or both be "-"; "64" beside "-" is refused.
        if (!parseSize(cols[2], row.width) || !parseSize(cols[3], row.height) ||
            (row.width == 0) != (row.height == 0)) {
            errors.push_back(where + "bad size " + cols[2] + " x " + cols[3]);
            continue;
        }
        bool picture = endsWith(row.name, ".png");
        // isPicture() looks at the width, so this must come after the sizes are parsed.
        if (picture != row.isPicture()) {
            errors.push_back(where + (picture ? "a picture needs a size" : "only pictures have a size"));
            continue;
        }
        std::string lookError;
        if (!Look::parse(cols[4], row.look, lookError)) {
            errors.push_back(where + lookError);
            continue;
        }
        // Files are checked apart from names because two names can share one: "a.mp3" and "a.wav"
        // may both be written as "a.wav".
        if (!names.insert(row.name).second || !files.insert(row.file).second) {
            errors.push_back(where + "\"" + row.name + "\" appears twice");
            continue;
        }
        rows_.push_back(std::move(row));
    }
    return errors.size() == before;
}

}  // namespace assetgen
