/*
 * Turns the promotion servers' answers into state of the shared CrossMarketing client. Each
 * handler first checks the transfer, then parses the body or lets it go. The install answer
 * supplies the installation id and starts the access and referrer requests; the access answer
 * refreshes badges, promotion, interval and extra data. Members are read through typed helpers
 * that give no value when one is missing or of another type, so the handlers can keep what the
 * client already holds.
 */
#include "crossmarketing/CMHttpResponse.h"

#include "crossmarketing/CrossMarketing.h"
#include "engine/HttpResponse.h"
#include "engine/Log.h"

#include <rapidjson/encodedstream.h>
#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <optional>
#include <utility>
#include <vector>

namespace {

using Json = rapidjson::Value;

// Hands the parser's events on to the document, refusing to nest deeper than any answer of the
// protocol does: the parser and the writer would otherwise go as deep as a hostile body likes.
class DepthLimit {
public:
    using Ch = char;
    // The document is only borrowed: it must outlive this object, which getResponceJson makes anew
    // for each parse so that the depth starts at 0.
    explicit DepthLimit(rapidjson::Document& document) : document_(document) {}

    bool Null() { return document_.Null(); }
    bool Bool(bool b) { return document_.Bool(b); }
    bool Int(int i) { return document_.Int(i); }
    bool Uint(unsigned u) { return document_.Uint(u); }
    bool Int64(int64_t i) { return document_.Int64(i); }
    bool Uint64(uint64_t u) { return document_.Uint64(u); }
    bool Double(double d) { return document_.Double(d); }
    bool RawNumber(const Ch* s, rapidjson::SizeType n, bool copy) { return document_.RawNumber(s, n, copy); }
    bool String(const Ch* s, rapidjson::SizeType n, bool copy) { return document_.String(s, n, copy); }
    bool Key(const Ch* s, rapidjson::SizeType n, bool copy) { return document_.Key(s, n, copy); }
    // Returning false makes the reader stop with an error. The count goes up before the test, so
    // exactly kMaxJsonDepth levels may be open at once, and the one beyond never reaches the
    // document.
    bool StartObject() { return ++depth_ <= CrossMarketing::kMaxJsonDepth && document_.StartObject(); }
    bool EndObject(rapidjson::SizeType members) {
        --depth_;
        return document_.EndObject(members);
    }
    bool StartArray() { return ++depth_ <= CrossMarketing::kMaxJsonDepth && document_.StartArray(); }
    bool EndArray(rapidjson::SizeType elements) {
        --depth_;
        return document_.EndArray(elements);
    }

private:
    rapidjson::Document& document_;
    int depth_ = 0;  // objects and arrays open now
};

// members, each read only when it has the type the protocol gives it
const Json* member(const Json& object, const char* name) {
    // FindMember needs an object, so callers check IsObject first. The pointer returned leads into
    // the document and is good only while that lives unchanged.
    auto found = object.FindMember(name);
    return found == object.MemberEnd() ? nullptr : &found->value;
}

std::optional<std::string> stringMember(const Json& object, const char* name) {
    const Json* value = member(object, name);
    if (!value || !value->IsString()) return std::nullopt;
    // The length is passed along so that text holding an escaped zero character is not cut short
    // there.
    return std::string(value->GetString(), value->GetStringLength());
}

// A whole number as the decimal text the game keeps ids in.
std::optional<std::string> integerMember(const Json& object, const char* name) {
    const Json* value = member(object, name);
    if (!value) return std::nullopt;
    // This covers negative numbers and those up to 9223372036854775807; the unsigned test below
    // adds the larger ones, up to 18446744073709551615. A number written as 12.0 is parsed as a
    // double and gives no value.
    if (value->IsInt64()) return std::to_string(value->GetInt64());
    if (value->IsUint64()) return std::to_string(value->GetUint64());
    return std::nullopt;
}

std::optional<int> intMember(const Json& object, const char* name) {
    const Json* value = member(object, name);
    // Numbers outside the 32-bit range, such as 2147483648, count as missing rather than being cut
    // down.
    if (!value || !value->IsInt()) return std::nullopt;
    return value->GetInt();
}

std::optional<CMBadge> badgeFrom(const Json& element) {
    if (!element.IsObject()) return std::nullopt;
    auto gameId = integerMember(element, "gameId");
    auto iconUrl = stringMember(element, "iconUrl");
    auto storeUrl = stringMember(element, "storeUrl");
    if (!gameId || !iconUrl || !storeUrl) return std::nullopt;
    return CMBadge{*gameId, *iconUrl, *storeUrl};
}

// A promotion is taken whole or not at all: half of one would show pages nobody can act on.
std::optional<CMViewData> promotionFrom(const Json& cp) {
    if (!cp.IsObject()) return std::nullopt;
    const Json* urls = member(cp, "resourceUrls");
    auto gameId = integerMember(cp, "gameId");
    auto type = stringMember(cp, "type");
    auto storeUrl = stringMember(cp, "storeUrl");
    if (!urls || !urls->IsArray() || !gameId || !type || !storeUrl) return std::nullopt;
    CMViewData data;
    // All the addresses are checked before any is copied, so a wrong element refuses the promotion
    // even when it stands past the last page that would be kept.
    for (const Json& url : urls->GetArray())
        if (!url.IsString()) return std::nullopt;
    for (const Json& url : urls->GetArray()) {
        // Tested before adding, so a list of exactly kMaxPages ends without the log line; one more
        // page triggers it.
        if (data.resourceUrls.size() == CrossMarketing::kMaxPages) {
            ENG_LOG("CrossMarketing: the promotion has %u pages; the first %zu are shown", urls->Size(),
                    CrossMarketing::kMaxPages);
            break;
        }
        data.resourceUrls.emplace_back(url.GetString(), url.GetStringLength());
    }
    data.gameId = *gameId;
    data.type = *type;
    data.storeUrl = *storeUrl;
    // The one optional member: missing or no int, it becomes 0 and the promotion still stands.
    data.rid = intMember(cp, "rid").value_or(0);
    return data;
}

// Writes the value again without the spacing of the answer: { "a": 1 } becomes {"a":1}.
std::string compactJson(const Json& value) {
    rapidjson::StringBuffer text;
    rapidjson::Writer<rapidjson::StringBuffer> writer(text);
    value.Accept(writer);
    return std::string(text.GetString(), text.GetSize());
}

// Answers whose content the game has no use for: read, so the transfer is complete, and let go.
void ignoreAnswer(eng::HttpResponse* response, const char* name) {
    if (!CMHttpResponse::checkResponce(response, name)) return;
    CMHttpResponse::getResponceData(response);
}

}  // namespace

