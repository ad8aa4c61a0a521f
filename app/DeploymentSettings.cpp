/*
 * Decides which server promotion requests go to. The choice lives in one process-wide text that
 * starts from the environment variable and may be replaced at run time; while it is empty, the
 * debug flag picks between the two built-in addresses. Text from either source passes the same
 * trimming and origin check before it is stored.
 */
#include "app/DeploymentSettings.h"

#include "engine/Log.h"

#include <cstdlib>

namespace DeploymentSettings {

namespace {

bool isWebOrigin(const std::string& url);

std::string withoutTrailingSlashes(std::string url) {
    while (!url.empty() && url.back() == '/') url.pop_back();
    return url;
}

// A process started by a test or a script may be pointed elsewhere before it runs any code of
// ours: the variable is read once, at the first question.
std::string fromEnvironment() {
    const char* value = std::getenv(kPromotionServerVariable);
    if (!value || !*value) return "";
    std::string origin = withoutTrailingSlashes(value);
    if (isWebOrigin(origin)) return origin;
    ENG_LOG("DeploymentSettings: %s=\"%s\" is not an http or https origin; ignored", kPromotionServerVariable, value);
    return "";
}

std::string& serverOverride() {
    static std::string url = fromEnvironment();  // empty: the built-in servers
    return url;
}

bool isWebOrigin(const std::string& url) {
    for (const char* scheme : {"http://", "https://"}) {
        std::string prefix(scheme);
        if (url.compare(0, prefix.size(), prefix) != 0) continue;
        std::string host = url.substr(prefix.size());
        if (host.empty() || host.find_first_of("/?#") != std::string::npos) return false;
        for (unsigned char c : host)
            if (c <= ' ' || c >= 0x7f) return false;
        return true;
    }
    return false;
}

}  // namespace

bool setPromotionServerOverride(const std::string& url) {
    std::string origin = withoutTrailingSlashes(url);
    // The untrimmed text is tested, so "///" is refused as a bad origin instead of resetting the
    // choice. A reset also drops a server taken from the environment, which is not read again.
    if (url.empty()) {
        serverOverride().clear();
        return true;
    }
    if (!isWebOrigin(origin)) {
        ENG_LOG("DeploymentSettings: promotion server \"%s\" is not an http or https origin; kept \"%s\"", url.c_str(),
                promotionServerUrl(false).c_str());
        return false;
    }
    serverOverride() = origin;
    return true;
}

std::string promotionServerUrl(bool debug) {
    if (!serverOverride().empty()) return serverOverride();
    return debug ? kPromotionDevServerUrl : kPromotionServerUrl;
}

}  // namespace DeploymentSettings
