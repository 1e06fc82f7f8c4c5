// The application's own message type: a code and a 32-byte parameter stream.
#pragma once
#include "GEBase/DataStream.h"

#include <cstdint>

struct AppMsg {
    FXDataStream<32> params;
    uint32_t code = 0;
};
