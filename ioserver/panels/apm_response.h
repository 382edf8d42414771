#pragma once
// What a queued command means until the panel answers it: the APM that queued it, what the
// line does and the point it concerns. The record travels inside the packet's callback, so it
// goes with the packet however the packet ends (answered, timed out, given up, cleared).
namespace orvessa {

class IOApm;

enum ResponseCode {
    RESPONSE_OUTPUT_OFF = 0,
    RESPONSE_OUTPUT_ON = 1,
    RESPONSE_PULSE = 2,
    RESPONSE_READER_LOCK = 3,
    RESPONSE_READER_UNLOCK = 4,
    RESPONSE_QUERY = 5,
    RESPONSE_WARM_RESTART = 6,
    RESPONSE_COLD_RESTART = 7,
};

struct apmresponse {
    IOApm *apm = nullptr;
    int code = 0;  // a ResponseCode
    int value = 0; // the point address the line concerns (0 for restarts)
};

} // namespace orvessa
