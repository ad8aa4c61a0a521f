#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>

// How far a long headless job has come, on standard error: a bar, the frames done and to do,
// and the time left at the pace so far. On a terminal the line is redrawn in place a few
// times a second; into a log it is a line of its own every tenth of the way, so a log gets
// ten lines, not thousands.
class ProgressBar {
public:
    static constexpr int64_t kLongRun = 60 * 60;  // frames: a minute of game time
    static constexpr int kWidth = 30;             // characters of the bar

    // Whether a run of `total` frames shows its progress: always on a terminal, into a log only
    // when it is long.
    static bool wanted(int64_t total, bool terminal) { return total > 0 && (terminal || total >= kLongRun); }

    ProgressBar(std::string label, int64_t total, std::FILE* out, bool terminal);

    void update(int64_t done);  // frames done so far
    void finish(int64_t done);  // the last line, ended

    // The line as it is shown: "label [#####.....] 120/3600 frames, 0:12 left".
    static std::string line(const std::string& label, int64_t done, int64_t total, double secondsLeft);

private:
    using Clock = std::chrono::steady_clock;

    std::string label_;         // what is being done
    int64_t total_ = 0;         // frames to do in all
    std::FILE* out_ = nullptr;  // not owned
    bool terminal_ = false;     // redrawn in place
    Clock::time_point start_;   // when the first frame was done
    Clock::time_point shown_;   // when the line was last drawn
    int tenthsShown_ = 0;       // into a log: the tenths of the way written so far
    bool finished_ = false;
};
