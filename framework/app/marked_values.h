// Live-tweakable constants: marked values in the source register a marker at their first use; on request
// the source files of registered markers are read again and each marker's value is taken from its text.
#pragma once

#include <map>
#include <string>
#include <type_traits>

namespace Kit {

// What a marked value reads once its text was parsed again; owned by its marker for the whole run.
struct SModValue {
    bool mOverridden = false;  // false until the first successful reparse of its marker
    int mInt = 0;
    double mReal = 0.0;
    std::string mText;
};

// Text prefix of every marker, before the file name, the marker's number, "," and its source line.
constexpr const char* kModValPrefix = "KITMODVAL";

// One marked value's record: registered at its first evaluation.
struct SModMarker {
    bool mUnregistered = true;
    SModValue* mValue = nullptr;
    const char* mText = "";  // "KITMODVAL" + file + number + "," + line

    // The compiled-in value until a reparse overrides it; an integer text read as a real keeps its value.
    template <class T>
    T Read(T compiled);
};

// Records a marker's file, number and line and gives it its value record (kept until exit).
void RegisterMarker(SModMarker* marker);
// Markers are found by registration here, not by searching the program image: does nothing.
void ScanForMarkers();
// Re-reads the source files of registered markers; true when at least one changed since the last call
// (or since the program was built). Problems are shown in message boxes and give false.
bool ReparseMarkedValues();
// Identifiers that a marked integer may name.
std::map<std::string, int>& ModValNamedConstants();

// Splits a marker's text after the prefix ("foo.cpp3,120") into file, number and line.
bool SplitMarkerText(const std::string& text, std::string& file, int& number, int& line);

template <class T>
T SModMarker::Read(T compiled)
{
    if (mUnregistered)
        RegisterMarker(this);
    if (!mValue || !mValue->mOverridden)
        return compiled;
    if constexpr (std::is_floating_point_v<T>)
        return static_cast<T>(mValue->mReal == 0.0 ? static_cast<double>(mValue->mInt) : mValue->mReal);
    else if constexpr (std::is_integral_v<T>)
        return static_cast<T>(mValue->mInt);
    else
        return T(mValue->mText.c_str());
}

}  // namespace Kit
