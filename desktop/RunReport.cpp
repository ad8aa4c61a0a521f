/*
 * Writes a finished RunReport as one indented JSON object with a fixed key order. The fields go
 * straight from the struct into a streaming writer, so each key must be followed by its value and
 * each opened object or array closed in turn. Sections prepared elsewhere are spliced in last, as
 * further top-level keys.
 */
#include "desktop/RunReport.h"

#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>

std::string RunReport::toJson() const {
    rapidjson::StringBuffer buffer;
    rapidjson::PrettyWriter<rapidjson::StringBuffer> w(buffer);
    w.SetIndent(' ', 2);
    // The explicit length keeps a string whole even if it contains a zero byte.
    auto text = [&w](const std::string& s) { w.String(s.c_str(), static_cast<rapidjson::SizeType>(s.size())); };
    w.StartObject();
    w.Key("mode");
    text(mode);
    w.Key("seed");
    w.Uint64(seed);
    w.Key("frames");
    w.Int64(frames);
    w.Key("scene");
    text(scene);
    w.Key("stage");
    // An absent value is written as null, so the key is present either way and a reader can tell
    // "no save" from stage 0.
    if (stage) w.Int(*stage); else w.Null();
    w.Key("coins");
    if (coins) w.Int(*coins); else w.Null();
    w.Key("deaths");
    w.Int(deaths);
    w.Key("peak");
    w.StartObject();
    w.Key("bullets");
    w.Uint64(peaks.bullets);
    w.Key("energies");
    w.Uint64(peaks.energies);
    w.Key("items");
    w.Uint64(peaks.items);
    w.Key("bosses");
    w.Uint64(peaks.bosses);
    w.EndObject();
    w.Key("frame_us");
    w.StartObject();
    w.Key("p50");
    w.Int64(frameMicros.p50);
    w.Key("p99");
    w.Int64(frameMicros.p99);
    w.Key("max");
    w.Int64(frameMicros.max);
    w.EndObject();
    w.Key("peak_rss_kb");
    w.Int64(peakRssKb);
    w.Key("ship");
    if (ship) {
        w.StartObject();
        w.Key("x");
        w.Double(ship->x);
        w.Key("y");
        w.Double(ship->y);
        w.EndObject();
    } else {
        w.Null();
    }
    w.Key("events");
    w.StartArray();
    for (const GameEvent& e : events) {
        w.StartObject();
        w.Key("frame");
        w.Int64(e.frame);
        w.Key("name");
        text(e.name);
        // Unlike stage and coins, a missing detail drops its key altogether.
        if (e.detail) {
            w.Key("detail");
            w.Int(*e.detail);
        }
        // The two are written as a pair: if one is filled, the other appears too, possibly as an
        // empty string.
        if (!e.in.empty() || !e.out.empty()) {
            w.Key("in");
            text(e.in);
            w.Key("out");
            text(e.out);
        }
        w.EndObject();
    }
    w.EndArray();
    w.Key("screenshots");
    w.StartArray();
    for (const std::string& path : screenshots) text(path);
    w.EndArray();
    for (const Section& section : sections) {
        w.Key(section.key.c_str(), static_cast<rapidjson::SizeType>(section.key.size()));
        // RawValue copies the text without parsing or re-indenting it, so each section must
        // already hold one complete JSON value; a broken one would break the whole report.
        w.RawValue(section.json.c_str(), section.json.size(), rapidjson::kObjectType);
    }
    w.EndObject();
    return std::string(buffer.GetString(), buffer.GetSize()) + "\n";
}
