#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace eng {

// Everything that enters the game from outside its frame loop, besides input, as the engine
// hands it over: HTTP requests and their answers, the results of calls into the host, and the
// host's own reports. A recorder listens to it; a replay stands in for the network and the host
// and serves what was recorded. Main thread.
class OutsideWorld {
public:
    struct HttpAnswer {
        bool succeed = false;        // complete and 2xx
        long code = 0;               // the HTTP status, 0 when none came
        std::vector<uint8_t> body;   // as it came
        std::string error;           // why it failed
        bool operator==(const HttpAnswer&) const = default;
    };
    // What a host call gave back: the method was missing, it ran (void), it gave a number or a
    // text, or it gave nothing (it threw, or a text method returned null).
    struct HostAnswer {
        enum class Kind { Missing, Void, Int, Text, Nothing };
        Kind kind = Kind::Missing;
        int number = 0;      // Int
        std::string text;    // Text
        bool operator==(const HostAnswer&) const = default;
    };

    // Hears everything as it is handed over.
    class Listener {
    public:
        virtual ~Listener() = default;
        virtual void httpRequested(uint64_t id, const std::string& url) = 0;
        virtual void httpAnswered(uint64_t id, const HttpAnswer& answer) = 0;  // just before its callback
        virtual void hostAnswered(const std::string& method, const HostAnswer& answer) = 0;
        virtual void hostReported(const std::string& name, const std::string& text) = 0;  // just before it acts
    };
    // Takes the place of the network and the host.
    class StandIn {
    public:
        virtual ~StandIn() = default;
        // A request the game sends; nothing goes out. Its answer comes, if ever, through
        // HttpClient::deliverRecorded.
        virtual void httpRequested(uint64_t id, const std::string& url) = 0;
        // A host call the game makes ("package/Class.method"): what the host would give.
        virtual HostAnswer hostCall(const std::string& method) = 0;
    };

    static void setListener(Listener* listener);  // null: nobody listens
    static Listener* listener();
    static void setStandIn(StandIn* standIn);     // null: the real network and host
    static StandIn* standIn();

    // The game's side: a host report is acted on now (main thread), with what came with it.
    static void reported(const std::string& name, const std::string& text = "");

private:
    OutsideWorld() = delete;
};

}  // namespace eng
