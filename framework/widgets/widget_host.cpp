// The process-wide widget host pointer.
#include "framework/widgets/widget_host.h"

#include <atomic>

namespace Kit {

namespace {

std::atomic<WidgetHost*> gWidgetHost{nullptr};

}  // namespace

WidgetHost::~WidgetHost() = default;

WidgetHost* GetWidgetHost() { return gWidgetHost.load(std::memory_order_acquire); }

WidgetHost* SetWidgetHost(WidgetHost* host) { return gWidgetHost.exchange(host, std::memory_order_acq_rel); }

}  // namespace Kit
