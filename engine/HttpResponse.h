#pragma once

#include "engine/Ref.h"
#include "engine/RefPtr.h"
#include "engine/HttpRequest.h"

#include <cstdint>
#include <string>
#include <vector>

namespace eng {

// What came back for one request. It succeeded when the whole body arrived with a 2xx status;
// a refused connection, a time-out, a body over the client's cap or any other status is a
// failure, with the reason in the error text.
class HttpResponse : public Ref {
public:
    static HttpResponse* create(HttpRequest* request, bool succeed, long responseCode, std::vector<uint8_t> data,
                                std::string error);
    bool init(HttpRequest* request, bool succeed, long responseCode, std::vector<uint8_t> data, std::string error);

    // the answer
    HttpRequest* getHttpRequest() const { return request_.get(); }
    bool isSucceed() const { return succeed_; }
    long getResponseCode() const { return responseCode_; }  // 0 when no status line came
    const std::vector<uint8_t>& getResponseData() const { return data_; }
    const std::string& getErrorBuffer() const { return error_; }

private:
    RefPtr<HttpRequest> request_;  // what was asked
    bool succeed_ = false;         // complete and 2xx
    long responseCode_ = 0;        // the HTTP status
    std::vector<uint8_t> data_;    // the body as it came (possibly partial on failure)
    std::string error_;            // why it failed; empty on success
};

}  // namespace eng
