#pragma once

#include <string>
#include <vector>

namespace eng {

// A system library opened at its first use instead of linked at every start, and its calls
// looked up by name. Its handle is kept until the process ends (a library's calls may still be
// running on another thread when its user goes away), so one is best held as a static.
class SharedLibrary {
public:
    explicit SharedLibrary(const char* name);  // opens it; opened() says whether that worked
    SharedLibrary(const SharedLibrary&) = delete;
    SharedLibrary& operator=(const SharedLibrary&) = delete;

    // ---- opening
    bool opened() const { return handle_ != nullptr; }
    const std::string& openError() const { return openError_; }  // the loader's reason, or empty

    // ---- its calls
    // Sets `function` to the call named `symbol`, or to null, noting the name as missing.
    template <typename Function>
    void find(Function*& function, const char* symbol) {
        function = reinterpret_cast<Function*>(address(symbol));
    }
    const std::vector<std::string>& missing() const { return missing_; }  // in the order looked up
    bool complete() const { return opened() && missing_.empty(); }         // opened, every call found

private:
    void* address(const char* symbol);

    void* handle_ = nullptr;            // never closed
    std::string openError_;             // why it did not open, when the loader said
    std::vector<std::string> missing_;  // the calls not found
};

}  // namespace eng
