#pragma once

#include <map>
#include <string>
#include <vector>

namespace assetgen {

// How a file of the pack is made, as the manifest's last column says it: a keyword and
// key=value parameters, values with blanks in double quotes, e.g. `button word="PLAY" tone=accent`.
class Look {
public:
    // Parses the column; false, with `error` set, when it is empty or badly quoted.
    static bool parse(const std::string& text, Look& look, std::string& error);

    // reading
    const std::string& keyword() const { return keyword_; }
    bool has(const std::string& key) const { return params_.count(key) != 0; }
    std::string text(const std::string& key, const std::string& fallback = "") const;
    int integer(const std::string& key, int fallback = 0) const;
    float number(const std::string& key, float fallback = 0.f) const;
    // A text split at "|" (line breaks on buttons and pages).
    std::vector<std::string> lines(const std::string& key) const;
    const std::map<std::string, std::string>& params() const { return params_; }

private:
    std::string keyword_;                        // what kind of thing: bullet, button, sound, ...
    std::map<std::string, std::string> params_;  // its parameters
};

}  // namespace assetgen
