/*
 * Turns a count of finished frames into progress lines on a stream the caller owns. The caller
 * passes running totals to update(), which decides whether a line is due and estimates the time
 * left, and ends with finish(), after which both calls do nothing. A terminal is throttled by time
 * and a log by tenths of the way; line() builds the text for both.
 */
#include "desktop/ProgressBar.h"

#include <algorithm>
#include <cmath>

// A total below 1 is raised to 1, so the divisions in update() are always defined. The clock for
// the estimate starts here.
ProgressBar::ProgressBar(std::string label, int64_t total, std::FILE* out, bool terminal)
    : label_(std::move(label)),
      total_(std::max<int64_t>(total, 1)),
      out_(out),
      terminal_(terminal),
      start_(Clock::now()),
      shown_(start_) {}

std::string ProgressBar::line(const std::string& label, int64_t done, int64_t total, double secondsLeft) {
    total = std::max<int64_t>(total, 1);
    done = std::clamp<int64_t>(done, 0, total);
    // Integer division rounds down, so the bar is full only at the end: 120 of 3600 frames gives
    // 120 * 30 / 3600 = 1 mark.
    int filled = static_cast<int>(done * kWidth / total);
    std::string bar(static_cast<std::size_t>(filled), '#');
    bar.append(static_cast<std::size_t>(kWidth - filled), '.');
    long left = std::lround(std::max(0.0, secondsLeft));
    char text[160];
    std::snprintf(text, sizeof text, "%s [%s] %lld/%lld frames, %ld:%02ld left", label.c_str(), bar.c_str(),
                  static_cast<long long>(done), static_cast<long long>(total), left / 60, left % 60);
    return text;
}

void ProgressBar::update(int64_t done) {
    if (finished_ || !out_) return;
    Clock::time_point now = Clock::now();
    if (terminal_) {
        // At most five redraws a second, but the final count is let through at once.
        if (now - shown_ < std::chrono::milliseconds(200) && done < total_) return;
    } else {
        int tenths = static_cast<int>(std::clamp<int64_t>(done * 10 / total_, 0, 10));
        // With 3600 frames, 359 is still tenth 0 and prints nothing, and 360 prints the first
        // line. A jump over several tenths prints one line.
        if (tenths <= tenthsShown_) return;
        tenthsShown_ = tenths;
    }
    shown_ = now;
    double elapsed = std::chrono::duration<double>(now - start_).count();
    // The average pace so far, carried forward: 900 of 3600 frames in 10 s leaves 2700 frames, or
    // 30 s. With no frame done there is no pace, and 0 is shown.
    double left = done > 0 ? elapsed / static_cast<double>(done) * static_cast<double>(total_ - done) : 0.0;
    std::string text = line(label_, done, total_, left);
    if (terminal_) {
        std::fprintf(out_, "\r%s\033[K", text.c_str());  // the rest of an older, longer line is wiped
    } else {
        std::fprintf(out_, "%s\n", text.c_str());
    }
    std::fflush(out_);
}

void ProgressBar::finish(int64_t done) {
    if (finished_ || !out_) return;
    if (terminal_) {
        // Setting the last drawing far into the past gets the final line through the 200 ms limit.
        shown_ = Clock::time_point{};
        update(done);
        std::fputc('\n', out_);
        std::fflush(out_);
    } else if (tenthsShown_ < 10) {
        std::fprintf(out_, "%s\n", line(label_, done, total_, 0.0).c_str());  // where a run that ended early stopped
        std::fflush(out_);
    }
    finished_ = true;
}
