// The settings table's walks: reading, clamping, writing and the display's copy.
#include "framework/app/app_settings.h"

#include "framework/graphics/dd_interface.h"
#include "platform/settings_store.h"

#include <algorithm>

namespace Kit {

// The stored number as the row takes it. A switch first becomes 1 for any non-zero value and is
// then clamped like any row. A number row with the range 0..5 turns a stored 7 into 5 and -3 into
// 0.
int AppSettings::Clamped(const SRow& row, int stored)
{
    if (row.mKind == EKind::Switch)
        stored = stored != 0 ? 1 : 0;
    return std::clamp(stored, row.mLow, row.mHigh);
}

void AppSettings::Read(const SStore& store) const
{
    for (const SRow& row : mRows) {
        if (!row.mKey)
            continue;
        // A value of any type is read into room for more than four bytes, so that a longer one is told apart
        // from a value of four.
        uint8_t bytes[8] = {};
        uint32_t type = 0;
        // `size` goes in as the room offered and comes back as the size read. Only a value of
        // exactly four bytes is taken.
        uint32_t size = row.mAnyType ? sizeof bytes : 4;
        const bool read = store.mRead(row.mKey, type, bytes, size) && size == 4 &&
                          (row.mAnyType || type == Platform::ERVT_Dword);
        // A run marker's stored value passes the same checks as any other, but it is never handed
        // to mSet.
        if (!read || row.mKind == EKind::RunMarker)
            continue;
        // The bytes are put together least significant first.
        const uint32_t value = static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
                               static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
        row.mSet(Clamped(row, static_cast<int>(value)));
    }
}

void AppSettings::MarkRun(const SStore& store) const
{
    const uint32_t one = 1;
    // Only rows that have a key and are of kind RunMarker are written. A failed write is ignored.
    for (const SRow& row : mRows)
        if (row.mKey && row.mKind == EKind::RunMarker)
            static_cast<void>(store.mWrite(row.mKey, Platform::ERVT_Dword, &one, sizeof one));
}

void AppSettings::Write(const SStore& store) const
{
    for (const SRow& row : mRows) {
        if (!row.mKey)
            continue;
        // A run marker is saved as its default, not as a current value, so Write replaces the 1
        // that MarkRun stored under the same key.
        const uint32_t value = static_cast<uint32_t>(row.mKind == EKind::RunMarker ? row.mDefault : row.mGet());
        // The least significant byte comes first, the order in which Read puts the value back
        // together.
        const uint8_t bytes[4] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                                  static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
        static_cast<void>(store.mWrite(row.mKey, Platform::ERVT_Dword, bytes, sizeof bytes));
    }
}

DisplaySettings AppSettings::ForDisplay() const
{
    // Starts from a default-constructed DisplaySettings. Rows without a key take part too, and
    // when two rows name the same member, the later row wins.
    DisplaySettings settings;
    for (const SRow& row : mRows) {
        if (row.mDisplayNumber)
            settings.*row.mDisplayNumber = row.mGet();
        if (row.mDisplaySwitch)
            settings.*row.mDisplaySwitch = row.mGet() != 0;
    }
    return settings;
}

}  // namespace Kit
