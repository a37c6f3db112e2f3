// The allocation registry behind the memory-leak report: blocks recorded by address, and the report
// "mem_leaks.txt" of the blocks still recorded, written at exit when the report switch is on.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string>

namespace Kit {

class LeakRegistry {
public:
    // The one registry of the process.
    static LeakRegistry& Instance();

    // Records a block (size in bytes, source file and line of the allocation).
    void Record(const void* address, int size, const char* file, int line);
    // Forgets a freed block.
    void Forget(const void* address);
    // Whether the report is written when the registry is destroyed at exit (off by default).
    void SetReportAtExit(bool report);
    // Writes the report of the recorded blocks in address order to the file and the debugger output.
    // False when the file cannot be opened (then nothing is written).
    [[nodiscard]] bool WriteReport(const std::string& path);

    LeakRegistry();
    ~LeakRegistry();
    LeakRegistry(const LeakRegistry&) = delete;
    LeakRegistry& operator=(const LeakRegistry&) = delete;

private:
    struct SBlock {
        int size = 0;
        std::string file;  // at most 260 characters
        int line = 0;
    };

    std::mutex mLock;
    std::map<uintptr_t, SBlock> mBlocks;
    bool mEnabled = false;
    bool mReportAtExit = false;
};

}  // namespace Kit
