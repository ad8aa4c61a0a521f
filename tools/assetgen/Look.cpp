/*
 * Splits one string into a keyword and a map of key=value parameters, then answers typed lookups
 * on that map. The parser fills both in a single left-to-right scan and keeps every value as text.
 * Numbers are converted only when integer() or number() is called, so a malformed number passes
 * parsing unnoticed.
 */
#include "tools/assetgen/Look.h"

#include <cctype>
#include <cstdlib>

namespace assetgen {

namespace {

void skipBlanks(const std::string& s, std::size_t& i) {
    while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
}

}  // namespace

bool Look::parse(const std::string& text, Look& look, std::string& error) {
    // Drops what an earlier parse left; after a failure the object may still hold the parts read
    // so far.
    look = Look();
    std::size_t i = 0;
    skipBlanks(text, i);
    while (i < text.size() && !std::isspace(static_cast<unsigned char>(text[i]))) look.keyword_ += text[i++];
    if (look.keyword_.empty()) {
        error = "no keyword";
        return false;
    }
    for (;;) {
        skipBlanks(text, i);
        if (i >= text.size()) return true;
        std::string key;
        while (i < text.size() && text[i] != '=' && !std::isspace(static_cast<unsigned char>(text[i])))
            key += text[i++];
        // The "=" must touch its key: "size =4" stops at the blank and is refused, as is a bare
        // word.
        if (i >= text.size() || text[i] != '=' || key.empty()) {
            error = "parameter \"" + key + "\" has no value";
            return false;
        }
        ++i;
        std::string value;
        if (i < text.size() && text[i] == '"') {
            std::size_t close = text.find('"', i + 1);
            if (close == std::string::npos) {
                error = "unclosed quote after " + key + "=";
                return false;
            }
            value = text.substr(i + 1, close - i - 1);
            i = close + 1;
        } else {
            while (i < text.size() && !std::isspace(static_cast<unsigned char>(text[i]))) value += text[i++];
        }
        // A repeated key overwrites, so "n=1 n=2" leaves 2; "n=" stores an empty value, which
        // still counts as present.
        look.params_[key] = value;
    }
}

std::string Look::text(const std::string& key, const std::string& fallback) const {
    auto it = params_.find(key);
    return it == params_.end() ? fallback : it->second;
}

// The fallback covers only a missing key: "n=abc" gives 0.
int Look::integer(const std::string& key, int fallback) const {
    auto it = params_.find(key);
    return it == params_.end() ? fallback : std::atoi(it->second.c_str());
}

float Look::number(const std::string& key, float fallback) const {
    auto it = params_.find(key);
    return it == params_.end() ? fallback : std::strtof(it->second.c_str(), nullptr);
}

std::vector<std::string> Look::lines(const std::string& key) const {
    std::vector<std::string> out;
    std::string all = text(key);
    // Absent or empty text gives no lines, yet "A||B" gives three, the middle one empty.
    if (all.empty()) return out;
    std::size_t start = 0;
    for (;;) {
        std::size_t bar = all.find('|', start);
        out.push_back(all.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
        if (bar == std::string::npos) return out;
        start = bar + 1;
    }
}

}  // namespace assetgen
