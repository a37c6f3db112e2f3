// Tweakable values: global variables registered under a key, shown and parsed as text, limited,
// read from Lua and reset to their compiled-in defaults.
#pragma once

#include <map>
#include <string>
#include <type_traits>

class LuaConfig;

namespace Value {

// Type numbers reported by GetTypeId.
enum EValueType : int {
    EVT_Bool = 1,
    EVT_Int = 6,
    EVT_Uint = 7,
    EVT_String = 10,
    EVT_Float = 11,
};

// Bits of GetFlags.
enum EValueFlag : unsigned {
    EVF_Color = 1,  // an unsigned value holding 0x00RRGGBB
    EVF_ReadOnly = 8,  // not editable in the tweak window
};

// The root interface of every registered value.
class IValue {
public:
    virtual ~IValue() = default;
    virtual std::string GetDescription() const { return std::string(); }
    virtual std::string ToString() const = 0;
    virtual std::string GetGroup() const = 0;
    // Parses and stores the text; false (value unchanged) when it does not parse or is out of range.
    [[nodiscard]] virtual bool FromString(const std::string& text) = 0;
    virtual int GetTypeId() const = 0;
    // The value as a number; false when it has no numeric form. out may be null.
    virtual bool GetAsDouble(double* out) const { return false; }
    [[nodiscard]] virtual bool SetFromDouble(double x) { return false; }
    // Writes the minimum when there is one; the result says whether there is a maximum.
    virtual bool GetRange(double* min, double* max) const { return false; }
    virtual unsigned GetFlags() const { return 0; }
};

// Inclusive limits; only numeric values have them.
template <class T, bool = std::is_arithmetic_v<T> && !std::is_same_v<T, bool>>
struct SLimits {};

template <class T>
struct SLimits<T, true> {
    T Min{};
    bool HasMin = false;
    T Max{};
    bool HasMax = false;
};

// A value bound to a variable of type bool, int, unsigned int, float or std::string.
template <class T>
class CValue : public IValue, public SLimits<T> {
public:
    explicit CValue(T* variable) : Variable(variable) {}

    std::string GetDescription() const override { return Description; }
    std::string ToString() const override;
    std::string GetGroup() const override { return Group; }
    [[nodiscard]] bool FromString(const std::string& text) override;
    int GetTypeId() const override;
    bool GetAsDouble(double* out) const override;
    [[nodiscard]] bool SetFromDouble(double x) override;
    bool GetRange(double* min, double* max) const override;
    unsigned GetFlags() const override { return static_cast<unsigned>(Flags); }

    T* Variable;  // not owned
    std::string Description;
    std::string Group;  // section of the tweak window; empty for none
    int Flags = 0;  // EValueFlag bits
    void (*Setter)(const T* value) = nullptr;  // when set, SetFromDouble hands it the value
    void (*Getter)(T* value) = nullptr;  // when set, GetAsDouble asks it

protected:
    // True when the value lies within the set limits (always for bool and text).
    bool WithinLimits(const T& value) const;
};

extern template class CValue<bool>;
extern template class CValue<int>;
extern template class CValue<unsigned int>;
extern template class CValue<float>;
extern template class CValue<std::string>;

}  // namespace Value

namespace Tweak {

// The tweak side of a registered value.
class ITweakValue {
public:
    virtual void SaveDefault() = 0;
    virtual void RestoreDefault() = 0;
    // Reads the cursor's open value into the variable (no limits, no callbacks); a missing value or
    // one of another Lua type leaves the variable unchanged.
    virtual void ReadFromLua(LuaConfig& config) = 0;
    virtual ~ITweakValue() = default;
};

template <class T>
class CTweakValue : public Value::CValue<T>, public ITweakValue {
public:
    explicit CTweakValue(T* variable) : Value::CValue<T>(variable) {}
    void SaveDefault() override;
    void RestoreDefault() override;
    void ReadFromLua(LuaConfig& config) override;

    T Default{};  // meaningful after SaveTweakDefaults
};

extern template class CTweakValue<bool>;
extern template class CTweakValue<int>;
extern template class CTweakValue<unsigned int>;
extern template class CTweakValue<float>;
extern template class CTweakValue<std::string>;

// A new tweak value bound to the variable: empty texts, no flags, no callbacks, no limits.
template <class T>
CTweakValue<T>* CreateTweakValue(T* variable)
{
    return new CTweakValue<T>(variable);
}

}  // namespace Tweak

// Registered values by key (ordered by bytes). The registry owns the values.
using TweakMap = std::map<std::string, Value::IValue*>;

// The registry, created on first use so that static initialisers of any unit find it.
TweakMap& TweakRegistry();

// Inserts the value under the key. A key already present keeps its first value; the refused value
// is still kept alive (and freed with the others) because the registration goes on to fill it.
Value::IValue* RegisterTweakValue(const std::string& key, Value::IValue* value, TweakMap& registry);

template <class V>
V* RegisterTweak(const std::string& key, V* value, TweakMap& registry)
{
    RegisterTweakValue(key, value, registry);
    return value;
}

// SaveDefault or RestoreDefault on every registered value, in key order.
void SaveTweakDefaults();
void RestoreTweakDefaults();
// Deletes every registered value (the variables are untouched) and empties the registry.
void FreeTweaks();
