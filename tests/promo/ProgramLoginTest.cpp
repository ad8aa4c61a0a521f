#include "support/PromoWorld.h"

#include <rapidjson/document.h>

#include <pthread.h>
#include <sched.h>
#include <sys/wait.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

class ProgramLoginTest : public test::PromoWorld {
protected:
    // The program's report on standard output for a headless run from a fresh save of its own.
    std::string headlessReport(const std::string& data, const std::string& extra = "", const std::string& prefix = "") {
        const std::string command = prefix + std::string(ZELBRIN_PROGRAM) +
                                    " --headless --seed 5 --seconds 8 --report - --data-dir " + dataDir() + "/" + data +
                                    " --promo-server " + base() + " " + extra + " 2>/dev/null";
        std::string out;
        FILE* pipe = popen(command.c_str(), "r");
        if (!pipe) return out;
        char buffer[4096];
        std::size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
        int status = pclose(pipe);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command;
        return out;
    }
};

// The desktop program started from outside logs in at boot to the server its environment
// names, and keeps the id it is given.
TEST_F(ProgramLoginTest, TheProgramRegistersWithTheServerItsEnvironmentNames) {
    startServer("default");
    const std::string data = dataDir() + "/program";
    const std::string command = "ZELBRIN_PROMO_SERVER=" + base() + " " + ZELBRIN_PROGRAM +
                                " --headless --frames 900 --data-dir " + data + " >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::vector<std::string> paths = requests();
    ASSERT_FALSE(paths.empty());
    EXPECT_EQ(paths[0], "/v3/l/30719/i/android/ZZ/00000000-0000-0000-0000-000000000000")
        << "no host: the unknown country and installation";
}

// Headless, a first launch sees what a player in real time sees: the install answer before the
// title is built, the promotion on the title, its exposure reported. The story is the same
// on every run and on a machine busy with other work, and a slow network only moves it later.
TEST_F(ProgramLoginTest, AHeadlessFirstLaunchShowsThePromotionTheSameWayAtAnyMachineSpeed) {
    startServer("default");
    auto story = [](const std::string& json) {
        rapidjson::Document d;
        d.Parse(json.c_str());
        EXPECT_FALSE(d.HasParseError()) << json;
        std::string out;
        if (d.HasParseError() || !d.HasMember("events")) return out;
        for (const auto& e : d["events"].GetArray()) {
            out += std::to_string(e["frame"].GetInt64()) + " " + e["name"].GetString();
            if (e.HasMember("detail")) out += " " + std::to_string(e["detail"].GetInt());
            out += "\n";
        }
        return out + "scene " + d["scene"].GetString() + "\n";
    };
    const std::string calm = story(headlessReport("calm"));
    EXPECT_NE(calm.find("promotion exposed 7"), std::string::npos) << calm;
    EXPECT_NE(calm.find("promotion shown 1"), std::string::npos) << calm;
    std::vector<std::string> paths = requests();
    ASSERT_GE(paths.size(), 4u);
    EXPECT_EQ(paths[1], "/v3/l/30719/u-1/a");
    // The exposure report and the promotion's pictures are fetched side by side: either may reach
    // the server last.
    EXPECT_NE(std::find(paths.begin() + 2, paths.end(), "/v3/l/30719/u-1/e/c/12?rid=7"), paths.end());

    EXPECT_EQ(story(headlessReport("again")), calm);
    {
        // The program shares one core with three threads that never rest. Only that core is
        // loaded, so that tests running beside this one keep their pace.
        cpu_set_t allowed;
        CPU_ZERO(&allowed);
        ASSERT_EQ(sched_getaffinity(0, sizeof allowed, &allowed), 0);
        int core = -1;
        for (int c = 0; c < CPU_SETSIZE; ++c)
            if (CPU_ISSET(c, &allowed)) core = c;
        ASSERT_GE(core, 0);
        std::atomic<bool> stop{false};
        std::vector<std::thread> busy;
        for (int i = 0; i < 3; ++i) {
            busy.emplace_back([&stop] {
                volatile uint64_t x = 0;
                while (!stop.load(std::memory_order_relaxed)) x = x + 1;
            });
            cpu_set_t one;
            CPU_ZERO(&one);
            CPU_SET(core, &one);
            pthread_setaffinity_np(busy.back().native_handle(), sizeof one, &one);
        }
        const std::string loaded = story(headlessReport("loaded", "", "taskset -c " + std::to_string(core) + " "));
        stop = true;
        for (std::thread& t : busy) t.join();
        EXPECT_EQ(loaded, calm);
    }
    const std::string slow = story(headlessReport("slow", "--net-latency 30"));
    EXPECT_NE(slow, calm);
    EXPECT_NE(slow.find("promotion shown 1"), std::string::npos) << slow;
}

}  // namespace
