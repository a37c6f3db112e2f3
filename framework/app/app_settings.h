// The application's settings as one table of rows: each row names its value in the settings store, the
// range a stored number is clamped into, its default and the value it sets, and (for what the display
// takes) the display setting it is handed as. Reading, clamping, writing and the display's copy all walk
// the rows in the table's order.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace Kit {

struct DisplaySettings;

class AppSettings {
public:
    enum class EKind {
        Number,     // the stored number, clamped into the row's range
        Switch,     // on (1) for any stored number but 0
        RunMarker,  // "a run is in progress": read (its value unused), 1 written by MarkRun; saved as the default
    };

    struct SRow {
        // The value's name in the store; null for a value that is only handed to the display.
        const char* mKey = nullptr;
        EKind mKind = EKind::Number;
        int mLow = 0;  // the range a stored number is clamped into
        int mHigh = 1;
        int mDefault = 0;  // what the value is before anything was read (stored rows; the marker's saved value)
        // The value as it is stored, and the application's share of taking a stored one.
        std::function<int()> mGet{};
        std::function<void(int)> mSet{};
        // Any value of four bytes counts, whatever its stored type; otherwise only a DWORD does.
        bool mAnyType = false;
        // The display setting the value is handed as (at most one of the two).
        int DisplaySettings::* mDisplayNumber = nullptr;
        bool DisplaySettings::* mDisplaySwitch = nullptr;
    };

    // The settings store as the application reaches it (in a demo, recorded or played back): a read fills up
    // to `size` bytes and gives the type and the size read; both give false when nothing was read or written.
    struct SStore {
        std::function<bool(const std::string& name, uint32_t& type, void* data, uint32_t& size)> mRead;
        std::function<bool(const std::string& name, uint32_t type, const void* data, uint32_t size)> mWrite;
    };

    // Appends a row: it is read and written after the rows before it.
    void Add(SRow row) { mRows.push_back(std::move(row)); }
    const std::vector<SRow>& Rows() const { return mRows; }

    // Reads every stored row in the table's order; a value that is missing or of the wrong kind leaves the
    // row's value as it is. Nothing is written.
    void Read(const SStore& store) const;
    // Writes 1 for every run marker: a run is in progress (the application does it once it knows it runs).
    void MarkRun(const SStore& store) const;
    // Writes every stored row in the table's order; a value that cannot be stored keeps its previous
    // stored value.
    void Write(const SStore& store) const;
    // The display's settings: its defaults, with every row that names one of them.
    DisplaySettings ForDisplay() const;

    // A stored number as the row takes it: clamped, or for a switch 0 or 1.
    static int Clamped(const SRow& row, int stored);

private:
    std::vector<SRow> mRows;
};

}  // namespace Kit
