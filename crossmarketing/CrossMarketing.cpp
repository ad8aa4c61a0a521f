#include "crossmarketing/CrossMarketing.h"

CrossMarketing* CrossMarketing::getInstance() {
    // Lives until the process ends: promotion answers may arrive while scenes are torn down.
    static auto* client = new CrossMarketing();
    return client;
}

void CrossMarketing::initialize(const std::string&, const std::string&, const std::string&, const std::string&) {}
