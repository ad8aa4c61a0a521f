/*
 * Holds integer values in a map in memory and mirrors them to one checksummed text file. The first
 * lookup, deletion or accepted change loads the file through reload(); after that only the map is
 * touched, and dirty_ tells flush() whether there is anything to write. serialize() and parse()
 * must stay in step: what the first writes, the second has to accept, down to the closing newline.
 * Loading is all or nothing, so one bad line gives an empty store, not a partial one.
 */
#include "engine/KeyValueStore.h"

#include "engine/AppName.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"

#include <array>
#include <charconv>
#include <cstdint>
#include <cstdio>

namespace eng {

// std::to_string and std::from_chars below work on a plain int, so its width sets the range a file
// may hold: -2147483648 to 2147483647.
static_assert(sizeof(int) == 4, "stored values are 32-bit integers");

namespace {

// The first line: the game's name and the file's version, "zelbrin-preferences 1".
std::string fileHeader() { return AppName::get() + "-preferences 1"; }
constexpr const char* kChecksumPrefix = "crc32 ";

// Table-driven CRC-32, low bit first. It starts from all ones and inverts the result, so
// "123456789" gives cbf43926 and an empty range gives 0.
uint32_t crc32(const char* data, std::size_t size) {
    // Built once, on the first call: each entry is what eight single-bit steps make of that byte
    // value.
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
    for (std::size_t i = 0; i < size; ++i) crc = table[(crc ^ static_cast<uint8_t>(data[i])) & 0xFFu] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

// Zero-padded, so 255 becomes "000000ff" and the checksum line has a fixed length that parse() can
// test. The ninth char holds the terminator.
std::string hex8(uint32_t value) {
    char text[9];
    std::snprintf(text, sizeof text, "%08x", value);
    return text;
}

}  // namespace

KeyValueStore& KeyValueStore::instance() {
    static KeyValueStore store;
    return store;
}

bool KeyValueStore::isValidKey(const std::string& key) {
    if (key.empty() || key.size() > kMaxKeyLength) return false;
    for (char c : key) {
        // Where char is signed, bytes from 0x80 up are negative and would fall under the 0x20
        // test; as unsigned they pass, so UTF-8 keys are accepted. The length limit counts bytes,
        // not characters.
        auto u = static_cast<unsigned char>(c);
        if (c == '=' || u < 0x20 || u == 0x7f) return false;  // '=' splits the line, controls break it
    }
    return true;
}

// --- values

int KeyValueStore::getIntegerForKey(const std::string& key, int defaultValue) {
    ensureLoaded();
    auto found = values_.find(key);
    return found == values_.end() ? defaultValue : found->second;
}

void KeyValueStore::setIntegerForKey(const std::string& key, int value) {
    // parse() applies the same test, so a bad key let in here would make the whole file unreadable
    // at the next load.
    if (!isValidKey(key)) {
        ENG_LOG("KeyValueStore: refused to store %d under the key \"%s\" (empty, too long, or holding '=' or a "
                "control character)",
                value, key.c_str());
        return;
    }
    ensureLoaded();
    // One lookup both inserts a new key and finds an existing one. A new key counts as a change
    // whatever its value; storing the value a key already has leaves dirty_ alone and so costs no
    // write.
    auto [where, inserted] = values_.try_emplace(key, value);
    if (!inserted && where->second == value) return;
    where->second = value;
    dirty_ = true;
}

bool KeyValueStore::hasKey(const std::string& key) {
    ensureLoaded();
    return values_.count(key) != 0;
}

void KeyValueStore::deleteValueForKey(const std::string& key) {
    ensureLoaded();
    if (values_.erase(key) != 0) dirty_ = true;
}

// --- persistence

bool KeyValueStore::flush() {
    // A store that was never loaded must not be written, since its empty map would replace the
    // saved values. After a damaged file, dirty_ is false too, so the file survives until a value
    // really changes.
    if (!loaded_ || !dirty_) return true;  // the file already holds what memory holds
    if (!FileUtils::instance().writeStringToFile(serialize(), path_)) {
        ENG_LOG("KeyValueStore: saving the preferences to \"%s\" failed; the values stay in memory and the next "
                "flush tries again",
                path_.c_str());
        return false;
    }
    dirty_ = false;
    return true;
}

void KeyValueStore::reload() {
    FileUtils& files = FileUtils::instance();
    path_ = files.getWritablePath() + kFileName;
    // The store counts as loaded and empty before the file is looked at. Each early return below
    // therefore leaves it usable, and later calls do not try the file again.
    values_.clear();
    loaded_ = true;
    dirty_ = false;
    // A process killed during a flush leaves its replacement behind; each start sweeps them.
    files.removeStaleTemporaries(files.getWritablePath(), kFileName);

    if (files.isDirectoryExist(path_)) {
        ENG_LOG("KeyValueStore: \"%s\" is a directory; starting with no stored values", path_.c_str());
        return;
    }
    if (!files.isFileExist(path_)) return;  // a first start: nothing stored yet
    auto text = files.getStringFromFile(path_);
    if (!text) return;  // the reason is already logged

    // parse() fills its map as it goes and may fail halfway, so it works on a local one that
    // replaces values_ only on success.
    std::map<std::string, int> parsed;
    std::string problem;
    if (!parse(*text, parsed, problem)) {
        // The file stays as it is, so it can still be looked at, until a flush replaces it.
        ENG_LOG("KeyValueStore: \"%s\" is damaged (%s); starting with no stored values", path_.c_str(),
                problem.c_str());
        return;
    }
    values_ = std::move(parsed);
}

void KeyValueStore::resetForTests() {
    values_.clear();
    path_.clear();
    loaded_ = false;
    dirty_ = false;
}

void KeyValueStore::ensureLoaded() {
    if (!loaded_) reload();
}

std::string KeyValueStore::serialize() const {
    std::string text = fileHeader() + "\n";
    for (const auto& [key, value] : values_) text += key + "=" + std::to_string(value) + "\n";
    // The right-hand side is computed before anything is appended, so the checksum covers the
    // header and the values with their newlines, but not itself.
    text += kChecksumPrefix + hex8(crc32(text.data(), text.size())) + "\n";
    return text;
}

bool KeyValueStore::parse(const std::string& text, std::map<std::string, int>& into, std::string& problem) const {
    if (text.empty()) {
        problem = "empty";
        return false;
    }
    if (text.back() != '\n') {
        problem = "cut short";
        return false;
    }
    // The checksum line is the last one; everything before it is what it covers.
    std::size_t lastStart = text.rfind('\n', text.size() - 2);
    // The search skips the closing newline and finds the one before it. In "a\nb\n" that is index
    // 1, so lastStart is 2 and the last line is "b". With a single line lastStart is 0 and the
    // checksum covers nothing.
    lastStart = lastStart == std::string::npos ? 0 : lastStart + 1;
    std::string last = text.substr(lastStart, text.size() - 1 - lastStart);
    std::string prefix = kChecksumPrefix;
    if (last.size() != prefix.size() + 8 || last.compare(0, prefix.size(), prefix) != 0) {
        problem = "no checksum at the end";
        return false;
    }
    // Compared as text, so upper-case digits count as a mismatch.
    if (last.substr(prefix.size()) != hex8(crc32(text.data(), lastStart))) {
        problem = "checksum does not match";
        return false;
    }

    std::size_t at = 0;
    bool header = true;
    // Text before lastStart ends in a newline, so find() always succeeds inside this loop.
    while (at < lastStart) {
        std::size_t end = text.find('\n', at);
        std::string line = text.substr(at, end - at);
        at = end + 1;
        if (header) {
            if (line != fileHeader()) {
                problem = "unknown header \"" + line.substr(0, 40) + "\"";
                return false;
            }
            header = false;
            continue;
        }
        std::size_t equals = line.find('=');
        // A line without '=' gets an empty key, which isValidKey() refuses; past that check,
        // equals is a real position.
        std::string key = equals == std::string::npos ? "" : line.substr(0, equals);
        if (!isValidKey(key)) {
            problem = "bad line \"" + line.substr(0, 40) + "\"";
            return false;
        }
        const char* first = line.data() + equals + 1;
        const char* past = line.data() + line.size();
        int value = 0;
        auto [stop, error] = std::from_chars(first, past, value);
        // from_chars takes a minus sign but no plus sign or leading space, and reports 2147483648
        // as out of range. It stops at the first character it can't use, so "12x" is caught by
        // stop != past.
        if (first == past || error != std::errc() || stop != past) {
            problem = "bad value for \"" + key + "\"";
            return false;
        }
        if (!into.emplace(key, value).second) {
            problem = "key \"" + key + "\" twice";
            return false;
        }
    }
    // Reached by a file that is only "crc32 00000000": its checksum matches the empty range before
    // it, but the loop never ran.
    if (header) {
        problem = "no header";
        return false;
    }
    return true;
}

}  // namespace eng
