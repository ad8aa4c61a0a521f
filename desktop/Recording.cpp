/*
 * Reads and writes recorded runs as line-based text: a header with the version, the launch
 * settings, then entries stamped with their frame. Recording::parse() hands the text to a Reader,
 * which splits each line into words, sends it to setting() or framed() by its first word, and
 * stops at the first refusal. The line() functions are the counterpart and write one entry each,
 * in the shape the Reader expects. toText() merges the separate lists into one text ordered by
 * frame. A change to an entry's format has to be made on both sides.
 */
#include "desktop/Recording.h"

#include "desktop/Base64.h"

#include <algorithm>
#include <charconv>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <set>
#include <sstream>

namespace {

using Kind = Recording::Event::Kind;
using InputKind = eng::EventDispatcher::Input::Kind;

// One table serves both directions, so the names written and the names accepted cannot drift
// apart.
struct TouchName {
    Kind kind;
    const char* name;
};
constexpr TouchName kTouchNames[] = {
    {Kind::Began, "began"}, {Kind::Moved, "moved"}, {Kind::Ended, "ended"}, {Kind::Cancelled, "cancelled"}};

const char* touchName(Kind kind) {
    for (const TouchName& t : kTouchNames)
        if (t.kind == kind) return t.name;
    // Reached only for a kind that is no touch; Recording::line() sorts out key and window events
    // before it asks for a name.
    return "?";
}

// Nine significant digits give every float back bit for bit.
std::string floatText(float value) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.9g", static_cast<double>(value));
    return buffer;
}

// Splits at any run of white space, so a blank line gives no words. A field that may itself hold
// spaces or line breaks therefore has to be encoded before it is written.
std::vector<std::string> wordsOf(const std::string& line) {
    std::vector<std::string> words;
    std::istringstream in(line);
    std::string word;
    while (in >> word) words.push_back(word);
    return words;
}

// Accepts a number only if it fills the whole word: "12x", "+5" and values too large for T are
// refused, and so is "-1" for an unsigned T. Base 16 takes bare digits without "0x". On refusal
// `out` may already have been changed, so callers must give up the entry.
template <class T>
bool integer(const std::string& text, T& out, int base = 10) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out, base);
    return !text.empty() && ec == std::errc() && ptr == end;
}

// from_chars also reads "inf" and "nan" as floats, hence the separate test for a finite value.
bool finiteFloat(const std::string& text, float& out) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return !text.empty() && ec == std::errc() && ptr == end && std::isfinite(out);
}

using HostKind = eng::OutsideWorld::HostAnswer::Kind;

// An address as it stands, unless it holds what would break the line.
std::string urlText(const std::string& url) {
    // A leading '=' marks an encoded address, so an address that begins with one must be encoded
    // too, or urlOf() would try to decode it. An empty address is encoded because it would leave
    // no word on the line.
    bool plain = !url.empty() && url[0] != '=';
    for (unsigned char c : url)
        if (c <= 0x20 || c >= 0x7F) plain = false;
    return plain ? url : "=" + Base64::encode(url);
}

// The reverse of urlText(): a word without the '=' mark is the address itself, and the rest goes
// through the decoder, whose failure is passed on as nothing.
std::optional<std::string> urlOf(const std::string& word) {
    if (word.empty() || word[0] != '=') return word;
    return Base64::decode(word.substr(1));
}

bool flag(const std::string& text, bool& out) {
    if (text != "0" && text != "1") return false;
    out = text == "1";
    return true;
}

// Reads the lines one by one; every refusal names its line.
class Reader {
public:
    // The error text belongs to the caller and is written only on a refusal. A Reader serves one
    // text, since its line count, seen settings and latest frame are not reset.
    explicit Reader(std::string& error) : error_(error) {}

