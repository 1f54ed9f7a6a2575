#include "rtc/CallBridge.h"

CallBridge::~CallBridge() = default;
