#pragma once

#include "engine/Ref.h"

#include <functional>
#include <string>

namespace eng {

class HttpClient;
class HttpResponse;

// One request for the HTTP client: what to fetch, a tag the caller finds its answer by, and what
// to call with the answer. The client holds the request until the answer is delivered on the
// main thread, so a caller may let go of it right after sending.
class HttpRequest : public Ref {
public:
    enum class Type { Get };
    using Callback = std::function<void(HttpClient* client, HttpResponse* response)>;

    static HttpRequest* create();
    bool init() { return true; }

    // what to fetch
    void setRequestType(Type type) { type_ = type; }
    Type getRequestType() const { return type_; }
    void setUrl(std::string url) { url_ = std::move(url); }
    const std::string& getUrl() const { return url_; }

    // who asked
    void setTag(std::string tag) { tag_ = std::move(tag); }
    const std::string& getTag() const { return tag_; }
    void setResponseCallback(Callback callback) { callback_ = std::move(callback); }
    const Callback& getResponseCallback() const { return callback_; }

private:
    Type type_ = Type::Get;  // the only kind the game sends
    std::string url_;        // absolute http or https address
    std::string tag_;        // free text for the caller
    Callback callback_;      // runs on the main thread with the answer; may be empty
};

}  // namespace eng
