// startup_trace.h: the time of each start-up step on standard error, when the
// environment variable KETTAVO_TRACE_STARTUP is set (to anything but "0"),
// to find where a slow or stalled start spends its time.
#pragma once

#include <string_view>

// Writes "kettavo-startup: <ms since the first step> ms (+<ms since the last
// step>) <step>" and flushes it, so a start that stalls shows the step it
// stalled after. Does nothing unless asked for.
void trace_startup(std::string_view step);
