// Construction numbering and the busy wait of the global transfer object.
#include "framework/app/http_transfer.h"

#include "platform/clock.h"

namespace Kit {
namespace {
int gNextTransferId = 1;
}

HTTPTransfer gHTTPTransfer;

HTTPTransfer::HTTPTransfer() : mTransferId(gNextTransferId++) {}

HTTPTransfer::~HTTPTransfer()
{
    mAbort = true;
    mExiting = true;
    while (mBusy.load(std::memory_order_acquire))
        Platform::SleepMs(20);
}

}  // namespace Kit
