// zelbrin_savecrash: writes progress the way a long session of play does, forever, so that a
// harness can kill it at any moment and look at what survived.
//
//   zelbrin_savecrash DIRECTORY FIRST_STEP
//   zelbrin_savecrash --serve        sessions on request, see serve()
//
// DIRECTORY becomes the writable directory (the save database and the preferences live there).
// Each step is one of the game's own writes: an update of the save file through SaveDatabase with
// the game's statements, or a stored key through StoredKeys, which flushes the key-value store.
// Values depend only on the step's number, so a run that starts at FIRST_STEP writes what a run
// killed just before that step would have gone on to write.
//
// Every step is announced on standard output before it starts and again once it has returned,
// each line in one write(2) of its own, so that whatever the moment of the kill the harness
// knows which values were finished and which one was in flight:
//   boot                       the first launch's creation of the save file starts
//   ready                      it is done; steps follow
//   boot failed                the save file could not be made whole; nothing more is written
//   begin N db STATEMENT       STATEMENT is the exact text sent to the save file
//   begin N kv KEY VALUE       the key is set and the store flushed
//   done N OK                  OK is 1 when the write reported success

#include "engine/FileUtils.h"
#include "engine/KeyValueStore.h"
#include "engine/Log.h"
#include "save/SaveDatabase.h"
#include "save/SaveStatements.h"
#include "save/StoredKeys.h"

#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace {

// One line on the harness's channel; a line shorter than a pipe's atomic size arrives whole or
// not at all.
void announce(const std::string& line) {
    std::string text = line + "\n";
    const char* at = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        ssize_t n = ::write(STDOUT_FILENO, at, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) std::_Exit(3);  // the harness is gone: nobody is left to tell
        at += n;
        left -= static_cast<std::size_t>(n);
    }
}

std::string sqlOf(const char* statement, std::initializer_list<int> values) {
    std::optional<std::string> text =
        SaveDatabase::format(statement, std::span<const int>(values.begin(), values.size()));
    return text ? *text : std::string("unformattable ") + statement;
}

// The writes of one round of play, in the order the game makes them, numbered within the round.
constexpr int kStepsPerRound = 14;

// A round's values: every round writes values no earlier round wrote, so a value that survives
// from the wrong moment shows.
struct Round {
    long r;
    int coin(int phase) const { return static_cast<int>(3000 + (r * 4 + phase) % 2000000000); }
    int stage() const { return static_cast<int>(2 + r % 1000); }
    int level(int i) const { return static_cast<int>((r + i) % 6); }
};

bool dbStep(long step, const char* statement, std::initializer_list<int> values,
            bool (*write)(std::initializer_list<int>)) {
    announce("begin " + std::to_string(step) + " db " + sqlOf(statement, values));
    return write(values);
}

bool kvStep(long step, const char* key, int value) {
    announce("begin " + std::to_string(step) + " kv " + key + " " + std::to_string(value));
    return StoredKeys::write(key, value);
}

int at(std::initializer_list<int> v, std::size_t i) { return *(v.begin() + i); }

