// The application's settings in the settings store, its command-line options, numbered demo files, and the
// demo file with the event headers that settings reads and writes take part in.
#include "framework/app/command_line.h"
#include "framework/app/demo_file.h"
#include "framework/app/kit_app_base.h"
#include "space/foundation/base/kit_utils.h"
#include "space/foundation/base/log.h"
#include "framework/app/random.h"
#include "platform/command_line.h"
#include "platform/file_search.h"
#include "platform/settings_store.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <set>

namespace Kit {
namespace {

// A full volume, in the stored hundredths.
constexpr int kMaxVolumeHundredths = 100;
// Window positions beyond a 16-bit desktop coordinate place nothing on any screen.
constexpr int kMaxWindowCoordinate = 32767;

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
    auto [key, valueName] = RegistryPath(name);
    Platform::SettingsStore& store = StoreFor(mIdentity.mRegKey);
    // A value that could not be saved is a failed write, also in the recorded answer.
    bool ok = (store.KeyExists(key) || store.CreateKey(key)) && store.SetValue(key, valueName, type, data, size);
    mDemo.RecordSettingsWrite(ok);
    return ok;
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

void KitAppBase::WriteToRegistry()
{
    // Settings are kept on a best-effort basis: one that cannot be stored keeps its previous stored
    // value, and the program runs on with the value it has.
    auto writeDword = [this](const char* name, uint32_t value) {
        static_cast<void>(RegistryWrite(name, Platform::ERVT_Dword, &value, sizeof value));
    };
    writeDword("MusicVolume", VolumeToHundredths(mVolumes.mMusicVolume));
    writeDword("SfxVolume", VolumeToHundredths(mVolumes.mSfxVolume));
    writeDword("Muted", mVolumes.mMuteCount - mVolumes.mAutoMuteCount > 0 ? 1 : 0);
    writeDword("ScreenMode", mScreen.mIsWindowed ? 0 : 1);
    writeDword("PreferredX", static_cast<uint32_t>(mScreen.mPreferredX));
    writeDword("PreferredY", static_cast<uint32_t>(mScreen.mPreferredY));
    writeDword("CustomCursors", mScreen.mCustomCursorsEnabled ? 1 : 0);
    writeDword("InProgress", 0);
    writeDword("WaitForVSync", mScreen.mWaitForVSync ? 1 : 0);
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
    // A value counts only when it is a DWORD; anything else leaves the field at its default.
    auto readDword = [this](const char* name, int& value) {
        uint32_t type = 0;
        uint32_t data = 0;
        uint32_t size = sizeof data;
        if (!RegistryRead(name, type, &data, size) || type != Platform::ERVT_Dword || size != sizeof data)
            return false;
        value = static_cast<int>(data);
        return true;
    };
    // The numbers are clamped to what the program ever writes or can use, so that a hand-edited value
    // (a volume of 0x7fffffff hundredths, a window position whose sum with the window's width overflows)
    // is neither used nor written back.
    auto readDwordIn = [&readDword](const char* name, int low, int high, int& value) {
        if (!readDword(name, value))
            return false;
        value = std::clamp(value, low, high);
        return true;
    };
    int v = 0;
    if (readDwordIn("MusicVolume", 0, kMaxVolumeHundredths, v))
        mVolumes.mMusicVolume = v / 100.0;
    if (readDwordIn("SfxVolume", 0, kMaxVolumeHundredths, v))
        mVolumes.mSfxVolume = v / 100.0;
    if (readDwordIn("Muted", 0, 1, v))
        mVolumes.mMuteCount = v;
    if (readDword("ScreenMode", v))
        mScreen.mIsWindowed = (v == 0);
    if (readDwordIn("PreferredX", -kMaxWindowCoordinate, kMaxWindowCoordinate, v))
        mScreen.mPreferredX = v;
    if (readDwordIn("PreferredY", -kMaxWindowCoordinate, kMaxWindowCoordinate, v))
        mScreen.mPreferredY = v;
    if (readDword("CustomCursors", v)) {
        mScreen.mCustomCursorsEnabled = (v != 0);
        EnforceCursor();
    }
    if (readDword("WaitForVSync", v))
        mScreen.mWaitForVSync = (v != 0);
    readDword("InProgress", v);  // read so that demos record it; the value is not used
    if (!mSaver.mScreenSaver) {
        uint32_t one = 1;
        static_cast<void>(RegistryWrite("InProgress", Platform::ERVT_Dword, &one, sizeof one));
    }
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
    auto [key, valueName] = RegistryPath(name);
    Platform::SettingsStore& store = StoreFor(mIdentity.mRegKey);
    // The stored form carries its terminating zero byte. A value that cannot be kept is only a lost
    // convenience: the jump itself still happens.
    if (store.KeyExists(key) || store.CreateKey(key))
        static_cast<void>(store.SetValue(key, valueName, Platform::ERVT_String, text.c_str(),
                                         static_cast<uint32_t>(text.size() + 1)));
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
        int keep = 0;
        if (!StringToInt(value, keep) || keep <= 0)
            keep = 5;
        int n = PruneDemoFiles(mDemo.Prefix(), keep, true);
        mDemo.SetFileName(DemoPathFor(mDemo.Prefix() + std::to_string(n + 1) + ".dmo"));
        mDemo.Record();
    } else if (key == "-playnum") {
        int d = 0;
        if (!StringToInt(value, d))
            d = 0;
        d = d - 1 < 0 ? 0 : d - 1;
        int n = PruneDemoFiles(mDemo.Prefix(), d, false);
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
        mSaver.mScreenSaver = true;
    } else if (key == "-changedir") {
        mIdentity.mProgramFolder = value;
    } else {
        // The box names the option; standard error, where a player who typed it reads, also lists the valid ones.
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
        "-record, -play          record or play a demo (the file of -demofile)",
        "-demofile=<file>        the demo file",
        "-recnum[=n]             record a numbered demo in the write folder, keeping n (5)",
        "-playnum[=n]            play the n-th newest numbered demo (1)",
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
