// The global transfer object: texts and flags only, no transfer operations; its destructor waits while busy.
#pragma once

#include <atomic>
#include <string>

namespace Kit {

class HTTPTransfer {
public:
    HTTPTransfer();
    ~HTTPTransfer();
    HTTPTransfer(const HTTPTransfer&) = delete;
    HTTPTransfer& operator=(const HTTPTransfer&) = delete;

    int mTransferId;
    int mResult = 0;
    std::string mFrom;
    std::string mTo;
    std::string mHost;
    std::string mPath;
    std::string mTransferPending;
    std::string mContent;
    int mPort = 0;
    std::string mSendData;
    int mContentLength = 0;
    std::string mResultText;
    bool mDone = false;
    // Set while a transfer runs on another thread; the destructor waits for it to clear.
    std::atomic<bool> mBusy{false};
    std::atomic<bool> mAbort{false};
    std::atomic<bool> mExiting{false};
    int mDemoLastKick = 1;
    int mDemoLastResult = 1;
};

extern HTTPTransfer gHTTPTransfer;

}  // namespace Kit
