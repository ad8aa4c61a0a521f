#include "support/PromoWorld.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace {

class ProgramLoginTest : public test::PromoWorld {};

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

}  // namespace
