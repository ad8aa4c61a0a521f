#include "engine/FileUtils.h"
#include "engine/KeyValueStore.h"
#include "support/SaveCrashDriver.h"
#include "support/SaveSnapshot.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

using test::SaveSnapshot;

constexpr int kDefaultKills = 500;
constexpr uint64_t kDefaultSeed = 20261222;
constexpr int kSessionsPerDirectory = 25;  // then a first launch again, in a fresh directory
constexpr double kShortestDelay = 1e-6, kLongestDelay = 30e-3;  // seconds after the anchor line

// A count from the environment, for longer runs by hand (`./run crash 20000`).
uint64_t fromEnvironment(const char* name, uint64_t fallback) {
    const char* text = std::getenv(name);
    if (!text || !*text) return fallback;
    char* end = nullptr;
    const unsigned long long value = std::strtoull(text, &end, 10);
    return end && *end == '\0' ? value : fallback;
}

// What one killed session tells about the files: the states they may legally be in.
struct Verdict {
    std::vector<SaveSnapshot> legal;  // the finished writes, then that plus the write in flight
    long lastBegun = -1;              // the last step the session started, -1 for none
    bool ready = false;               // the launch's creation of the save file had finished
    bool dbInFlight = false, kvInFlight = false;
    std::string problem;              // a session that broke the rules of its own channel
};

Verdict judge(const SaveSnapshot& before, const std::vector<std::string>& lines) {
    Verdict v;
    SaveSnapshot finished = before;
    std::optional<SaveSnapshot> flight;
    for (const std::string& line : lines) {
        std::istringstream words(line);
        std::string word;
        words >> word;
        if (line == "boot") continue;
        if (line == "ready") {
            v.ready = true;
            // A first launch leaves its default rows, and keeps any stored keys.
            if (finished.tables.empty()) {
                SaveSnapshot made = SaveSnapshot::defaults();
                made.keys = finished.keys;
                finished = made;
            }
        } else if (word == "begin") {
            long step = -1;
            std::string kind;
            words >> step >> kind;
            flight = finished;
            if (kind == "db") {
                std::string statement;
                std::getline(words, statement);
                if (!flight->apply(statement.substr(1))) v.problem = "a statement the model cannot follow: " + line;
            } else if (kind == "kv") {
                std::string key;
                int value = 0;
                words >> key >> value;
                flight->setKey(key, value);
            } else {
                v.problem = "an unknown step: " + line;
            }
            v.dbInFlight = kind == "db";
            v.kvInFlight = kind == "kv";
            v.lastBegun = step;
        } else if (word == "done") {
            long step = -1;
            int ok = 0;
            words >> step >> ok;
            if (!flight || step != v.lastBegun) v.problem = "an end without its start: " + line;
            else if (ok != 1) v.problem = "a write on a healthy disk failed: step " + std::to_string(step);
            else finished = *flight;
            flight.reset();
            v.dbInFlight = v.kvInFlight = false;
        } else {
            v.problem = "an unknown line: " + line;
        }
    }
    // Killed in the middle of the first launch's creation: nothing yet, or all of it.
    if (!v.ready && finished.tables.empty()) {
        flight = SaveSnapshot::defaults();
        flight->keys = finished.keys;
    }
    v.legal.push_back(finished);
    if (flight) v.legal.push_back(*flight);
    return v;
}

std::string tail(const std::string& file, std::size_t lines) {
    std::ifstream in(file);
    std::vector<std::string> all;
    for (std::string line; std::getline(in, line);) all.push_back(line);
    std::string out;
    for (std::size_t i = all.size() > lines ? all.size() - lines : 0; i < all.size(); ++i) out += all[i] + "\n";
    return out;
}

class SaveCrash : public ::testing::Test {
protected:
    void SetUp() override { writable = eng::FileUtils::instance().getWritablePath(); }
    void TearDown() override {
        eng::FileUtils::instance().setWritablePath(writable);
        eng::KeyValueStore::instance().resetForTests();
    }

    std::string writable;  // the test process's own, given back afterwards
    test::TempDir root;
};

}  // namespace