bool perform(long step) {
    const Round k {step / kStepsPerRound};
    switch (step % kStepsPerRound) {
    // a death: the count is stored at once, then the game-over layer banks the coins
    case 0:
        return kvStep(step, StoredKeys::kGameOver, static_cast<int>(1 + k.r % 9));
    case 1:
        return dbStep(step, SaveStatements::kUpdateGameOver, {k.coin(0)}, [](std::initializer_list<int> v) {
            return SaveDatabase::write(SaveStatements::kUpdateGameOver, at(v, 0));
        });
    // a stage cleared: coins and gain, then the stages, then the death count starts again
    case 2:
        return dbStep(step, SaveStatements::kUpdateCoinAndGain, {k.coin(1), static_cast<int>(k.r % 500)},
                      [](std::initializer_list<int> v) {
                          return SaveDatabase::write(SaveStatements::kUpdateCoinAndGain, at(v, 0), at(v, 1));
                      });
    case 3:
        return dbStep(step, SaveStatements::kUpdateStages, {k.stage() + 1, k.stage()},
                      [](std::initializer_list<int> v) {
                          return SaveDatabase::write(SaveStatements::kUpdateStages, at(v, 0), at(v, 1));
                      });
    case 4:
        return kvStep(step, StoredKeys::kGameOver, 0);
    case 5:
        return dbStep(step, SaveStatements::kUpdateBoss, {static_cast<int>(k.r % 7)}, [](std::initializer_list<int> v) {
            return SaveDatabase::write(SaveStatements::kUpdateBoss, at(v, 0));
        });
    // an item bought on the upgrade screen: the goods, the cheapest price and the badge, the balance
    case 6:
        return dbStep(step, SaveStatements::kUpdateUpgrade,
                      {static_cast<int>(k.r % 2), k.level(0), k.level(1), k.level(2), k.level(3), k.level(4),
                       k.level(5), k.level(6), k.level(7), k.level(8), k.level(9), k.level(10), k.level(11),
                       k.level(12), k.level(13), k.level(14), k.level(15), k.level(16), k.level(17), k.level(18)},
                      [](std::initializer_list<int> v) {
                          return SaveDatabase::write(SaveStatements::kUpdateUpgrade, at(v, 0), at(v, 1), at(v, 2),
                                                     at(v, 3), at(v, 4), at(v, 5), at(v, 6), at(v, 7), at(v, 8),
                                                     at(v, 9), at(v, 10), at(v, 11), at(v, 12), at(v, 13), at(v, 14),
                                                     at(v, 15), at(v, 16), at(v, 17), at(v, 18), at(v, 19));
                      });
    case 7:
        return kvStep(step, StoredKeys::kLessCost, static_cast<int>(1000 * (1 + k.r % 6)));
    case 8:
        return kvStep(step, StoredKeys::kEnableUpgrade, static_cast<int>(k.r % 2));
    case 9:
        return dbStep(step, SaveStatements::kUpdateCoin, {k.coin(2)}, [](std::initializer_list<int> v) {
            return SaveDatabase::write(SaveStatements::kUpdateCoin, at(v, 0));
        });
    // a part or skill bought: the equipment, then the balance
    case 10:
        return dbStep(step, SaveStatements::kUpdateCharacter,
                      {k.level(0) % 4, k.level(1) % 4, k.level(2) % 4, static_cast<int>(k.r % 2),
                       static_cast<int>((k.r / 2) % 2), static_cast<int>((k.r / 3) % 2),
                       static_cast<int>((k.r / 5) % 2)},
                      [](std::initializer_list<int> v) {
                          return SaveDatabase::write(SaveStatements::kUpdateCharacter, at(v, 0), at(v, 1), at(v, 2),
                                                     at(v, 3), at(v, 4), at(v, 5), at(v, 6));
                      });
    case 11:
        return dbStep(step, SaveStatements::kUpdateCoin, {k.coin(3)}, [](std::initializer_list<int> v) {
            return SaveDatabase::write(SaveStatements::kUpdateCoin, at(v, 0));
        });
    // the sound switches in the pause menu, and the title counting the session
    case 12:
        return dbStep(step, SaveStatements::kUpdateSound, {static_cast<int>(k.r % 2), static_cast<int>((k.r / 2) % 2)},
                      [](std::initializer_list<int> v) {
                          return SaveDatabase::write(SaveStatements::kUpdateSound, at(v, 0), at(v, 1));
                      });
    default:
        return kvStep(step, StoredKeys::kGameCount, static_cast<int>(k.r + 1));
    }
}

std::optional<long> number(std::string_view text) {
    long value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < 0) return std::nullopt;
    return value;
}

// One session as a launch of the game has it; it only ends when it is killed.
[[noreturn]] void session(const char* directory, long firstStep) {
    // The game's log lines go to standard error, out of the channel's way.
    if (!eng::FileUtils::instance().setWritablePath(directory)) {
        announce("boot failed");
        std::_Exit(1);
    }
    announce("boot");
    // As at every launch: the save file is made whole, the stored keys are read.
    if (!SaveDatabase::createDefaults()) {
        announce("boot failed");
        std::_Exit(1);
    }
    eng::KeyValueStore::instance().getIntegerForKey(StoredKeys::kFirstStart);
    announce("ready");

    for (long step = firstStep;; ++step) {
        const bool ok = perform(step);
        announce("done " + std::to_string(step) + " " + (ok ? "1" : "0"));
    }
}

// Starting a program that loads the whole game library takes tens of milliseconds, most of it in
// the loader; a harness that kills hundreds of sessions asks this one process for each of them
// instead. Each session is a fresh fork made before anything of the game was touched, so it
// starts as a launch does, and shares standard output with the server:
//   run DIRECTORY FIRST_STEP    (from the harness) a session starts
//   pid N                       its process, to be killed by number
//   exit N killed S | exit N status C   it has ended, and every line it wrote came before this
[[noreturn]] void serve() {
    char request[4096];
    while (std::fgets(request, sizeof request, stdin)) {
        std::string_view line(request);
        if (!line.empty() && line.back() == '\n') line.remove_suffix(1);
        const std::size_t space = line.rfind(' ');
        if (line.substr(0, 4) != "run " || space == std::string_view::npos || space < 4) {
            announce("refused " + std::string(line));
            continue;
        }
        const std::string directory(line.substr(4, space - 4));
        const std::optional<long> first = number(line.substr(space + 1));
        if (!first) {
            announce("refused " + std::string(line));
            continue;
        }
        const pid_t child = ::fork();
        if (child < 0) {
            announce("refused fork failed");
            continue;
        }
        if (child == 0) session(directory.c_str(), *first);
        announce("pid " + std::to_string(child));
        int status = 0;
        while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
        announce("exit " + std::to_string(child) +
                 (WIFSIGNALED(status) ? " killed " + std::to_string(WTERMSIG(status))
                                      : " status " + std::to_string(WEXITSTATUS(status))));
    }
    std::_Exit(0);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::string_view(argv[1]) == "--serve") serve();
    if (argc != 3 || !number(argv[2])) {
        std::fprintf(stderr, "usage: zelbrin_savecrash DIRECTORY FIRST_STEP | zelbrin_savecrash --serve\n");
        return 2;
    }
    session(argv[1], *number(argv[2]));
}
