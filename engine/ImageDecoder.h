#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace eng {

class Texture;

// Turns PNG and JPEG files into textures. Needs no window: decoding works on plain memory, so
// headless runs and tests load the same pictures as play does.
class ImageDecoder {
public:
    struct Pixels {  // a decoded picture, rows of RGBA bytes from the top
        int width = 0;
        int height = 0;
        std::vector<uint8_t> rgba;
    };

    // A texture keyed by the path, autoreleased, or null (and a log line) when the file is
    // missing or is not a picture.
    static Texture* decodeFile(const std::string& path);
    // A texture made from the bytes of an image file (a downloaded picture), or null and a log
    // line when the bytes are no picture.
    static Texture* decodeMemory(const void* bytes, std::size_t size, const std::string& key);
    static Texture* decodeMemory(const std::vector<uint8_t>& bytes, const std::string& key) {
        return decodeMemory(bytes.data(), bytes.size(), key);
    }

    // The pixels of an image file's bytes in any format the decoder knows, without a texture:
    // safe on any thread, so that several pictures can be unpacked at once. Nothing (and a log
    // line) when the bytes are no picture.
    static std::optional<Pixels> decodePixels(const void* bytes, std::size_t size, const std::string& key);

    // pictures from outside (downloads)
    // The size a PNG or JPEG file's header declares, read without decoding; false for other
    // formats and for damaged or zero-sized headers.
    static bool readImageSize(const void* bytes, std::size_t size, int& width, int& height);
    // As decodeMemory, but only for a PNG or JPEG whose header declares at most maxSide pixels on
    // either side, unpacked as that format and no other: a hostile file cannot make the game
    // unpack a picture of any size it likes.
    static Texture* decodeMemoryBounded(const void* bytes, std::size_t size, const std::string& key, int maxSide);
    // The same decoding without the texture: safe on any thread, so that a large download is
    // unpacked away from the frames and only its texture is made on the main thread.
    static std::optional<Pixels> decodePixelsBounded(const void* bytes, std::size_t size, const std::string& key,
                                                     int maxSide);
};

}  // namespace eng
