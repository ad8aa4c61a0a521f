#include "support/UnprivilegedFiles.h"

#include <sys/fsuid.h>
#include <unistd.h>

namespace test {

namespace {
constexpr int kNobody = 65534;
}

UnprivilegedFiles::UnprivilegedFiles() {
    if (::geteuid() != 0) {
        active_ = true;
        return;
    }
    // Leaving the root filesystem identity drops the capabilities that bypass permissions,
    // for this thread only; taking it back restores them.
    ::setfsuid(kNobody);
    switched_ = ::setfsuid(-1) == kNobody;
    active_ = switched_;
}

UnprivilegedFiles::~UnprivilegedFiles() {
    if (switched_) ::setfsuid(0);
}

}  // namespace test
