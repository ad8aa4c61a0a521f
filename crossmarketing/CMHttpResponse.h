#pragma once

#include <rapidjson/document.h>

#include <string>

namespace eng {
class HttpClient;
class HttpResponse;
}  // namespace eng

// What the promotion client does with each server answer. A failed or unreadable answer
// changes nothing; every member of an answer is looked at only after its type has been checked,
// and a member of another type counts as absent.
class CMHttpResponse {
public:
    // reading an answer
    static bool checkResponce(eng::HttpResponse* response, const char* name);  // there, and succeeded
    static std::string getResponceData(eng::HttpResponse* response);           // the body bytes
    // The body as JSON, into `json`; false (and logged) for a body that is no JSON or nests
    // deeper than any answer of the protocol.
    static bool getResponceJson(eng::HttpResponse* response, rapidjson::Document& json);

    // the handlers, one per report
    static void responceInstallLogging(eng::HttpClient* client, eng::HttpResponse* response);
    static void responceAccessLogging(eng::HttpClient* client, eng::HttpResponse* response);
    static void responceReferrerLogging(eng::HttpClient* client, eng::HttpResponse* response);
    static void responceAdvertisingLogging(eng::HttpClient* client, eng::HttpResponse* response);
    static void responceCpClickLogging(eng::HttpClient* client, eng::HttpResponse* response);
    static void responceCpExposeLogging(eng::HttpClient* client, eng::HttpResponse* response);
};
