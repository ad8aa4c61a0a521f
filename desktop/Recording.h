#pragma once

#include "engine/EventDispatcher.h"
#include "engine/OutsideWorld.h"
#include "engine/Vec2.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// A run written down so that it can be played again: the seed and the launch that shaped it,
// every input the game was handed with the frame that handed it out, what the wall clock said,
// everything the outside world handed to the game (HTTP answers, the host's answers and
// reports) with its frame, and a digest of the game every 60 frames to check a replay against.
// It is kept as plain lines of text, one entry a line, in frame order:
//
//   zelbrin-replay 2
//   seed 42
//   start stage 3            (or: start boot)
//   equipped 0
//   invincible 1
//   save fresh               (or: save existing; the save the run started from)
//   promotion http://127.0.0.1:8000   (the promotion server's origin)
//   clock 1 1766444400       (the wall clock's second from this frame on)
//   touch 151 began 0 621 1800.5
//   touch 152 moved 0 621 1700
//   touch 160 ended 0 621 1700   (also: cancelled)
//   key 300 6                (a key released; 6 is the back key)
//   window 400 background    (also: foreground)
//   request 181 4 http://127.0.0.1:8000/v3/l/30719/u-1/a   (the game's 4th HTTP request; an
//                            address holding a blank or a control byte is written "=" + base64)
//   answer 182 4 200 ok eyJ1dWlkIjoidS0xIn0= -   (status, ok/failed, body and error in base64;
//                            "-" is empty)
//   host 1 com/vornic/zelbrin2/GSCommunicator.reconnect void   (a host call and what it gave:
//                            missing, void, none, int N, text BASE64)
//   report 900 successVideo -    (a host report as it was acted on, with its text in base64)
//   hash 60 0123456789abcdef
//   end 3600                 (the last frame the run stepped)
//
// Version 1 files hold no outside entries and their digests cover less; they still play, with
// the network and the host live. Blank lines and lines starting with '#' are notes. A file
// comes from outside the program, so reading one refuses anything it does not understand and
// names the line.
struct Recording {
    static constexpr int kVersion = 2;        // what this program writes
    static constexpr int kOldestVersion = 1;  // the oldest it reads
    static constexpr int64_t kCheckpointFrames = 60;       // a hash this often
    static constexpr int64_t kMaxFrame = int64_t{60} * 60 * 60 * 24 * 30;  // a month of play

    struct Launch {
        std::optional<int> stage;  // --stage N; absent: the game boots
        bool equipped = false;     // --equipped
        bool invincible = false;   // --invincible
        bool freshSave = true;     // the run began without a save of its own
        std::string promotion;     // the promotion server the run spoke to (version 2; its
                                   // answers are in the file, the address is asked for)
        bool operator==(const Launch&) const = default;
    };
    struct Event {
        enum class Kind { Began, Moved, Ended, Cancelled, KeyReleased, Background, Foreground };
        int64_t frame = 0;  // the frame that hands it to the game (before that frame for the window's)
        Kind kind = Kind::Began;
        int id = 0;         // finger or key code
        eng::Vec2 point;    // design coordinates (touches only)
        bool operator==(const Event&) const = default;

        bool isInput() const { return kind != Kind::Background && kind != Kind::Foreground; }
        eng::EventDispatcher::Input input() const;  // touches and keys
        static Event fromInput(int64_t frame, const eng::EventDispatcher::Input& input);
    };
    struct Checkpoint {
        int64_t frame = 0;  // after this frame was stepped
        uint64_t hash = 0;
        bool operator==(const Checkpoint&) const = default;
    };
    struct ClockReading {
        int64_t frame = 0;    // from this frame on
        int64_t second = 0;   // the wall clock's whole seconds since 1970
        bool operator==(const ClockReading&) const = default;
    };

    struct HttpRequest {
        int64_t frame = 0;  // the frame that sent it
        uint64_t id = 0;    // the HTTP client's number for it
        std::string url;
        bool operator==(const HttpRequest&) const = default;
    };
    struct HttpAnswer {
        int64_t frame = 0;  // the frame whose callbacks it reached
        uint64_t id = 0;    // the request it answers
        eng::OutsideWorld::HttpAnswer answer;
        bool operator==(const HttpAnswer&) const = default;
    };
    struct HostCall {
        int64_t frame = 0;
        std::string method;  // "package/Class.method"
        eng::OutsideWorld::HostAnswer answer;
        bool operator==(const HostCall&) const = default;
    };
    struct HostReport {
        int64_t frame = 0;   // the frame that acted on it
        std::string name;    // the native function it came through
        std::string text;    // what came with it (the referrer)
        bool operator==(const HostReport&) const = default;
    };

    int version = kVersion;
    uint64_t seed = 0;
    Launch launch;
    std::vector<Event> events;             // in frame order
    std::vector<Checkpoint> checkpoints;   // in frame order
    std::vector<ClockReading> clock;       // in frame order
    std::vector<HttpRequest> requests;     // in the order they were sent
    std::vector<HttpAnswer> answers;       // in the order they were handed over
    std::vector<HostCall> hostCalls;       // in the order they were made
    std::vector<HostReport> reports;       // in the order they were acted on
    std::optional<int64_t> lastFrame;      // absent when the run was cut off before it could say
    bool operator==(const Recording&) const = default;

    // The frame a replay runs to: the last frame stepped, or for a file that was cut short the
    // last frame it mentions.
    int64_t endFrame() const;

    // writing, a line at a time as a run goes (each ends with a newline)
    static std::string headerLines(uint64_t seed, const Launch& launch);
    static std::string line(const Event& event);
    static std::string line(const Checkpoint& checkpoint);
    static std::string line(const ClockReading& reading);
    static std::string line(const HttpRequest& request);
    static std::string line(const HttpAnswer& answer);
    static std::string line(const HostCall& call);
    static std::string line(const HostReport& report);
    static std::string endLine(int64_t frame);
    std::string toText() const;  // the whole file

    // reading: nothing, and "line N: what is wrong" in `error`, for a file that is not a recording
    static std::optional<Recording> parse(const std::string& text, std::string& error);
};
