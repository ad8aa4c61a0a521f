/*
 * Makes autoreleased requests; a caller that keeps one must hold a reference.
 */
#include "engine/HttpRequest.h"

namespace eng {

HttpRequest* HttpRequest::create() { return createAutoreleased<HttpRequest>(); }

}  // namespace eng
