#pragma once

#include <optional>
#include <string>

// Bytes as text that holds no blank and no line break (the standard alphabet, padded), so that
// a recording keeps one entry a line whatever a server sent. The empty text is written "-".
class Base64 {
public:
    static std::string encode(const std::string& bytes);
    // Nothing for text that is not what encode writes.
    static std::optional<std::string> decode(const std::string& text);

private:
    Base64() = delete;
};
