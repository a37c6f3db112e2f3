// Tweakable values: text and number conversions, limits, Lua reads, defaults and the registry.
#include "space/foundation/tweak_value.h"

#include <cmath>
#include <cstdint>
#include <locale>
#include <memory>
#include <sstream>
#include <vector>

#include "space/foundation/lua_config.h"

namespace {

template <class T>
constexpr bool kIsText = std::is_same_v<T, std::string>;
// Matches the default argument of SLimits, so the this->Min and this->Max used under it exist for
// exactly these types.
template <class T>
constexpr bool kHasLimits = std::is_arithmetic_v<T> && !std::is_same_v<T, bool>;

// The largest finite float, 3.4028235e38.
constexpr double kFloatMax = 3.4028234663852886e38;

// Extracts one number of type T with the classic locale; only blanks (char 32) may follow it.
template <class T>
bool ParseNumber(const std::string& text, T& out)
{
    std::istringstream in(text);
    // The classic locale keeps the decimal point a dot and has no digit grouping, whatever the
    // global locale is.
    in.imbue(std::locale::classic());
    if constexpr (std::is_unsigned_v<T> && !std::is_same_v<T, bool>) {
        // Stream extraction wraps "-1" around to the largest value; a negative unsigned is refused.
        in >> std::ws;
        // Without this check "-1" would become 4294967295 for unsigned int.
        if (in.peek() == '-')
            return false;
    }
    T value{};
    // For bool only "0" and "1" extract, since boolalpha is not set; "true" fails.
    if (!(in >> value))
        return false;
    // Anything but blanks after the number fails: "5 " parses, "5x" and "5\t" do not, and "2.5"
    // for an int stops at the '.' and is refused.
    for (int c = in.get(); c != std::char_traits<char>::eof(); c = in.get()) {
        if (c != ' ')
            return false;
    }
    out = value;
    return true;
}

}  // namespace

namespace Value {

template <class T>
std::string CValue<T>::ToString() const
{
    ConfigLock lock;
    if constexpr (kIsText<T>) {
        return *Variable;
    } else {
        std::ostringstream out;
        out.imbue(std::locale::classic());
        // Default stream precision gives six significant digits, so a float 0.1234567 shows as
        // 0.123457; bool shows as 1 or 0.
        out << *Variable;
        return out.str();
    }
}

template <class T>
int CValue<T>::GetTypeId() const
{
    if constexpr (std::is_same_v<T, bool>)
        return EVT_Bool;
    else if constexpr (std::is_same_v<T, int>)
        return EVT_Int;
    else if constexpr (std::is_same_v<T, unsigned int>)
        return EVT_Uint;
    else if constexpr (std::is_same_v<T, float>)
        return EVT_Float;
    else
        return EVT_String;
}

template <class T>
bool CValue<T>::WithinLimits(const T& value) const
{
    if constexpr (kHasLimits<T>) {
        if (this->HasMin && value < this->Min)
            return false;
        if (this->HasMax && value > this->Max)
            return false;
    }
    return true;
}

template <class T>
bool CValue<T>::FromString(const std::string& text)
{
    // Unlike SetFromDouble, this writes the variable directly and never calls Setter.
    ConfigLock lock;
    if constexpr (kIsText<T>) {
        *Variable = text;
        return true;
    } else {
        T value{};
        if (!ParseNumber(text, value))
            return false;
        if constexpr (std::is_same_v<T, float>) {
            // FromString never stores an infinite or NaN float, even for a float without limits.
            if (!std::isfinite(value) || std::fabs(static_cast<double>(value)) > kFloatMax)
                return false;
        }
        if (!WithinLimits(value))
            return false;
        *Variable = value;
        return true;
    }
}

template <class T>
bool CValue<T>::GetAsDouble(double* out) const
{
    ConfigLock lock;
    T value{};
    // Getter takes precedence over the variable; for text it is still called, but the result is
    // false.
    if (Getter)
        Getter(&value);
    else if constexpr (!kIsText<T>)
        value = *Variable;
    if constexpr (kIsText<T>) {
        return false;
    } else {
        if (out)
            *out = static_cast<double>(value);
        return true;
    }
}

template <class T>
bool CValue<T>::SetFromDouble(double x)
{
    if constexpr (kIsText<T>) {
        return false;
    } else {
        ConfigLock lock;
        T value{};
        // Written so that NaN fails every range test.
        if constexpr (std::is_same_v<T, bool>) {
            // Only exactly 0 or 1 is accepted; 0.5 is refused.
            if (x != 0.0 && x != 1.0)
                return false;
            value = x == 1.0;
        } else if constexpr (std::is_same_v<T, int>) {
            if (!(x >= -2147483648.0 && x <= 2147483647.0))
                return false;
            // The cast truncates toward zero: 2.9 gives 2 and -2.9 gives -2, while 3e9 was already
            // refused above.
            value = static_cast<int>(x);
        } else if constexpr (std::is_same_v<T, unsigned int>) {
            if (!(x >= 0.0 && x <= 4294967295.0))
                return false;
            // -0.5 fails the range test, while 0.5 passes and becomes 0.
            value = static_cast<unsigned int>(x);
        } else {
            if (!(x >= -kFloatMax && x <= kFloatMax))
                return false;
            value = static_cast<float>(x);
        }
        // Limits are checked after conversion: an int tweak with maximum 10 accepts 10.7 because
        // it has become 10.
        if (!WithinLimits(value))
            return false;
        if (Setter)
            Setter(&value);
        else
            *Variable = value;
        return true;
    }
}

template <class T>
bool CValue<T>::GetRange(double* min, double* max) const
{
    if constexpr (kHasLimits<T>) {
        if (this->HasMin && min)
            *min = static_cast<double>(this->Min);
        if (this->HasMax && max)
            *max = static_cast<double>(this->Max);
        // A value with only a minimum still writes it but returns false, which SliderFor treats as
        // having no range.
        return this->HasMax;
    } else {
        return false;
    }
}

// These five instantiations back the extern declarations in the header; CValue of any other type
// would not link.
template class CValue<bool>;
template class CValue<int>;
template class CValue<unsigned int>;
template class CValue<float>;
template class CValue<std::string>;

}  // namespace Value