    std::optional<Recording> read(const std::string& text) {
        std::istringstream in(text);
        std::string raw;
        bool headerSeen = false;
        while (std::getline(in, raw)) {
            // Blank lines and comments count too, so the number in a message matches what an
            // editor shows.
            ++lineNumber_;
            // getline leaves the carriage return of a Windows line ending in place.
            if (!raw.empty() && raw.back() == '\r') raw.pop_back();
            std::vector<std::string> w = wordsOf(raw);
            // The header must be the very first line; not even a comment or a blank line may come
            // before it.
            if (!headerSeen) {
                if (!header(w)) return std::nullopt;
                headerSeen = true;
                continue;
            }
            if (w.empty() || w[0][0] == '#') continue;
            // Blank lines and comments are skipped above, so they may still follow the end line.
            if (ended_) return refuse("nothing may follow the end line");
            if (!entry(w)) return std::nullopt;
        }
        if (!headerSeen) return refuse("an empty file is no recording");
        // Only the seed and the start are required. Other settings keep the defaults of Launch,
        // and without an end line endFrame() works out the length from the entries.
        if (!seen_.count("seed")) return refuse("the recording has no seed line");
        if (!seen_.count("start")) return refuse("the recording has no start line");
        return recording_;
    }

private:
    // Returns nullopt so that read() can record the error and leave in one statement; fail() does
    // the same for the functions that return bool.
    std::nullopt_t refuse(const std::string& what) {
        error_ = "line " + std::to_string(lineNumber_) + ": " + what;
        return std::nullopt;
    }
    bool fail(const std::string& what) {
        refuse(what);
        return false;
    }

    // The version is checked and stored before any entry is read, because entry() uses it to
    // decide which keys are allowed.
    bool header(const std::vector<std::string>& w) {
        if (w.size() != 2 || w[0] != "zelbrin-replay")
            return fail("not a recording: it should begin with 'zelbrin-replay " + std::to_string(Recording::kVersion) +
                        "'");
        int version = 0;
        if (!integer(w[1], version)) return fail("the version '" + w[1] + "' is not a number");
        if (version < Recording::kOldestVersion || version > Recording::kVersion)
            return fail("version " + w[1] + " is not one this program reads (it reads " +
                        std::to_string(Recording::kOldestVersion) + " to " + std::to_string(Recording::kVersion) +
                        ")");
        recording_.version = version;
        return true;
    }

    // Sorts a line by its first word into launch settings and frame entries. Keys that came with
    // version 2 are refused in an older recording, with a message that says so instead of calling
    // them unknown.
    bool entry(const std::vector<std::string>& w) {
        const std::string& key = w[0];
        if (key == "seed" || key == "start" || key == "equipped" || key == "invincible" || key == "save")
            return setting(w);
        if (key == "promotion") {
            if (recording_.version < 2) return fail("'promotion' belongs to version 2 recordings");
            return setting(w);
        }
        if (key == "touch" || key == "key" || key == "window" || key == "hash" || key == "clock" || key == "end")
            return framed(w);
        if (key == "request" || key == "answer" || key == "host" || key == "report") {
            if (recording_.version < 2) return fail("'" + key + "' belongs to version 2 recordings");
            return framed(w);
        }
        return fail("unknown entry '" + key + "'");
    }

    // The launch: each setting once, before anything that happened in a frame.
    bool setting(const std::vector<std::string>& w) {
        const std::string& key = w[0];
        // insert() reports whether the key was new, which makes the test and the note one step.
        if (!seen_.insert(key).second) return fail("a second '" + key + "' line");
        // Frames count from 1, so 0 means that no frame entry has been read yet.
        if (lastFrame_ > 0) return fail("'" + key + "' belongs before the first frame's entries");
        Recording::Launch& launch = recording_.launch;
        if (key == "seed") {
            if (w.size() != 2 || !integer(w[1], recording_.seed)) return fail("'seed' wants one whole number");
        } else if (key == "start") {
            if (w.size() == 2 && w[1] == "boot") {
                launch.stage.reset();
            } else {
                int stage = 0;
                // Three words are needed here: "start stage 3" is accepted, while "start stage"
                // and "start stage 0" are not.
                if (w.size() != 3 || w[1] != "stage" || !integer(w[2], stage) || stage < 1)
                    return fail("'start' wants 'boot' or 'stage N' with N from 1");
                launch.stage = stage;
            }
        } else if (key == "promotion") {
            // rfind() with position 0 can match only at the start, so this tests for a prefix.
            if (w.size() != 2 || (w[1].rfind("http://", 0) != 0 && w[1].rfind("https://", 0) != 0))
                return fail("'promotion' wants an http or https origin");
            launch.promotion = w[1];
        } else if (key == "save") {
            if (w.size() != 2 || (w[1] != "fresh" && w[1] != "existing"))
                return fail("'save' wants 'fresh' or 'existing'");
            launch.freshSave = w[1] == "fresh";
        } else {
            // Only these two keys are left, and they share the same 0 or 1 form.
            bool& target = key == "equipped" ? launch.equipped : launch.invincible;
            if (w.size() != 2 || !flag(w[1], target)) return fail("'" + key + "' wants 0 or 1");
        }
        return true;
    }