// ---------------------------------------------------------------- reading an answer

bool CMHttpResponse::checkResponce(eng::HttpResponse* response, const char* name) {
    if (!response) {
        ENG_LOG("CrossMarketing: %s got no answer", name);
        return false;
    }
    if (!response->isSucceed()) {
        ENG_LOG("CrossMarketing: %s failed (status %ld): %s", name, response->getResponseCode(),
                response->getErrorBuffer().c_str());
        return false;
    }
    return true;
}

// Reads through the pointer at once, so checkResponce has to pass first. The bytes are copied as
// they are, zeros included.
std::string CMHttpResponse::getResponceData(eng::HttpResponse* response) {
    const std::vector<uint8_t>& body = response->getResponseData();
    return std::string(body.begin(), body.end());
}

bool CMHttpResponse::getResponceJson(eng::HttpResponse* response, rapidjson::Document& json) {
    std::string body = getResponceData(response);
    // The stream reads straight from body, which must stay alive until the parse ends. The parser
    // has the document copy its strings, so nothing points into body after the return.
    rapidjson::MemoryStream bytes(body.data(), body.size());
    // This stream skips a UTF-8 byte order mark, which the parser would otherwise refuse as the
    // first character.
    rapidjson::EncodedInputStream<rapidjson::UTF8<>, rapidjson::MemoryStream> input(bytes);
    rapidjson::ParseResult result;
    auto parse = [&](rapidjson::Document& document) {
        DepthLimit limited(document);
        rapidjson::Reader reader;
        // The iterative mode keeps open objects and arrays on the reader's own heap stack instead
        // of recursing. Anything but white space after the first value is an error too.
        result = reader.Parse<rapidjson::kParseIterativeFlag>(input, limited);
        return !result.IsError();
    };
    // Populate takes the built value over only when parse returns true; after an error the
    // document stays null. It does not hand back the error, hence result is captured from outside.
    json.Populate(parse);
    if (result.IsError()) {
        ENG_LOG("CrossMarketing: an answer of %zu bytes is no JSON of ours (error %d at byte %zu)", body.size(),
                static_cast<int>(result.Code()), result.Offset());
        return false;
    }
    return true;
}

