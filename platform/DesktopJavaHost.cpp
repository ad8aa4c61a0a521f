/*
 * Picks the class path and starts the embedded VM with it, handing the data directory over as a
 * Java system property.
 */
#include "platform/DesktopJavaHost.h"

#include "engine/JniHelper.h"
#include "engine/Log.h"

#include <cstdlib>

std::string DesktopJavaHost::classPath() {
    const char* given = std::getenv("ZELBRIN_HOST_CLASSPATH");
    // A variable that is set but empty counts as unset.
    if (given && *given) return given;
    return ZELBRIN_HOST_JAR;
}

bool DesktopJavaHost::start(const std::string& dataDir) {
    std::string path = classPath();
    if (!eng::JniHelper::startEmbeddedJavaHost(path, {"-Dzelbrin.dataDir=" + dataDir})) {
        ENG_LOG("DesktopJavaHost: no Java host with class path %s", path.c_str());
        return false;
    }
    return true;
}