    // Entries of a frame, in frame order.
    bool framed(const std::vector<std::string>& w) {
        const std::string& key = w[0];
        int64_t frame = 0;
        if (w.size() < 2 || !integer(w[1], frame) || frame < 1 || frame > Recording::kMaxFrame)
            return fail("'" + key + "' wants a frame from 1 to " + std::to_string(Recording::kMaxFrame));
        // An equal frame is fine, since one frame may hold many entries. The order of kinds within
        // a frame is not checked.
        if (frame < lastFrame_)
            return fail("frame " + w[1] + " comes after frame " + std::to_string(lastFrame_) + ": out of order");
        // From here on a launch setting is refused and no earlier frame is accepted. The lists
        // thus stay sorted by frame, which endFrame() and the hash check rely on.
        lastFrame_ = frame;

        if (key == "touch") {
            Recording::Event e;
            e.frame = frame;
            // The key counts as a word, so a complete line looks like "touch 12 began 0 310.5
            // 820".
            if (w.size() != 6) return fail("'touch' wants: frame, began/moved/ended/cancelled, finger, x, y");
            auto name = std::find_if(std::begin(kTouchNames), std::end(kTouchNames),
                                     [&](const TouchName& t) { return w[2] == t.name; });
            if (name == std::end(kTouchNames)) return fail("'" + w[2] + "' is no touch phase");
            e.kind = name->kind;
            if (!integer(w[3], e.id)) return fail("the finger '" + w[3] + "' is not a whole number");
            if (!finiteFloat(w[4], e.point.x) || !finiteFloat(w[5], e.point.y))
                return fail("the touch's place wants two finite numbers");
            recording_.events.push_back(e);
        } else if (key == "key") {
            Recording::Event e;
            e.frame = frame;
            // A key entry reuses the id field for the key code and leaves the point at its
            // default.
            e.kind = Kind::KeyReleased;
            if (w.size() != 3 || !integer(w[2], e.id)) return fail("'key' wants a frame and a key code");
            recording_.events.push_back(e);
        } else if (key == "window") {
            Recording::Event e;
            e.frame = frame;
            if (w.size() != 3 || (w[2] != "background" && w[2] != "foreground"))
                return fail("'window' wants a frame and 'background' or 'foreground'");
            e.kind = w[2] == "background" ? Kind::Background : Kind::Foreground;
            recording_.events.push_back(e);
        } else if (key == "hash") {
            Recording::Checkpoint c;
            c.frame = frame;
            // The length is fixed at 16 because the writer pads with zeros; a shortened or cut-off
            // hash is refused instead of being read as a smaller number.
            if (w.size() != 3 || w[2].size() != 16 || !integer(w[2], c.hash, 16))
                return fail("'hash' wants a frame and 16 hexadecimal digits");
            // Frames never go back, so a duplicate can only be the entry just before this one in
            // the list.
            if (!recording_.checkpoints.empty() && recording_.checkpoints.back().frame == frame)
                return fail("a second hash for frame " + w[1]);
            recording_.checkpoints.push_back(c);
        } else if (key == "clock") {
            Recording::ClockReading c;
            c.frame = frame;
            if (w.size() != 3 || !integer(w[2], c.second) || c.second < 0)
                return fail("'clock' wants a frame and the seconds since 1970");
            recording_.clock.push_back(c);
        } else if (key == "request") {
            Recording::HttpRequest r;
            r.frame = frame;
            // Checking the word count first keeps w[3] in range; a wrong count leaves url empty,
            // and the next test then stops before it touches w[2].
            std::optional<std::string> url = w.size() == 4 ? urlOf(w[3]) : std::nullopt;
            if (!url || !integer(w[2], r.id) || r.id == 0)
                return fail("'request' wants a frame, a request number and an address");
            // Numbers must rise strictly, though gaps are allowed. That makes each one unique, so
            // an answer can be matched by number alone.
            if (!recording_.requests.empty() && r.id <= recording_.requests.back().id)
                return fail("request " + w[2] + " comes after request " +
                            std::to_string(recording_.requests.back().id));
            r.url = *url;
            recording_.requests.push_back(std::move(r));
        } else if (key == "answer") {
            Recording::HttpAnswer a;
            a.frame = frame;
            // As with the request, a wrong word count leaves both texts empty and the test below
            // refuses the line before reading other words.
            std::optional<std::string> body = w.size() == 7 ? Base64::decode(w[5]) : std::nullopt;
            std::optional<std::string> error = w.size() == 7 ? Base64::decode(w[6]) : std::nullopt;
            if (!body || !error || !integer(w[2], a.id) || !integer(w[3], a.answer.code) || a.answer.code < 0 ||
                (w[4] != "ok" && w[4] != "failed"))
                return fail("'answer' wants a frame, a request number, a status, ok or failed, a body and an error");
            // The request has to stand earlier in the text: "answer 40 5 ..." needs a "request ...
            // 5 ..." line above it.
            auto asked = std::find_if(recording_.requests.begin(), recording_.requests.end(),
                                      [&](const Recording::HttpRequest& r) { return r.id == a.id; });
            if (asked == recording_.requests.end()) return fail("answer to request " + w[2] + ", which was never sent");
            a.answer.succeed = w[4] == "ok";
            a.answer.body.assign(body->begin(), body->end());
            a.answer.error = *error;
            recording_.answers.push_back(std::move(a));
        } else if (key == "host") {
            Recording::HostCall c;
            c.frame = frame;
            // Four words are the least any kind needs: the key, the frame, the method and the
            // kind.
            if (w.size() < 4) return fail("'host' wants a frame, a method and what it gave");
            c.method = w[2];
            const std::string& kind = w[3];
            // Each kind demands its exact word count, so a stray or absent value falls through to
            // the refusal at the end. "host 30 m int 7" has five words, "host 30 m void" has four.
            if (kind == "missing" && w.size() == 4) {
                c.answer.kind = HostKind::Missing;
            } else if (kind == "void" && w.size() == 4) {
                c.answer.kind = HostKind::Void;
            } else if (kind == "none" && w.size() == 4) {
                c.answer.kind = HostKind::Nothing;
            } else if (kind == "int" && w.size() == 5 && integer(w[4], c.answer.number)) {
                c.answer.kind = HostKind::Int;
            } else if (kind == "text" && w.size() == 5) {
                std::optional<std::string> text = Base64::decode(w[4]);
                if (!text) return fail("the host's text is not base64");
                c.answer.kind = HostKind::Text;
                c.answer.text = *text;
            } else {
                return fail("'host' wants missing, void, none, 'int N' or 'text BASE64' after the method");
            }
            recording_.hostCalls.push_back(std::move(c));
        } else if (key == "report") {
            Recording::HostReport r;
            r.frame = frame;
            std::optional<std::string> text = w.size() == 4 ? Base64::decode(w[3]) : std::nullopt;
            if (!text) return fail("'report' wants a frame, a name and a text in base64");
            r.name = w[2];
            r.text = *text;
            recording_.reports.push_back(std::move(r));
        } else {  // end
            // The end frame has passed the same order check as every entry, so it cannot lie
            // before the last of them.
            if (w.size() != 2) return fail("'end' wants the last frame only");
            recording_.lastFrame = frame;
            ended_ = true;
        }
        return true;
    }

