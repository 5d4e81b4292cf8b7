// stub_canvas_metrics.cpp: pointer_mapping.cpp asks the page for its canvas
// metrics; outside the browser there is no page.
#include "pointer_mapping.h"

std::optional<CanvasMetrics> get_web_canvas_metrics() { return std::nullopt; }
