#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace eng {

class Texture;

// Turns PNG and JPEG files into textures. Needs no window: decoding works on plain memory, so
// headless runs and tests load the same pictures as play does.
class ImageDecoder {
public:
    // A texture keyed by the path, autoreleased, or null (and a log line) when the file is
    // missing or is not a picture.
    static Texture* decodeFile(const std::string& path);
    // A texture made from the bytes of an image file (a downloaded picture), or null and a log
    // line when the bytes are no picture.
    static Texture* decodeMemory(const void* bytes, std::size_t size, const std::string& key);
    static Texture* decodeMemory(const std::vector<uint8_t>& bytes, const std::string& key) {
        return decodeMemory(bytes.data(), bytes.size(), key);
    }
};

}  // namespace eng
