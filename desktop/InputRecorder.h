#pragma once

#include "desktop/FrameDriver.h"
#include "desktop/Options.h"
#include "desktop/OutputFile.h"
#include "desktop/Recording.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

// Writes a run down as it goes (--record FILE): the seed and the launch first, then every input
// the game is handed with its frame, whoever gave it (the window, the autopilot), the window
// going to the background and back, the wall clock's seconds, every HTTP request and answer,
// every host call's result and every host report, and the game's digest every 60 frames. It
// hears them where the engine hands them out, so it sees exactly what the game sees and changes
// none of it. The file is flushed at every digest, so a run that is cut
// off still leaves a recording that plays up to there.
class InputRecorder : public FrameDriver, public eng::OutsideWorld::Listener {
public:
    // Before the seeding: a run without --seed gets one here, so that the file can hold it.
    // Nothing, and the reason in `error`, when the file cannot be written.
    static std::unique_ptr<InputRecorder> create(Options& options, std::string& error);
    ~InputRecorder() override;

    // the frame loop
    void beforeFrame(int64_t frame) override;
    void afterFrame(int64_t frame) override;

    // the run's outcome: the end line goes in here, as the run is over
    void addToReport(RunReport& report) const override;
    int exitCode() const override { return writeFailed_ ? 1 : 0; }

    // the outside world, as it is handed over
    void httpRequested(uint64_t id, const std::string& url) override;
    void httpAnswered(uint64_t id, const eng::OutsideWorld::HttpAnswer& answer) override;
    void hostAnswered(const std::string& method, const eng::OutsideWorld::HostAnswer& answer) override;
    void hostReported(const std::string& name, const std::string& text) override;

private:
    explicit InputRecorder(std::unique_ptr<OutputFile> file) : file_(std::move(file)) {}
    void write(const std::string& line) const;
    void flush() const;  // what is held goes to the file
    void heard(const Recording::Event& event);

    std::unique_ptr<OutputFile> file_; // the recording, open for the whole run
    mutable std::string held_;         // lines not yet written to the file
    int64_t events_ = 0;               // inputs written
    int64_t checkpoints_ = 0;          // digests written
    int64_t exchanges_ = 0;            // outside entries written
    int64_t lastFrame_ = 0;            // the latest frame stepped
    int64_t lastSecond_ = -1;          // the wall clock's second last written
    mutable bool ended_ = false;       // the end line is written
    mutable bool writeFailed_ = false; // a line could not be written: the recording is incomplete
};
