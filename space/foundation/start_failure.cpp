// The start's report hook: a failure before the first level is live ends the program with a message.
#include "space/foundation/start_failure.h"

#include <cstdio>
#include <cstring>

#include "platform/debug_output.h"
#include "platform/message_box.h"
#include "space/foundation/base/error_report.h"
#include "space/foundation/crash_dump.h"

namespace StartFailure {
namespace {

// The box's caption, which also starts the line on standard error.
std::string gCaption = "The program cannot start";

// The history of the newest report without the debugger's last line, which means nothing here.
std::string ReportText()
{
    char history[kErrorHistorySize];
    GetErrorHistory(history);
    std::string text = history;
    const char* retry = "Press retry to debug";
    const size_t at = text.rfind(retry);
    if (at != std::string::npos && at + std::strlen(retry) == text.size())
        text.erase(at);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    return text;
}

}  // namespace

void Begin(const std::string& product)
{
    gCaption = product + " cannot start";
    SetErrorReportHandler(&OnReport);
}

void End()
{
    if (IsStarting())
        SetErrorReportHandler(&OnFatalError);
}

bool IsStarting()
{
    return gErrorReportHandler == &OnReport;
}

void OnReport(int)
{
    Stop(ReportText());
}

void Stop(const std::string& message)
{
    std::fflush(stdout);
    Platform::FatalMessageBox(message, gCaption);
    std::fflush(nullptr);
    Platform::TerminateNow(1);
}

}  // namespace StartFailure