    std::string& error_;
    Recording recording_;
    // Serves both to refuse a repeated setting and to find out at the end whether the required
    // ones came.
    std::set<std::string> seen_;  // settings given so far
    int lineNumber_ = 0;
    int64_t lastFrame_ = 0;       // the latest frame an entry named
    bool ended_ = false;          // the end line was read
};

}  // namespace

// Turns a recorded event into an input for the dispatcher. The default case yields a key release
// without a place, and it takes window events as well, so callers have to sort out Background and
// Foreground first.
eng::EventDispatcher::Input Recording::Event::input() const {
    eng::EventDispatcher::Input in;
    in.id = id;
    in.point = point;
    switch (kind) {
        case Kind::Began: in.kind = InputKind::Began; break;
        case Kind::Moved: in.kind = InputKind::Moved; break;
        case Kind::Ended: in.kind = InputKind::Ended; break;
        case Kind::Cancelled: in.kind = InputKind::Cancelled; break;
        default: in.kind = InputKind::KeyReleased; in.point = {}; break;
    }
    return in;
}

// The reverse of input(), for touches and keys. Window changes are not dispatcher inputs, so their
// events have to be built elsewhere. The point of a key release is cleared because it carries no
// meaning and line() does not write it.
Recording::Event Recording::Event::fromInput(int64_t frame, const eng::EventDispatcher::Input& input) {
    Event e;
    e.frame = frame;
    e.id = input.id;
    e.point = input.point;
    switch (input.kind) {
        case InputKind::Began: e.kind = Kind::Began; break;
        case InputKind::Moved: e.kind = Kind::Moved; break;
        case InputKind::Ended: e.kind = Kind::Ended; break;
        case InputKind::Cancelled: e.kind = Kind::Cancelled; break;
        case InputKind::KeyReleased: e.kind = Kind::KeyReleased; e.point = {}; break;
    }
    return e;
}

