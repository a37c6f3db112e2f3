// Error reports: the per-thread stack of context lines, ReportError, the CHECK macro and the one report hook.
#pragma once

#include "space/foundation/base/kit_utils.h"

#include <cstdarg>
#include <cstddef>

// The hook that ReportError calls with the hook argument; null means none.
using ErrorReportHandler = void (*)(int);

// The installed hook and its argument. Install both together with SetErrorReportHandler; reading them
// directly is fine for code that runs while no report is under way.
extern ErrorReportHandler gErrorReportHandler;
extern int gErrorReportHandlerArg;

// Sizes of the store. Each thread has its own store of this shape.
constexpr int kErrorReportBufferSize = 8192;
constexpr int kErrorReportFormatRoom = 8160;  // messages are formatted only into these bytes
constexpr int kErrorReportSlots = 32;          // entries; one more slot holds the overflow marker
constexpr int kErrorHistorySize = 4096;        // the buffer GetErrorHistory fills

// Installs the hook and the argument passed to it on every call.
void SetErrorReportHandler(ErrorReportHandler handler, int argument = 0);

// Formats the message and pushes it on this thread's stack. False when an overflow marker was stored in its
// place (the hook has then already been called).
bool PushErrorReport(const char* format, va_list args);
// Pops the newest entry; an empty stack is reported as "Error report stack underflow".
void PopErrorReport();
// Pushes the message, calls the hook, pops the message (also when the hook throws).
void ReportError(const char* format, ...) KIT_PRINTF_FORMAT(1, 2);
// Writes the readable history (newest message, then "..." and each older context, then "Press retry to
// debug") into a buffer of kErrorHistorySize chars.
void GetErrorHistory(char* buffer);
// Number of entries on this thread's stack, the overflow marker included (0 to 33).
int GetErrorReportDepth();

// Adds a context line to this thread's stack while it lives.
struct SErrorContext {
    explicit SErrorContext(const char* format, ...) KIT_PRINTF_FORMAT(2, 3);
    ~SErrorContext();
    SErrorContext(const SErrorContext&) = delete;
    SErrorContext& operator=(const SErrorContext&) = delete;
};

// Installs a hook for its lifetime and puts the previous one back (tests, tools).
class ScopedErrorReportHandler {
public:
    explicit ScopedErrorReportHandler(ErrorReportHandler handler, int argument = 0);
    ~ScopedErrorReportHandler();
    ScopedErrorReportHandler(const ScopedErrorReportHandler&) = delete;
    ScopedErrorReportHandler& operator=(const ScopedErrorReportHandler&) = delete;

private:
    ErrorReportHandler mPrevious;
    int mPreviousArgument;
};

// The game's check: a false condition is reported through ReportError, and the next statement runs on when
// the report returns (the user chose Ignore).
#define CHECK(condition)                                                                                       \
    do {                                                                                                       \
        if (!(condition)) {                                                                                    \
            ReportError("Failed check at '%s' line %d\r\nCondition: %s", __FILE__, __LINE__, #condition);      \
        }                                                                                                      \
    } while (0)
