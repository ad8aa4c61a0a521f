#include "platform/GSCommunicator.h"

void GSCommunicator::reconnect() {}
