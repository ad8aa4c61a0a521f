/*
 * Builds an autoreleased answer from the outcome of one request, which init stores unchecked.
 */
#include "engine/HttpResponse.h"

namespace eng {

HttpResponse* HttpResponse::create(HttpRequest* request, bool succeed, long responseCode, std::vector<uint8_t> data,
                                   std::string error) {
    return createAutoreleased<HttpResponse>(request, succeed, responseCode, std::move(data), std::move(error));
}

bool HttpResponse::init(HttpRequest* request, bool succeed, long responseCode, std::vector<uint8_t> data,
                        std::string error) {
    // The reference keeps the request alive for as long as the response.
    request_ = request;
    succeed_ = succeed;
    responseCode_ = responseCode;
    // Moved, so a body of megabytes is not copied here.
    data_ = std::move(data);
    error_ = std::move(error);
    return true;
}

}  // namespace eng