namespace Tweak {

template <class T>
void CTweakValue<T>::SaveDefault()
{
    ConfigLock lock;
    // Snapshots the current value; RestoreDefault copies it back with no limit check and no
    // Setter.
    Default = *this->Variable;
}

template <class T>
void CTweakValue<T>::RestoreDefault()
{
    ConfigLock lock;
    *this->Variable = Default;
}

template <class T>
void CTweakValue<T>::ReadFromLua(LuaConfig& config)
{
    ConfigLock lock;
    T& variable = *this->Variable;
    if constexpr (std::is_same_v<T, bool>) {
        // Each read gets the current value as its fallback, which is how a missing or mistyped Lua
        // value leaves it unchanged.
        variable = config.ToBool(variable);
    } else if constexpr (std::is_same_v<T, int>) {
        variable = LuaNumberToInt(config.ToNumber(variable), variable);
    } else if constexpr (std::is_same_v<T, unsigned int>) {
        // Through a signed 64-bit integer, of which the low 32 bits remain: colours written as
        // 0xFF808080 and small negative numbers both land on the bits they spell.
        const int64_t whole = LuaNumberToInt64(config.ToNumber(variable), variable);
        // For example, a Lua -1 gives 0xFFFFFFFF, and 0xFF808080 (4286611584) fits in the 64-bit
        // integer and keeps its bits.
        variable = static_cast<unsigned int>(static_cast<uint64_t>(whole) & 0xFFFFFFFFu);
    } else if constexpr (std::is_same_v<T, float>) {
        variable = static_cast<float>(config.ToNumber(variable));
    } else {
        variable = config.ToString(variable);
    }
}

template class CTweakValue<bool>;
template class CTweakValue<int>;
template class CTweakValue<unsigned int>;
template class CTweakValue<float>;
template class CTweakValue<std::string>;

}  // namespace Tweak

namespace {

// The registry and the values it refused, both owned; whatever is left is freed at exit.
struct SRegistryHolder {
    // Raw pointers owned by the holder and deleted in Free.
    TweakMap Map;
    // Values whose key was already taken; unique_ptr frees them.
    std::vector<std::unique_ptr<Value::IValue>> Refused;

    SRegistryHolder() = default;
    SRegistryHolder(const SRegistryHolder&) = delete;
    SRegistryHolder& operator=(const SRegistryHolder&) = delete;
    // Runs at exit; after FreeTweaks the map and Refused are already empty, so nothing is freed
    // twice.
    ~SRegistryHolder() { Free(); }

    void Free()
    {
        for (auto& entry : Map)
            delete entry.second;
        Map.clear();
        Refused.clear();
    }
};

SRegistryHolder& Holder()
{
    static SRegistryHolder holder;
    return holder;
}

template <class Action>
void ForEachTweak(Action action)
{
    ConfigLock lock;
    for (auto& entry : TweakRegistry()) {
        // dynamic_cast picks out the values that also derive from ITweakValue; plain CValue
        // entries are skipped.
        if (auto* tweak = dynamic_cast<Tweak::ITweakValue*>(entry.second))
            action(*tweak);
    }
}

}  // namespace

TweakMap& TweakRegistry()
{
    return Holder().Map;
}

Value::IValue* RegisterTweakValue(const std::string& key, Value::IValue* value, TweakMap& registry)
{
    ConfigLock lock;
    // emplace leaves an existing entry untouched; the refused value goes to the holder's Refused
    // list even when registry is some other map.
    if (!registry.emplace(key, value).second)
        Holder().Refused.emplace_back(value);
    return value;
}

void SaveTweakDefaults()
{
    ForEachTweak([](Tweak::ITweakValue& tweak) { tweak.SaveDefault(); });
}

void RestoreTweakDefaults()
{
    ForEachTweak([](Tweak::ITweakValue& tweak) { tweak.RestoreDefault(); });
}

void FreeTweaks()
{
    ConfigLock lock;
    Holder().Free();
}
