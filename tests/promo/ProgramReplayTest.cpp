#include "support/PromoWorld.h"
#include "support/Shell.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using test::readFile;

std::string base64(const std::string& bytes) {
    static const char* kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        uint32_t n = static_cast<uint32_t>(static_cast<unsigned char>(bytes[i])) << 16;
        if (i + 1 < bytes.size()) n |= static_cast<uint32_t>(static_cast<unsigned char>(bytes[i + 1])) << 8;
        if (i + 2 < bytes.size()) n |= static_cast<unsigned char>(bytes[i + 2]);
        out += kAlphabet[(n >> 18) & 63];
        out += kAlphabet[(n >> 12) & 63];
        out += i + 1 < bytes.size() ? kAlphabet[(n >> 6) & 63] : '=';
        out += i + 2 < bytes.size() ? kAlphabet[n & 63] : '=';
    }
    return out;
}

class ProgramReplayTest : public test::PromoWorld {
protected:
    struct Outcome {
        int status = -1;
        std::string out;  // the report
        std::string err;
    };
    Outcome run(const std::string& args) {
        const std::string errFile = dataDir() + "/stderr.txt";
        const std::string command = std::string(ZELBRIN_PROGRAM) + " --headless " + args + " --report - 2>" + errFile;
        Outcome o;
        o.status = test::shell(command, o.out);
        o.err = readFile(errFile);
        return o;
    }
};

// A first launch recorded with the Java host against the promotion server plays back with
// neither: the answers, the host's results and the clock come from the file, and every
// checkpoint matches. One answer's body changed in the file makes the game take something
// else from it, and the replay names the frame where that shows; an address of its own makes
// the game ask for other addresses, and the replay names the request and its frame.
TEST_F(ProgramReplayTest, ARecordedPromotionPlaysBackWithoutServerOrHostAndATamperedAnswerIsCaught) {
    startServer("three-pages");
    const std::string rec = dataDir() + "/run.rec";
    Outcome recorded = run("--seed 3 --seconds 12 --java-host --data-dir " + dataDir() + "/data --promo-server " +
                           base() + " --record " + rec);
    ASSERT_EQ(recorded.status, 0) << recorded.err;
    const std::string text = readFile(rec);
    ASSERT_EQ(text.rfind("zelbrin-replay 2\n", 0), 0u);
    EXPECT_NE(text.find("\nhost 1 com/vornic/crossmarketing/CrossMarketing.getDeviceUniqueID text "), std::string::npos)
        << "the host's answers are in the file";
    EXPECT_NE(text.find("/e/c/12?rid=7\n"), std::string::npos) << "the exposure report was recorded";
    ASSERT_GE(requests().size(), 6u);
    const std::string origin = "promotion " + base();
    stopServer();

    Outcome replayed = run("--replay " + rec + " --verify");
    EXPECT_EQ(replayed.status, 0) << replayed.err;
    EXPECT_NE(replayed.out.find("\"result\": \"matched\""), std::string::npos) << replayed.out;
    EXPECT_NE(replayed.out.find("\"promotion shown\""), std::string::npos) << replayed.out;
    EXPECT_EQ(replayed.err.find("zelbrin host:"), std::string::npos) << "no Java host ran";

    // The access answer with one value changed.
    std::istringstream lines(text);
    std::string tampered, line;
    bool changed = false;
    while (std::getline(lines, line)) {
        if (!changed && line.rfind("answer ", 0) == 0 && line.find(" 2 200 ok ") != std::string::npos) {
            std::istringstream words(line);
            std::vector<std::string> w;
            for (std::string word; words >> word;) w.push_back(word);
            ASSERT_EQ(w.size(), 7u);
            const std::string body = R"({"badgePool": [], "interstitialInterval": 31})";
            line = w[0] + " " + w[1] + " " + w[2] + " " + w[3] + " " + w[4] + " " + base64(body) + " " + w[6];
            changed = true;
        }
        tampered += line + "\n";
    }
    ASSERT_TRUE(changed);
    const std::string bad = dataDir() + "/tampered.rec";
    std::ofstream(bad) << tampered;
    Outcome caught = run("--replay " + bad + " --verify");
    EXPECT_EQ(caught.status, 1);
    EXPECT_NE(caught.out.find("\"result\": \"differs\", \"frame\": 60"), std::string::npos) << caught.out;

    // The recording's promotion server moved: the first request is another address.
    std::string moved = text;
    ASSERT_NE(moved.find(origin), std::string::npos);
    moved.replace(moved.find(origin), origin.size(), "promotion http://127.0.0.2:9");
    std::ofstream(bad) << moved;
    caught = run("--replay " + bad + " --verify");
    EXPECT_EQ(caught.status, 1);
    EXPECT_NE(caught.out.find(
                  "\"result\": \"differs\", \"frame\": 1, \"reason\": \"the game asked for http://127.0.0.2:9/v3/l/"),
              std::string::npos)
        << caught.out;
    EXPECT_NE(caught.err.find("differs from the recording at frame 1: the game asked for"), std::string::npos)
        << caught.err;
}

}  // namespace