// The game's writes of progress (deaths, game overs, stage clears, purchases, the stored keys'
// flush) killed at random moments, hundreds of times, each session going on from the files the
// one before it left. After every kill the save file opens, is whole, holds one row per table,
// and holds exactly what the game had finished writing or that plus the write in flight; the
// stored keys read as the old file or the new one. A kill mid-write can cost the value being
// written and nothing else: no coin balance from earlier, no default.
TEST_F(SaveCrash, KilledWritesLeaveOnlyWhatTheGameWrote) {
    const uint64_t kills = fromEnvironment("ZELBRIN_CRASH_RUNS", kDefaultKills);
    const uint64_t seed = fromEnvironment("ZELBRIN_CRASH_SEED", kDefaultSeed);
    std::mt19937_64 random(seed);
    std::uniform_real_distribution<double> logDelay(std::log(kShortestDelay), std::log(kLongestDelay));
    std::bernoulli_distribution atBoot(0.15);

    const std::string errors = root.file("driver.log");
    test::SaveCrashDriver driver(ZELBRIN_SAVECRASH, errors);
    ASSERT_TRUE(driver.running()) << ZELBRIN_SAVECRASH;

    struct {
        uint64_t db = 0, kv = 0, landed = 0, beforeReady = 0, steps = 0, directories = 0, hotJournals = 0,
                 leftovers = 0;
    } seen;
    std::string directory;
    SaveSnapshot before;
    long nextStep = 0;

    // A flush killed before its rename leaves its temporary file; the target never sees it.
    auto countLeftovers = [&] {
        if (directory.empty()) return;
        for (const auto& entry : std::filesystem::directory_iterator(directory))
            seen.leftovers += entry.path().filename().string().rfind(".preferences.txt.tmp", 0) == 0;
    };
    for (uint64_t run = 0; run < kills; ++run) {
        const bool fresh = run % kSessionsPerDirectory == 0;
        if (fresh) {
            countLeftovers();
            directory = root.file("d" + std::to_string(seen.directories++));
            std::filesystem::create_directories(directory);
            before = SaveSnapshot::nothing();
            nextStep = 0;
        }
        // The first session in a directory is killed around the creation of the save file;
        // later ones mostly while they write progress.
        const bool boot = fresh || atBoot(random);
        const auto delay = std::chrono::nanoseconds(static_cast<int64_t>(std::exp(logDelay(random)) * 1e9));

        test::SaveCrashDriver::Session session;
        std::string problem;
        ASSERT_TRUE(driver.killAfter(directory, nextStep, boot ? "boot" : "ready", delay, session, problem))
            << "run " << run << ": " << problem << "\n" << tail(errors, 20);
        ASSERT_TRUE(session.killed) << "run " << run << " ended by itself: " << session.ending << "\n"
                                    << tail(errors, 20);

        // An older build's rollback journal, or the write-ahead log a killed session left unmerged.
        std::error_code noLog;
        seen.hotJournals += std::filesystem::exists(directory + "/save.sqlite-journal") ||
                            std::filesystem::file_size(directory + "/save.sqlite-wal", noLog) > 0;
        const Verdict verdict = judge(before, session.lines);
        ASSERT_EQ(verdict.problem, "") << "run " << run;
        const SaveSnapshot found = SaveSnapshot::read(directory, root.file("scratch"));

        std::string legal;
        for (const SaveSnapshot& s : verdict.legal) legal += s.describe() + "or\n";
        std::string said;
        for (const std::string& line : session.lines) said += "  " + line + "\n";
        const std::string context = "run " + std::to_string(run) + " (seed " + std::to_string(seed) + ", killed " +
                                    std::to_string(delay.count()) + " ns after \"" + (boot ? "boot" : "ready") +
                                    "\") announced:\n" + said + "the files hold:\n" + found.describe() +
                                    "the game had written:\n" + legal;
        ASSERT_EQ(found.problem, "") << context;
        if (verdict.ready) {
            for (const char* table : {"UserTable", "CharacterTable", "UpgradeTable"}) {
                const std::size_t rows = found.tables.count(table) ? found.tables.at(table).size() : 0u;
                ASSERT_EQ(rows, 1u) << table << "\n" << context;
            }
        }
        bool isLegal = false;
        for (const SaveSnapshot& s : verdict.legal) isLegal = isLegal || s == found;
        ASSERT_TRUE(isLegal) << context;

        seen.db += verdict.dbInFlight;
        seen.kv += verdict.kvInFlight;
        seen.landed += verdict.legal.size() > 1 && found == verdict.legal.back() && !(found == verdict.legal.front());
        seen.beforeReady += !verdict.ready;
        if (verdict.lastBegun >= 0) {
            seen.steps += static_cast<uint64_t>(verdict.lastBegun + 1 - nextStep);
            nextStep = verdict.lastBegun + 1;
        }
        before = found;
    }
    countLeftovers();

    std::cout << "[ figures  ] " << kills << " sessions killed (seed " << seed << "): " << seen.db
              << " in a save-file write, " << seen.kv << " in a stored-key flush, " << seen.beforeReady
              << " before the launch's creation finished; " << seen.landed << " writes in flight had landed; "
              << seen.hotJournals << " journals or logs left for the next launch to take up; " << seen.steps
              << " writes in " << seen.directories << " first launches; " << seen.leftovers
              << " temporary preference files left behind; nothing lost\n";
    RecordProperty("kills", static_cast<int>(kills));
    // A harness whose kills all fell between writes would prove nothing.
    EXPECT_GT(seen.db, kills / 10);
    EXPECT_GT(seen.kv, kills / 20);
}