// An explicit end line wins, as a run may go on after its last entry. Otherwise it is the latest
// frame in any list: a last touch at 90 and a last hash at 120 give 120. Looking at back() alone
// is enough only while each list is in frame order. With no entries the result is 0.
int64_t Recording::endFrame() const {
    if (lastFrame) return *lastFrame;
    int64_t last = 0;
    if (!events.empty()) last = std::max(last, events.back().frame);
    if (!checkpoints.empty()) last = std::max(last, checkpoints.back().frame);
    if (!clock.empty()) last = std::max(last, clock.back().frame);
    if (!requests.empty()) last = std::max(last, requests.back().frame);
    if (!answers.empty()) last = std::max(last, answers.back().frame);
    if (!hostCalls.empty()) last = std::max(last, hostCalls.back().frame);
    if (!reports.empty()) last = std::max(last, reports.back().frame);
    return last;
}

// ---------------------------------------------------------------- writing

std::string Recording::headerLines(uint64_t seed, const Launch& launch) {
    std::string s = "zelbrin-replay " + std::to_string(kVersion) + "\n";
    s += "seed " + std::to_string(seed) + "\n";
    s += launch.stage ? "start stage " + std::to_string(*launch.stage) + "\n" : std::string("start boot\n");
    s += std::string("equipped ") + (launch.equipped ? "1" : "0") + "\n";
    s += std::string("invincible ") + (launch.invincible ? "1" : "0") + "\n";
    s += std::string("save ") + (launch.freshSave ? "fresh" : "existing") + "\n";
    if (!launch.promotion.empty()) s += "promotion " + launch.promotion + "\n";
    return s;
}

// Each text ends with its own line break, so lines can be joined or written out one after another
// as they arise.
std::string Recording::line(const Event& e) {
    const std::string frame = std::to_string(e.frame);
    switch (e.kind) {
        case Kind::KeyReleased: return "key " + frame + " " + std::to_string(e.id) + "\n";
        case Kind::Background: return "window " + frame + " background\n";
        case Kind::Foreground: return "window " + frame + " foreground\n";
        default:
            return "touch " + frame + " " + touchName(e.kind) + " " + std::to_string(e.id) + " " +
                   floatText(e.point.x) + " " + floatText(e.point.y) + "\n";
    }
}

// Sixteen digits and the closing zero fill the buffer exactly. Leading zeros are kept, as the
// reader insists on the full width: 0xab becomes 00000000000000ab.
std::string Recording::line(const Checkpoint& c) {
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016" PRIx64, c.hash);
    return "hash " + std::to_string(c.frame) + " " + hex + "\n";
}

