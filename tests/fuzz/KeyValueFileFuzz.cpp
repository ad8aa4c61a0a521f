// Any bytes as the preferences file the game finds at start: loaded, read, changed, saved and
// loaded again. A damaged file must read as no stored values, never crash, and once the game has
// saved, the file must hold exactly what the game holds, the values it kept from the old file
// included.
//
// Input: the whole of "preferences.txt". Each input is tried as it is and once more sealed, its
// last line replaced by the checksum of the lines above it, so that the fuzzer reaches the
// reading of the lines themselves and not only the checksum that guards them.

#include "FuzzWorld.h"

#include "engine/FileUtils.h"
#include "engine/KeyValueStore.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>

namespace {

constexpr std::size_t kMaxKeysLookedAt = 64;

void fail(const char* what) {
    std::fprintf(stderr, "KeyValueFileFuzz: %s\n", what);
    std::abort();
}

// Every name the file's lines put before an "=", as far as it could be a key.
std::map<std::string, std::optional<int>> keysNamedIn(const std::string& text) {
    std::map<std::string, std::optional<int>> keys;
    std::size_t at = 0;
    while (at < text.size() && keys.size() < kMaxKeysLookedAt) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        std::size_t equals = text.find('=', at);
        if (equals < end) keys.emplace(text.substr(at, equals - at), std::nullopt);
        at = end + 1;
    }
    return keys;
}

// The file's own checksum (CRC-32, as the store writes it).
uint32_t crc32(const std::string& text) {
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t {};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int bit = 0; bit < 8; ++bit) c = (c & 1u) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    uint32_t crc = 0xFFFFFFFFu;
    for (char c : text) crc = table[(crc ^ static_cast<uint8_t>(c)) & 0xFFu] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

// The text with its last line made the right checksum of the lines above.
std::string sealed(const std::string& text) {
    std::size_t end = text.empty() ? 0 : text.size() - 1;
    std::size_t last = end == 0 ? std::string::npos : text.rfind('\n', end - 1);
    std::string body = last == std::string::npos ? std::string() : text.substr(0, last + 1);
    char line[32];
    std::snprintf(line, sizeof line, "crc32 %08x\n", crc32(body));
    return body + line;
}

void tryFile(const std::string& text) {
    fuzz::FuzzWorld::reset();
    eng::FileUtils& files = eng::FileUtils::instance();
    const std::string path = fuzz::FuzzWorld::dataDir() + eng::KeyValueStore::kFileName;
    if (!files.writeStringToFile(text, path)) fail("the file could not be put in place");

    eng::KeyValueStore& store = eng::KeyValueStore::instance();
    store.reload();
    auto keys = keysNamedIn(text);
    for (auto& [key, value] : keys)
        if (store.hasKey(key)) value = store.getIntegerForKey(key);
    if (files.getStringFromFile(path).value_or("") != text) fail("reading the file changed it");

    // What a battle's end does: a count goes up, a mark is set.
    const int games = store.getIntegerForKey("game_count", 0);
    const int next = games == 2147483647 ? 0 : games + 1;
    store.setIntegerForKey("game_count", next);
    store.setIntegerForKey("first_start", 1);
    keys["game_count"] = next;
    keys["first_start"] = 1;
    if (!store.flush()) fail("saving to a writable directory failed");

    store.reload();
    for (const auto& [key, value] : keys) {
        if (store.hasKey(key) != value.has_value()) fail("a key came back that was not there, or went missing");
        if (value && store.getIntegerForKey(key, ~*value) != *value) fail("a value came back changed");
    }
    fuzz::FuzzWorld::tearDown();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::FuzzWorld::setUp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    tryFile(text);
    tryFile(sealed(text));
    return 0;
}
