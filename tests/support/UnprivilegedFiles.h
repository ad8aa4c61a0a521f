#pragma once

namespace test {

// While it lives, file permissions apply to this thread even when the tests run as root, so a
// read-only directory really refuses writes.
class UnprivilegedFiles {
public:
    UnprivilegedFiles();
    ~UnprivilegedFiles();
    UnprivilegedFiles(const UnprivilegedFiles&) = delete;
    UnprivilegedFiles& operator=(const UnprivilegedFiles&) = delete;

    bool active() const { return active_; }  // false: permissions could not be made to apply

private:
    bool switched_ = false;  // the filesystem identity was changed and must be given back
    bool active_ = false;    // permission checks are in force now
};

}  // namespace test