// ---------------------------------------------------------------- handlers

void CMHttpResponse::responceInstallLogging(eng::HttpClient*, eng::HttpResponse* response) {
    if (!checkResponce(response, "InstallLogging")) return;
    // The null pointer lets the document own its allocator; the second argument is the starting
    // size of its parse stack.
    rapidjson::Document json(nullptr, CrossMarketing::kJsonParseStack);
    if (!getResponceJson(response, json)) return;
    CrossMarketing* client = CrossMarketing::getInstance();
    if (client->checkUUID()) return;  // an id is held already: an earlier answer won
    // The object test comes first because stringMember needs it: an answer such as [] ends up as
    // one without an id.
    std::optional<std::string> uuid = json.IsObject() ? stringMember(json, "uuid") : std::nullopt;
    if (!uuid || uuid->empty()) {
        ENG_LOG("CrossMarketing: the install answer holds no installation id");
        return;
    }
    // The id becomes a piece of every later address and is kept in a file: one that could
    // move the requests elsewhere or break them for ever is not taken, and the next title
    // screen asks again.
    if (!CrossMarketing::isUsableUuid(*uuid)) {
        ENG_LOG("CrossMarketing: the install answer's id (%zu bytes) is not one of letters, digits, '-', '_' and '.' "
                "up to %zu; refused",
                uuid->size(), CrossMarketing::kMaxUuidLength);
        return;
    }
    // The id is set before the two requests go out, since it is part of their addresses.
    client->uuid = *uuid;
    CrossMarketing::dataSave(*uuid, CrossMarketing::kUuidFile);
    client->accessLogging();
    client->referrerLogging();
}

// The badge pool decides whether anything is read: without it, a promotion, interval or extra data
// in the same answer is passed over. After that the parts stand alone, and a bad promotion does
// not hold back the interval.
void CMHttpResponse::responceAccessLogging(eng::HttpClient*, eng::HttpResponse* response) {
    if (!checkResponce(response, "AccessLogging")) return;
    rapidjson::Document json(nullptr, CrossMarketing::kJsonParseStack);
    if (!getResponceJson(response, json)) return;
    if (!json.IsObject()) {
        ENG_LOG("CrossMarketing: the access answer is no object");
        return;
    }
    const Json* pool = member(json, "badgePool");
    if (!pool || !pool->IsArray()) return;  // without a pool the answer carries nothing for us

    CrossMarketing* client = CrossMarketing::getInstance();
    std::vector<CMBadge> badges;
    for (const Json& element : pool->GetArray()) {
        if (std::optional<CMBadge> badge = badgeFrom(element)) badges.push_back(std::move(*badge));
        else ENG_LOG("CrossMarketing: a badge of the pool lacks its number, icon or store page; left out");
    }
    // The old list is replaced, not added to, so an empty pool, or one whose badges were all left
    // out, clears the badges.
    client->badges = std::move(badges);

    if (const Json* cp = member(json, "cp")) {
        if (std::optional<CMViewData> promotion = promotionFrom(*cp)) client->viewData = std::move(*promotion);
        else ENG_LOG("CrossMarketing: the promotion lacks a member or has one of another kind; kept the last one");
    }
    if (std::optional<int> interval = intMember(json, "interstitialInterval")) client->interstitialInterval = *interval;
    // A value of whatever JSON type is kept as text: null is stored as the four letters, and a
    // string keeps its quotes.
    if (const Json* extra = member(json, "extraData")) client->extraData = compactJson(*extra);
}

// This handler and those below leave the client's state alone; a failed transfer shows only as a
// log line with the name given here.
void CMHttpResponse::responceReferrerLogging(eng::HttpClient*, eng::HttpResponse* response) {
    ignoreAnswer(response, "ReferrerLogging");
}

void CMHttpResponse::responceAdvertisingLogging(eng::HttpClient*, eng::HttpResponse* response) {
    ignoreAnswer(response, "AdvertisingLogging");
}

void CMHttpResponse::responceCpClickLogging(eng::HttpClient*, eng::HttpResponse* response) {
    ignoreAnswer(response, "CpClickLogging");
}

void CMHttpResponse::responceCpExposeLogging(eng::HttpClient*, eng::HttpResponse* response) {
    ignoreAnswer(response, "CpExposeLogging");
}
