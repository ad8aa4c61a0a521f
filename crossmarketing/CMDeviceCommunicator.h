#pragma once

#include <string>

// What the promotion client asks of the device: where the player is, which installation this is
// (the servers key everything by it) and opening a promoted game's store page.
class CMDeviceCommunicator {
public:
    static constexpr const char* kClassName = "com/vornic/crossmarketing/CrossMarketing";
    static constexpr const char* kUnknownCountry = "ZZ";  // the servers' code for "not known"
    static constexpr const char* kUnknownDevice = "00000000-0000-0000-0000-000000000000";

    // device facts; a host that cannot tell gives the unknown values above
    static std::string getCountryCode();     // an empty answer is unknown too
    static std::string getDeviceUniqueID();  // an empty answer stays empty

    // links
    static void callUrl(const std::string& url);
};
