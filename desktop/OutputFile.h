#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// A file the user named on the command line (the report, the frame log, the recording, a
// screenshot, a video). Whatever sits at that name keeps being what it is:
// - a regular file, or nothing yet: the new content goes to a hidden file beside it and
//   replaces it in one rename once complete, so a reader never sees half of it;
// - a symbolic link: followed, and its target handled by these same rules;
// - a device, a pipe or a socket: opened and written into as it is, never replaced;
// - a folder: refused.
// The game's own files (save, preferences, promotion files) do not come through here.
//
// A file that could not be written is remembered with its reason, so that the program can say so
// and exit non-zero once the run is over; writers of their own (the video) report into the same
// list. Main thread only.
class OutputFile {
public:
    enum class Mode {
        Whole,     // a regular file is replaced once the content is complete
        AsItGoes,  // a regular file is truncated and written in place, so a cut-off run leaves what it had
    };
    struct Failure {
        std::string what;    // the option that named it ("--report")
        std::string path;    // as the user gave it
        std::string reason;  // why it was not written
    };

    // opening: null, with the reason logged and remembered, when the file cannot be written
    static std::unique_ptr<OutputFile> open(const std::string& what, const std::string& path, Mode mode = Mode::Whole);
    ~OutputFile();  // closes as close() does, when not closed yet

    // writing: false once anything failed (remembered once, with the first reason)
    bool write(const void* data, std::size_t size);
    bool write(std::string_view text) { return write(text.data(), text.size()); }
    bool close();            // a replacement takes the target's place here; false when it could not
    bool failed() const { return failed_; }
    int descriptor() const { return fd_; }  // for writers that need one; -1 once closed
    const std::string& path() const { return path_; }

    // the whole content at once
    static bool writeWhole(const std::string& what, const std::string& path, std::string_view bytes);
    // a --screenshot, from the PNG's bytes (nothing: the picture could not be encoded)
    static bool writeScreenshot(const std::string& path, const std::optional<std::vector<uint8_t>>& png);

    // what could not be written in this run
    static void reportFailure(const std::string& what, const std::string& path, const std::string& reason);
    static const std::vector<Failure>& failures();
    static void clearFailures();

private:
    OutputFile(std::string what, std::string path) : what_(std::move(what)), path_(std::move(path)) {}
    void fail(const std::string& reason);

    std::string what_;       // the option, for messages
    std::string path_;       // the name as given
    std::string target_;     // where it lands once links are followed
    std::string temporary_;  // the hidden replacement beside the target; empty when written in place
    int fd_ = -1;            // open while writing
    bool failed_ = false;    // something went wrong: the target keeps what it had, or is incomplete
};
