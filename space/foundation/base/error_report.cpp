// The error-report store: one stack of context lines per thread, and the hook every report goes through.
#include "space/foundation/base/error_report.h"

#include <cstdio>
#include <cstring>
#include <mutex>

ErrorReportHandler gErrorReportHandler = nullptr;
int gErrorReportHandlerArg = 0;

namespace {

constexpr char kStackOverflow[] = "Error report stack overflow";
constexpr char kBufferOverflow[] = "Error report buffer overflow";
static_assert(sizeof(kBufferOverflow) <= kErrorReportBufferSize - kErrorReportFormatRoom);
static_assert(sizeof(kStackOverflow) <= kErrorReportBufferSize - kErrorReportFormatRoom);

// The texts of the live entries one after another, each NUL-terminated, in push order.
struct SReportStore {
    char buffer[kErrorReportBufferSize];
    int writePos = 0;
    int offsets[kErrorReportSlots + 1] = {};
    int count = 0;
    // Pushes made while the overflow marker held the last slot; their pops only count this down.
    int unslotted = 0;
};

// Each thread (main thread, level loader) keeps its own stack, so their contexts never mix.
thread_local SReportStore tStore;

// Serialises the hook: one report at a time is shown, whichever thread makes it. Recursive, because a hook
// may itself report (an underflow while popping, a failed check inside the box).
std::recursive_mutex& HookLock()
{
    static std::recursive_mutex lock;
    return lock;
}

void CallHook()
{
    std::lock_guard<std::recursive_mutex> hold(HookLock());
    if (gErrorReportHandler != nullptr) {
        gErrorReportHandler(gErrorReportHandlerArg);
    }
}

// Stores a fixed marker text at the write position without advancing it, in the next slot.
void PushMarker(SReportStore& store, const char* text, size_t size)
{
    store.offsets[store.count] = store.writePos;
    std::memcpy(store.buffer + store.writePos, text, size);
    ++store.count;
}

// Pops the newest entry; on an empty stack the caller reports the underflow.
bool PopEntry(SReportStore& store)
{
    if (store.unslotted > 0) {
        --store.unslotted;
        return true;
    }
    if (store.count == 0) {
        return false;
    }
    --store.count;
    store.writePos = store.offsets[store.count];
    return true;
}

// Pops, reporting a pop of an empty stack.
void PopOrReportUnderflow()
{
    if (!PopEntry(tStore)) {
        ReportError("Error report stack underflow");
    }
}

// Pops the report entry even when the hook leaves by an exception.
struct SPopOnExit {
    ~SPopOnExit() { PopOrReportUnderflow(); }
};

}  // namespace

void SetErrorReportHandler(ErrorReportHandler handler, int argument)
{
    std::lock_guard<std::recursive_mutex> hold(HookLock());
    gErrorReportHandler = handler;
    gErrorReportHandlerArg = argument;
}

bool PushErrorReport(const char* format, va_list args)
{
    SReportStore& store = tStore;
    if (store.count > kErrorReportSlots) {
        // The marker already holds the last slot: this push has no slot, so count it for its pop.
        ++store.unslotted;
        return false;
    }
    if (store.count == kErrorReportSlots) {
        PushMarker(store, kStackOverflow, sizeof(kStackOverflow));
        CallHook();
        return false;
    }
    const int room = kErrorReportFormatRoom - store.writePos;
    int written = -1;
    if (room > 0) {
        written = std::vsnprintf(store.buffer + store.writePos, static_cast<size_t>(room), format, args);
    }
    if (written < 0 || written >= room) {
        // Truncated, or no room left for the terminating NUL: the marker stands for the message.
        PushMarker(store, kBufferOverflow, sizeof(kBufferOverflow));
        CallHook();
        return false;
    }
    store.offsets[store.count] = store.writePos;
    store.writePos += written + 1;
    ++store.count;
    return true;
}

void PopErrorReport() { PopOrReportUnderflow(); }

void ReportError(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    PushErrorReport(format, args);
    va_end(args);
    SPopOnExit pop;
    CallHook();
}

int GetErrorReportDepth() { return tStore.count + tStore.unslotted; }

void GetErrorHistory(char* buffer)
{
    const SReportStore& store = tStore;
    if (store.count == 0) {
        std::snprintf(buffer, kErrorHistorySize, "%s", "No error history");
        buffer[kErrorHistorySize - 1] = '\0';
        return;
    }
    // The closing line always fits; the newest message comes first (cut if it must be), and older context
    // lines follow whole while they fit, so the oldest ones are the ones dropped.
    static constexpr char kTrailer[] = "Press retry to debug";
    const size_t limit = kErrorHistorySize - sizeof(kTrailer);
    size_t pos = 0;
    auto append = [&](const char* text, size_t length) {
        std::memcpy(buffer + pos, text, length);
        pos += length;
    };
    const char* newest = store.buffer + store.offsets[store.count - 1];
    size_t newestLength = std::strlen(newest);
    if (newestLength + 1 > limit) {
        newestLength = limit - 1;
    }
    append(newest, newestLength);
    append("\n", 1);
    for (int i = store.count - 2; i >= 0; --i) {
        const char* text = store.buffer + store.offsets[i];
        const size_t length = std::strlen(text);
        if (pos + 3 + length + 1 > limit) {
            break;
        }
        append("...", 3);
        append(text, length);
        append("\n", 1);
    }
    append(kTrailer, sizeof(kTrailer));
    buffer[kErrorHistorySize - 1] = '\0';
}

SErrorContext::SErrorContext(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    PushErrorReport(format, args);
    va_end(args);
}

SErrorContext::~SErrorContext() { PopOrReportUnderflow(); }

ScopedErrorReportHandler::ScopedErrorReportHandler(ErrorReportHandler handler, int argument)
{
    std::lock_guard<std::recursive_mutex> hold(HookLock());
    mPrevious = gErrorReportHandler;
    mPreviousArgument = gErrorReportHandlerArg;
    SetErrorReportHandler(handler, argument);
}

ScopedErrorReportHandler::~ScopedErrorReportHandler() { SetErrorReportHandler(mPrevious, mPreviousArgument); }
