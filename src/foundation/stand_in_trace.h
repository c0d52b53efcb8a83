#pragma once
// Stand-ins of subsystems that are not built yet report their calls here, so that a test can follow
// the order in which a caller uses them. Nothing listens unless a test sets the hook.

#include <functional>

inline std::function<void(const char* call)> standInTrace;

inline void TraceStandIn(const char* call) {
    if (standInTrace) standInTrace(call);
}
