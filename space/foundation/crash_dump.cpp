// Crash reports with a backtrace, the "Crash" box, and the fatal-error box behind failed checks.
#include "space/foundation/crash_dump.h"

#include "space/foundation/base/kit_utils.h"
#include "platform/debug_output.h"
#include "platform/folders.h"
#include "platform/message_box.h"
#include "space/foundation/base/error_report.h"

#include <cstring>

namespace {

constexpr size_t kPathSize = 4096;
constexpr char kCrashIntro[] = "Sorry, a serious error has occurred and game needs to shut down\n";

// Fixed buffers: the crash path runs inside a signal handler and must not allocate.
char gPrimaryFolder[kPathSize];
char gFallbackFolder[kPathSize];
char gDumpPath[kPathSize + 64];
char gCrashText[kPathSize + 256];
char gReportHeader[kErrorHistorySize + 256];
char gHistory[kErrorHistorySize];
// Once set by SetCrashDumpFolders, installing the handler or forcing a dump keeps the given
// folders.
bool gFoldersOverridden = false;

// A folder whose path does not fit is left out (empty): cut short it would name another folder, and the
// system takes no longer path anyway.
void CopyText(char* target, size_t size, const std::string& text)
{
    // A text of size bytes or more leaves the folder empty, since the buffer holds at most size -
    // 1 characters and the NUL.
    Platform::FixedText(target, size).Add(text.size() < size ? text.c_str() : "");
}

// The folders from the program's location and the write folder (not in a signal handler).
void ComputeFolders()
{
    const std::string program = Platform::ProgramFolder();
    // With no program folder the primary folder stays empty, and WriteCrashDump skips it.
    CopyText(gPrimaryFolder, sizeof(gPrimaryFolder), program.empty() ? std::string() : program + "/crashdumps");
    const std::string write = Kit::ToSystemPath(Kit::GetAppDataFolder());
    // Unlike the primary folder, this one is joined without a "/".
    CopyText(gFallbackFolder, sizeof(gFallbackFolder), write.empty() ? std::string() : write + "crashdumps");
}

void AppendName(Platform::FixedText& text, const Platform::UtcTime& time)
{
    // After the code version, each time part is padded to two digits, the year taken modulo 100.
    text.Add("mdmp-").AddInt(kCodeVersion).Add("-").AddInt(time.year % 100, 2).AddInt(time.month, 2);
    text.AddInt(time.day, 2).AddInt(time.hour, 2).AddInt(time.minute, 2).AddInt(time.second, 2).Add(".dmp");
}

void BuildHeader()
{
    Platform::FixedText header(gReportHeader, sizeof(gReportHeader));
    header.Add("Crash report, code version ").AddInt(kCodeVersion);
    // The error history is added only when errors have been reported.
    if (GetErrorReportDepth() > 0) {
        GetErrorHistory(gHistory);
        header.Add("\nError history:\n").Add(gHistory);
    }
}

void OnCrash(const Platform::CrashContext* context) { UnhandledExceptionHandler(context); }

}  // namespace

std::string CrashDumpFileName(const Platform::UtcTime& time)
{
    char name[64];
    Platform::FixedText text(name, sizeof(name));
    AppendName(text, time);
    return name;
}

bool InstallCrashDumpHandler()
{
    // Computed here, outside the signal handler, because computing them allocates.
    if (!gFoldersOverridden) {
        ComputeFolders();
    }
    return Platform::InstallCrashHandler(OnCrash);
}

void SetCrashDumpFolders(const std::string& primary, const std::string& fallback)
{
    CopyText(gPrimaryFolder, sizeof(gPrimaryFolder), primary);
    CopyText(gFallbackFolder, sizeof(gFallbackFolder), fallback);
    gFoldersOverridden = true;
}

const char* WriteCrashDump(const Platform::CrashContext* context)
{
    // Both folders empty: neither could be found or fitted, so no report can be placed.
    if (gPrimaryFolder[0] == '\0' && gFallbackFolder[0] == '\0') {
        return "cannot get module path";
    }
    BuildHeader();
    const Platform::UtcTime now = Platform::UtcNow();
    // Tells apart "no folder could be created" from "a folder was there but the report was not
    // written".
    bool folderOpened = false;
    // The fallback is tried when the primary is empty, cannot be created, or its report fails.
    for (const char* folder : {gPrimaryFolder, gFallbackFolder}) {
        if (folder[0] == '\0' || Platform::CreateFolder(folder) == Platform::ECF_Failed) {
            continue;
        }
        folderOpened = true;
        Platform::FixedText path(gDumpPath, sizeof(gDumpPath));
        path.Add(folder).Add("/");
        AppendName(path, now);
        if (Platform::WriteCrashReport(gDumpPath, gReportHeader, context)) {
            // gDumpPath still names the written report for the "Crash" box and
            // GetLastCrashDumpPath.
            return nullptr;
        }
    }
    // After a failure GetLastCrashDumpPath returns an empty text.
    gDumpPath[0] = '\0';
    return folderOpened ? "error creating dump file" : "error opening crashdump folder";
}

const char* GetLastCrashDumpPath() { return gDumpPath; }

int UnhandledExceptionHandler(const Platform::CrashContext* context)
{
    const char* reason = WriteCrashDump(context);
    Platform::FixedText text(gCrashText, sizeof(gCrashText));
    text.Add(kCrashIntro);
    if (reason == nullptr) {
        text.Add("Crash dump saved to ").Add(gDumpPath);
    } else {
        text.Add("No crash dump saved\nReason: ").Add(reason);
    }
    Platform::CrashMessageBox(gCrashText, "Crash");
    return reason == nullptr ? 1 : 0;
}

void ForceCrashDump()
{
    // Recomputed because this runs outside a signal handler and the write folder may have changed
    // since installation.
    if (!gFoldersOverridden) {
        ComputeFolders();
    }
    UnhandledExceptionHandler(nullptr);
}

void ShowFatalError()
{
    // The dump comes first, so it holds the state before the box waits on the player.
    ForceCrashDump();
    char history[kErrorHistorySize];
    GetErrorHistory(history);
    const int answer = Platform::MessageBox(history, "Fatal error", Platform::MB_ABORTRETRYIGNORE);
    if (answer == Platform::IDABORT) {
        Platform::TerminateNow(1);
    }
    if (answer == Platform::IDRETRY) {
        // After the break, Retry returns normally, as Ignore does.
        Platform::DebugBreak();
    }
}

void OnFatalError(int) { ShowFatalError(); }