std::string Recording::line(const ClockReading& c) {
    return "clock " + std::to_string(c.frame) + " " + std::to_string(c.second) + "\n";
}

// The address goes through urlText(), so it stays readable unless it would split the line or look
// encoded.
std::string Recording::line(const HttpRequest& r) {
    return "request " + std::to_string(r.frame) + " " + std::to_string(r.id) + " " + urlText(r.url) + "\n";
}

// Body and error may hold any bytes, including spaces and line breaks, so both are written as
// base64. The body is copied into a string first because the encoder is given text.
std::string Recording::line(const HttpAnswer& a) {
    return "answer " + std::to_string(a.frame) + " " + std::to_string(a.id) + " " + std::to_string(a.answer.code) +
           (a.answer.succeed ? " ok " : " failed ") +
           Base64::encode(std::string(a.answer.body.begin(), a.answer.body.end())) + " " +
           Base64::encode(a.answer.error) + "\n";
}

// The method is written as it is and has to be a single word; only a text result is encoded.
std::string Recording::line(const HostCall& c) {
    std::string given;
    switch (c.answer.kind) {
        case HostKind::Missing: given = "missing"; break;
        case HostKind::Void: given = "void"; break;
        case HostKind::Nothing: given = "none"; break;
        case HostKind::Int: given = "int " + std::to_string(c.answer.number); break;
        case HostKind::Text: given = "text " + Base64::encode(c.answer.text); break;
    }
    return "host " + std::to_string(c.frame) + " " + c.method + " " + given + "\n";
}

// The name is not encoded either, so a space in it would change the word count and the line would
// be refused on reading.
std::string Recording::line(const HostReport& r) {
    return "report " + std::to_string(r.frame) + " " + r.name + " " + Base64::encode(r.text) + "\n";
}

std::string Recording::endLine(int64_t frame) { return "end " + std::to_string(frame) + "\n"; }

// Within a frame, as a run writes them: the clock before the frame, what the outside handed
// over, the inputs, what the frame asked of the outside, then its hash. Each kind keeps its
// own order.
std::string Recording::toText() const {
    // Carries the sort key along with the finished text, so entries of different types can be
    // ordered together.
    struct Line {
        int64_t frame;
        int rank;
        std::string text;
    };
    std::vector<Line> lines;
    for (const auto& x : clock) lines.push_back({x.frame, 0, line(x)});
    for (const auto& x : answers) lines.push_back({x.frame, 1, line(x)});
    for (const auto& x : reports) lines.push_back({x.frame, 2, line(x)});
    for (const auto& x : events) lines.push_back({x.frame, 3, line(x)});
    for (const auto& x : hostCalls) lines.push_back({x.frame, 4, line(x)});
    for (const auto& x : requests) lines.push_back({x.frame, 5, line(x)});
    for (const auto& x : checkpoints) lines.push_back({x.frame, 6, line(x)});
    // Sorting is by frame, then by rank: a hash, a touch and a clock reading of frame 7 come out
    // as clock, touch, hash. It must be stable, because two touches of one frame compare equal and
    // would otherwise be free to change places.
    std::stable_sort(lines.begin(), lines.end(), [](const Line& a, const Line& b) {
        return a.frame != b.frame ? a.frame < b.frame : a.rank < b.rank;
    });
    std::string s = headerLines(seed, launch);
    // A recording read from an older version keeps its number. Only the first line is exchanged,
    // up to but not including its line break.
    if (version != kVersion) s.replace(0, s.find('\n'), "zelbrin-replay " + std::to_string(version));
    for (const Line& l : lines) s += l.text;
    // Written after all entries, as the reader accepts none behind it. A recording without a known
    // end gets no such line, and reading it back leaves lastFrame empty again.
    if (lastFrame) s += endLine(*lastFrame);
    return s;
}

// A fresh Reader for each call keeps one text's state out of the next. On success `error` is left
// as it was, so the result tells whether parsing worked, not the string.
std::optional<Recording> Recording::parse(const std::string& text, std::string& error) {
    return Reader(error).read(text);
}
