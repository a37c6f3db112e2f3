// The application's settings in the settings store, its command-line options, numbered demo files, and the
// demo file with the event headers that settings reads and writes take part in.
#include "framework/app/command_line.h"
#include "framework/app/demo_file.h"
#include "framework/app/kit_app_base.h"
#include "space/foundation/base/kit_utils.h"
#include "space/foundation/base/log.h"
#include "framework/app/random.h"
#include "framework/graphics/dd_interface.h"
#include "platform/command_line.h"
#include "platform/file_search.h"
#include "platform/settings_store.h"

#include <algorithm>
#include <charconv>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <set>
#include <system_error>

namespace Kit {
namespace {

// A full volume, in the stored hundredths.
constexpr int kMaxVolumeHundredths = 100;
// Window positions beyond a 16-bit desktop coordinate place nothing on any screen.
constexpr int kMaxWindowCoordinate = 32767;

// An option's value as a number: decimal, or hexadecimal after "0x" as StringToInt reads it, and 0 for text
// that is no number. A decimal value beyond the int range counts as its nearest bound: read modulo 2^32 it
// came back as any number, "-recnum=4294967297" as keeping 1, which deleted the oldest numbered demo.
int OptionNumber(const std::string& value)
{
    long long wide = 0;
    const char* first = value.data();
    const char* last = first + value.size();
    const auto [end, error] = std::from_chars(first, last, wide);
    if (end == last && error == std::errc::result_out_of_range)
        return value.front() == '-' ? std::numeric_limits<int>::min() : std::numeric_limits<int>::max();
    if (end == last && error == std::errc())
        return static_cast<int>(
            std::clamp<long long>(wide, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
    int number = 0;
    return StringToInt(value, number) ? number : 0;
}

Platform::SettingsStore& StoreFor(const std::string& registryKey)
{
    Platform::SettingsStore& store = Platform::UserSettings();
    store.SetFile(Platform::DefaultSettingsFile(registryKey));
    return store;
}

// Volumes are stored in hundredths, truncated; the small bias keeps a volume read as n / 100 at n when it
// is written back (0.29 x 100 is 28.999... in binary floating point).
uint32_t VolumeToHundredths(double volume)
{
    double v = volume * 100.0 + 1e-6;
    return v <= 0.0 ? 0u : static_cast<uint32_t>(v);
}

bool IsAbsoluteName(const std::string& name)
{
    return (!name.empty() && name[0] == '/') || (name.size() > 1 && name[1] == ':') ||
           (name.size() > 2 && name[2] == '\\');
}

}  // namespace

std::pair<std::string, std::string> KitAppBase::RegistryPath(const std::string& name) const
{
    std::string key = "SOFTWARE\\" + mIdentity.mRegKey;
    size_t slash = name.rfind('\\');
    if (slash == std::string::npos)
        return {key, name};
    return {key + "\\" + name.substr(0, slash), name.substr(slash + 1)};
}

bool KitAppBase::RegistryWrite(const std::string& name, uint32_t type, const void* data, uint32_t size)
{
    if (mIdentity.mRegKey.empty())
        return false;
    if (mDemo.IsPlaying())
        return mDemo.ReplaySettingsWrite();
    // A value that could not be saved is a failed write, also in the recorded answer.
    const bool ok = StoreValue(name, type, data, size);
    mDemo.RecordSettingsWrite(ok);
    return ok;
}

bool KitAppBase::StoreValue(const std::string& name, uint32_t type, const void* data, uint32_t size)
{
    auto [key, valueName] = RegistryPath(name);
    Platform::SettingsStore& store = StoreFor(mIdentity.mRegKey);
    return (store.KeyExists(key) || store.CreateKey(key)) && store.SetValue(key, valueName, type, data, size);
}

bool KitAppBase::RegistryRead(const std::string& name, uint32_t& type, void* data, uint32_t& size)
{
    if (mIdentity.mRegKey.empty())
        return false;
    if (mDemo.IsPlaying())
        return mDemo.ReplaySettingsRead(type, data, size);
    auto [key, valueName] = RegistryPath(name);
    bool ok =
        StoreFor(mIdentity.mRegKey).QueryValue(key, valueName, type, data, size) == Platform::SettingsStore::EQR_Ok;
    mDemo.RecordSettingsRead(ok, type, data, size);
    return ok;
}

void KitAppBase::RegistryEraseValue(const std::string& name)
{
    if (mIdentity.mRegKey.empty())
        return;
    auto [key, valueName] = RegistryPath(name);
    // A value that is not there any more is what erasing wants; a store that cannot be written keeps
    // the value until the next erase.
    static_cast<void>(StoreFor(mIdentity.mRegKey).DeleteValue(key, valueName));
}

void KitAppBase::DescribeSettings()
{
    using Kind = AppSettings::EKind;
    auto volume = [](double& field) {
        return std::pair{[&field] { return static_cast<int>(VolumeToHundredths(field)); },
                         [&field](int hundredths) { field = hundredths / 100.0; }};
    };
    auto number = [](int& field) {
        return std::pair{[&field] { return field; }, [&field](int value) { field = value; }};
    };
    auto flag = [](bool& field) {
        return std::pair{[&field] { return field ? 1 : 0; }, [&field](int value) { field = value != 0; }};
    };
    // The stored rows in the order they are read (which demos record) and written. The numbers are clamped to
    // what the program ever writes or can use, so that a hand-edited value (a volume of 0x7fffffff hundredths,
    // a window position whose sum with the window's width overflows) is neither used nor written back.
    const auto [musicGet, musicSet] = volume(mVolumes.mMusicVolume);
    mSettings.Add({.mKey = "MusicVolume", .mHigh = kMaxVolumeHundredths, .mDefault = 85, .mGet = musicGet,
                   .mSet = musicSet});
    const auto [sfxGet, sfxSet] = volume(mVolumes.mSfxVolume);
    mSettings.Add(
        {.mKey = "SfxVolume", .mHigh = kMaxVolumeHundredths, .mDefault = 85, .mGet = sfxGet, .mSet = sfxSet});
    // Only the user's own mutes are kept; a stored mute is one of them.
    mSettings.Add({.mKey = "Muted",
                   .mGet = [this] { return mVolumes.mMuteCount - mVolumes.mAutoMuteCount > 0 ? 1 : 0; },
                   .mSet = [this](int muted) { mVolumes.mMuteCount = muted; }});
    mSettings.Add({.mKey = "ScreenMode",
                   .mKind = Kind::Switch,
                   .mDefault = 1,
                   .mGet = [this] { return mScreen.mIsWindowed ? 0 : 1; },
                   .mSet = [this](int fullScreen) { mScreen.mIsWindowed = fullScreen == 0; }});
    const auto [xGet, xSet] = number(mScreen.mPreferredX);
    mSettings.Add({.mKey = "PreferredX", .mLow = -kMaxWindowCoordinate, .mHigh = kMaxWindowCoordinate,
                   .mDefault = -1, .mGet = xGet, .mSet = xSet});
    const auto [yGet, ySet] = number(mScreen.mPreferredY);
    mSettings.Add({.mKey = "PreferredY", .mLow = -kMaxWindowCoordinate, .mHigh = kMaxWindowCoordinate,
                   .mDefault = -1, .mGet = yGet, .mSet = ySet});
    mSettings.Add({.mKey = "CustomCursors",
                   .mKind = Kind::Switch,
                   .mGet = flag(mScreen.mCustomCursorsEnabled).first,
                   .mSet = [this](int on) { SetCustomCursors(on != 0); }});
    const auto [vsyncGet, vsyncSet] = flag(mScreen.mWaitForVSync);
    mSettings.Add({.mKey = "WaitForVSync", .mKind = Kind::Switch, .mGet = vsyncGet, .mSet = vsyncSet,
                   .mDisplaySwitch = &DisplaySettings::mWaitForVSync});
    // Left at 1 by a run that ends without saving its settings (a crash).
    mSettings.Add({.mKey = "InProgress", .mKind = Kind::RunMarker});

    // What the display takes and nothing stores, handed to it before each set-up and each present.
    auto shownNumber = [&](int& field, int DisplaySettings::* target) {
        const auto [get, set] = number(field);
        mSettings.Add({.mGet = get, .mSet = set, .mDisplayNumber = target});
    };
    auto shownSwitch = [&](bool& field, bool DisplaySettings::* target) {
        const auto [get, set] = flag(field);
        mSettings.Add({.mGet = get, .mSet = set, .mDisplaySwitch = target});
    };
    shownNumber(mScreen.mWidth, &DisplaySettings::mWidth);
    shownNumber(mScreen.mHeight, &DisplaySettings::mHeight);
    shownNumber(mScreen.mBitsPerPixel, &DisplaySettings::mBitsPerPixel);
    shownSwitch(mScreen.mForceWindowAspect, &DisplaySettings::mForceWindowAspect);
    shownNumber(mScreen.mWindowAspectNum, &DisplaySettings::mWindowAspectNum);
    shownNumber(mScreen.mWindowAspectDen, &DisplaySettings::mWindowAspectDen);
    shownSwitch(mScreen.mStretch, &DisplaySettings::mStretch);
    shownSwitch(mScreen.mAllowPageFlip, &DisplaySettings::mAllowPageFlip);
    shownSwitch(mScreen.mSoftVSyncWait, &DisplaySettings::mSoftVSyncWait);
    mSettings.Add({.mGet = [this] { return mDialogs.IsPopupShown() ? 1 : 0; },
                   .mDisplaySwitch = &DisplaySettings::mPopupShown});
    shownSwitch(mScreen.mAutoEnable3D, &DisplaySettings::mAutoEnable3D);
    shownNumber(mScreen.mMinVidMemory, &DisplaySettings::mMinVidMemory);
    shownNumber(mScreen.mRecVidMemory, &DisplaySettings::mRecVidMemory);
    // 3D is asked for when it is switched on by itself or tested on request.
    mSettings.Add({.mGet = [this] { return mScreen.mAutoEnable3D || mScreen.mTest3D ? 1 : 0; },
                   .mDisplaySwitch = &DisplaySettings::mRun3DTest});
}

AppSettings::SStore KitAppBase::SettingsStore()
{
    return {[this](const std::string& name, uint32_t& type, void* data, uint32_t& size) {
                return RegistryRead(name, type, data, size);
            },
            [this](const std::string& name, uint32_t type, const void* data, uint32_t size) {
                return RegistryWrite(name, type, data, size);
            }};
}

void KitAppBase::WriteToRegistry()
{
    // Settings are kept on a best-effort basis: one that cannot be stored keeps its previous stored
    // value, and the program runs on with the value it has.
    mSettings.Write(SettingsStore());
}

void KitAppBase::WriteSettingsOnce()
{
    if (mIdentity.mRegKey.empty()) {
        WriteToRegistry();
        return;
    }
    Platform::SettingsStore& store = StoreFor(mIdentity.mRegKey);
    store.BeginBatch();
    WriteToRegistry();
    if (!store.EndBatch())
        for (const std::string& error : store.LastErrors())
            DebugOutput("Settings not saved: %s\n", error.c_str());
}

void KitAppBase::ReadFromRegistry()
{
    mRun.mReadFromRegistry = true;
    mIdentity.mRegKey = GetString("RegistryKey", mIdentity.mRegKey);
    if (mIdentity.mRegKey.empty())
        return;
    mSettings.Read(SettingsStore());
}

void KitAppBase::MarkRunInProgress()
{
    // A screen saver leaves no mark of a run in progress (its option is known by now). The mark goes straight
    // into the store, as it always did before any option asked for a demo: no demo records or replays it.
    if (!mRun.mReadFromRegistry || mIdentity.mRegKey.empty() || mDesktop.mSaver.mScreenSaver)
        return;
    mSettings.MarkRun({{}, [this](const std::string& name, uint32_t type, const void* data, uint32_t size) {
                           return StoreValue(name, type, data, size);
                       }});
}

bool KitAppBase::ReadStoredText(const std::string& name, uint32_t maxBytes, std::string& text)
{
    if (mIdentity.mRegKey.empty())
        return false;
    auto [key, valueName] = RegistryPath(name);
    std::vector<char> data(maxBytes + 1, '\0');
    uint32_t type = 0, size = maxBytes;
    if (StoreFor(mIdentity.mRegKey).QueryValue(key, valueName, type, data.data(), size) !=
            Platform::SettingsStore::EQR_Ok ||
        type != Platform::ERVT_String)
        return false;
    text.assign(data.data(), std::min<size_t>(std::strlen(data.data()), size));
    return true;
}

void KitAppBase::WriteStoredText(const std::string& name, const std::string& text)
{
    if (mIdentity.mRegKey.empty())
        return;
    // The stored form carries its terminating zero byte. A value that cannot be kept is only a lost
    // convenience: the jump itself still happens.
    static_cast<void>(StoreValue(name, Platform::ERVT_String, text.c_str(), static_cast<uint32_t>(text.size() + 1)));
}

void KitAppBase::DoParseCmdLine()
{
    std::optional<std::string> options = CmdLineOptions(Platform::CommandLine());
    if (options && !options->empty())
        ParseCmdLine(*options);
    mRun.mCmdLineParsed = true;
}

void KitAppBase::ParseCmdLine(const std::string& text)
{
    SplitCmdLine(text, [this](const std::string& key, const std::string& value) { HandleCmdLineParam(key, value); });
}

std::string KitAppBase::DemoPathFor(const std::string& name) const
{
    return IsAbsoluteName(name) ? name : WriteFolder() + name;
}

void KitAppBase::HandleCmdLineParam(const std::string& key, const std::string& value)
{
    // Numbered demos are pruned, numbered, recorded and played in the write folder.
    if (key == "-play") {
        mDemo.Play();
    } else if (key == "-recnum") {
        int keep = OptionNumber(value);
        if (keep <= 0)
            keep = 5;
        // The oldest goes once this copy runs: a second copy refused at the one-copy check deletes nothing of the
        // running one's demos. The deletion leaves the largest number as it is.
        const int n = PruneDemoFiles(mDemo.Prefix(), keep, false);
        mRun.AfterOneCopyCheck([this, keep] { static_cast<void>(PruneDemoFiles(mDemo.Prefix(), keep, true)); });
        mDemo.SetOwnFileName(WriteFolder(), mDemo.Prefix() + std::to_string(n + 1) + ".dmo");
        mDemo.Record();
    } else if (key == "-playnum") {
        // The n-th newest: d = n - 1 places before the newest, at least 0, so 1, 0, a negative n, text and no
        // n at all play the newest. In 64 bits: n may be the lowest int.
        const int64_t d = std::max<int64_t>(int64_t{OptionNumber(value)} - 1, 0);
        const int n = PruneDemoFiles(mDemo.Prefix(), static_cast<int>(d), false);
        mDemo.SetFileName(DemoPathFor(mDemo.Prefix() + std::to_string(n - d) + ".dmo"));
        mDemo.Play();
    } else if (key == "-record") {
        mDemo.Record();
    } else if (key == "-demofile") {
        mDemo.SetFileName(DemoPathFor(value));
    } else if (key == "-crash") {
        // The crash handler takes over from here: crash report, then the end of the process.
        std::raise(SIGSEGV);
    } else if (key == "-screensaver") {
        mDesktop.mSaver.mScreenSaver = true;
    } else if (key == "-changedir") {
        mIdentity.mProgramFolder = value;
    } else {
        // A bad option ends the run with status 1: the box names it; standard error, where a player who typed
        // it reads, also lists the valid ones.
        const std::string text = GetString("INVALID_COMMANDLINE_PARAM", "Invalid command line parameter: ") + key;
        std::string usage = text + "\nValid options, written -key or -key=value:\n";
        for (const std::string& line : ValidCmdLineOptions())
            usage += "  " + line + "\n";
        std::fputs(usage.c_str(), stderr);
        std::fflush(stderr);
        Popup(text);
        ExitProgram(1);
    }
}

std::vector<std::string> KitAppBase::ValidCmdLineOptions() const
{
    return {
        "-record, -play          record or play a demo (-demofile's, else kitapp.dmo in the write folder)",
        "-demofile=<file>        the demo file",
        "-recnum[=n]             record a numbered demo in the write folder, keeping n (5)",
        "-playnum[=n]            play the n-th newest numbered demo (the newest for n 1 or less)",
        "-screensaver            run as a screen saver",
        "-changedir=<folder>     the program folder",
        "-crash                  test the crash report",
    };
}

int KitAppBase::PruneDemoFiles(const std::string& prefix, int keep, bool del)
{
    std::string folder = WriteFolder();
    std::set<int> numbers;
    std::error_code ec;
    std::filesystem::path dir(folder.empty() ? std::string(".") : ToSystemPath(folder));
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
        std::string name = entry.path().filename().string();
        if (name.size() <= prefix.size() + 4 || name.compare(0, prefix.size(), prefix) != 0 ||
            name.compare(name.size() - 4, 4, ".dmo") != 0)
            continue;
        std::string digits = name.substr(prefix.size(), name.size() - prefix.size() - 4);
        int number = 0;
        if (digits.find_first_not_of("0123456789") == std::string::npos && digits.size() < 10 &&
            StringToInt(digits, number))
            numbers.insert(number);
    }
    if (del && !numbers.empty() && static_cast<int>(numbers.size()) >= keep) {
        std::filesystem::remove(dir / (prefix + std::to_string(*numbers.begin()) + ".dmo"), ec);
    }
    return numbers.empty() ? 0 : *numbers.rbegin();
}

bool KitAppBase::ReadDemoFile(std::string& error)
{
    // The seed of a refused file is not used: the run keeps its own.
    uint32_t seed = 0;
    if (!mDemo.Load(mIdentity.mProductVersion, seed, error))
        return false;
    mRun.mRandSeed = static_cast<int>(seed);
    gRandomGenerator.Seed(seed);
    return true;
}

}  // namespace Kit
