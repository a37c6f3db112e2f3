// Records the error history that every report on this thread shows, while it lives (reports are answered
// as Ignore: the code goes on after each).
#pragma once

#include "space/foundation/base/error_report.h"

#include <string>
#include <vector>

namespace KitTest {

class ReportRecorder {
public:
    ReportRecorder() : mHandler(Record) { Histories().clear(); }
    ReportRecorder(const ReportRecorder&) = delete;
    ReportRecorder& operator=(const ReportRecorder&) = delete;

    static std::vector<std::string>& Histories()
    {
        thread_local std::vector<std::string> histories;
        return histories;
    }

    // The newest message of each report: for a failed check its condition, else its first line.
    static std::vector<std::string> Messages()
    {
        std::vector<std::string> messages;
        for (const std::string& history : Histories()) {
            const std::string line = history.substr(0, history.find_first_of("\r\n"));
            const size_t condition = history.find("Condition: ");
            if (line.rfind("Failed check at", 0) == 0 && condition != std::string::npos) {
                const size_t start = condition + 11;
                messages.push_back(history.substr(start, history.find_first_of("\r\n", start) - start));
            } else {
                messages.push_back(line);
            }
        }
        return messages;
    }

private:
    static void Record(int)
    {
        char history[kErrorHistorySize];
        GetErrorHistory(history);
        Histories().emplace_back(history);
    }

    ScopedErrorReportHandler mHandler;
};

}  // namespace KitTest
