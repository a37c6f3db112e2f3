// The allocation registry and its leak report.
#include "framework/app/leak_registry.h"

#include "space/foundation/base/kit_utils.h"

#include <ctime>
#include <fstream>

namespace Kit {

LeakRegistry& LeakRegistry::Instance()
{
    // A function-local static, so the registry is built on first use and destroyed at process
    // exit, which is when the destructor may write the report.
    static LeakRegistry registry;
    return registry;
}

LeakRegistry::LeakRegistry() : mEnabled(true) {}

LeakRegistry::~LeakRegistry()
{
    // The report is written before recording is switched off, and it lists every block recorded
    // and not yet forgotten by then.
    if (mReportAtExit) {
        if (!WriteReport("mem_leaks.txt"))
            Kit::DebugOutput("Cannot write the leak report mem_leaks.txt\n");
    }
    mEnabled = false;
}

void LeakRegistry::Record(const void* address, int size, const char* file, int line)
{
    std::lock_guard<std::mutex> hold(mLock);
    if (!mEnabled) {
        return;
    }
    SBlock block;
    block.size = size;
    // A null file is stored as empty text, and longer names are cut to their first 260 characters.
    block.file = std::string(file != nullptr ? file : "").substr(0, 260);
    block.line = line;
    // Keyed by address: recording an address again replaces its earlier entry, so each live block
    // is counted once.
    mBlocks[reinterpret_cast<uintptr_t>(address)] = block;
}

void LeakRegistry::Forget(const void* address)
{
    std::lock_guard<std::mutex> hold(mLock);
    // Erasing an address that was never recorded leaves the map unchanged.
    mBlocks.erase(reinterpret_cast<uintptr_t>(address));
}

void LeakRegistry::SetReportAtExit(bool report)
{
    std::lock_guard<std::mutex> hold(mLock);
    mReportAtExit = report;
}

bool LeakRegistry::WriteReport(const std::string& path)
{
    std::lock_guard<std::mutex> hold(mLock);
    std::ofstream out(ToSystemPath(path));
    if (!out) {
        return false;
    }
    const std::time_t now = std::time(nullptr);
    // asctime's text ends with a newline, so the heading is followed by a blank line.
    std::string report = StrFormat("Memory Leak Report for %s\n", std::asctime(std::localtime(&now)));
    // Summed as long long so that many int sizes can add up without overflowing; the KB figure is
    // truncated, so 1536 bytes gives 1KB.
    long long total = 0;
    for (const auto& [address, block] : mBlocks) {
        report += StrFormat("%s(%d) : Leak %d byte%s\n", block.file.c_str(), block.line, block.size,
                            block.size > 1 ? "s" : "");
        total += block.size;
    }
    report += std::string(59, '-') + "\n";
    report += StrFormat("Total Unfreed: %lld bytes (%lldKB)\n\n", total, total / 1024);
    out << report;
    DebugOutput("\n");
    DebugOutput("%s", report.c_str());
    return true;
}

}  // namespace Kit
