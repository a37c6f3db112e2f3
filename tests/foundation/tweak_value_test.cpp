// Tests of the tweakable values: text and number conversions, limits, Lua reads and the registry.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "foundation_test_util.h"
#include "space/foundation/lua_config.h"
#include "space/foundation/tweak_value.h"

namespace {

// The starting values; a failed conversion must leave the variable at these, which is why so many
// cases expect "5", "0.5" or "old".
struct SVars {
    bool b = false;
    int i = 5;
    unsigned int u = 5;
    float f = 0.5f;
    std::string s = "old";
};

enum EKind { EK_Bool, EK_Int, EK_IntLimited, EK_Uint, EK_UintLimited, EK_Float, EK_FloatLimited, EK_String };

// The names are indexed by EKind, so they must stay in the enum's order.
const char* KindName(EKind kind)
{
    static const char* const names[] = {"bool", "int", "int[-3,3]", "uint", "uint[2,10]", "float", "float[0,1]", "string"};
    return names[kind];
}

// A value of the kind bound to the matching variable; the limited kinds carry inclusive limits.
std::unique_ptr<Value::IValue> Make(EKind kind, SVars& v)
{
    // EK_String breaks out of the switch and is built by the return after it.
    switch (kind) {
    case EK_Bool:
        return std::unique_ptr<Value::IValue>(Tweak::CreateTweakValue(&v.b));
    case EK_Int:
        return std::unique_ptr<Value::IValue>(Tweak::CreateTweakValue(&v.i));
    case EK_IntLimited: {
        auto* value = Tweak::CreateTweakValue(&v.i);
        // Min and Max take effect only with their Has flags set; both limits are inclusive.
        value->Min = -3;
        value->HasMin = true;
        value->Max = 3;
        value->HasMax = true;
        return std::unique_ptr<Value::IValue>(value);
    }
    case EK_Uint:
        return std::unique_ptr<Value::IValue>(Tweak::CreateTweakValue(&v.u));
    case EK_UintLimited: {
        auto* value = Tweak::CreateTweakValue(&v.u);
        value->Min = 2;
        value->HasMin = true;
        value->Max = 10;
        value->HasMax = true;
        return std::unique_ptr<Value::IValue>(value);
    }
    case EK_Float:
        return std::unique_ptr<Value::IValue>(Tweak::CreateTweakValue(&v.f));
    case EK_FloatLimited: {
        auto* value = Tweak::CreateTweakValue(&v.f);
        value->Min = 0.0f;
        value->HasMin = true;
        value->Max = 1.0f;
        value->HasMax = true;
        return std::unique_ptr<Value::IValue>(value);
    }
    case EK_String:
        break;
    }
    return std::unique_ptr<Value::IValue>(Tweak::CreateTweakValue(&v.s));
}

}  // namespace

TEST(TweakValue, FromStringCases)
{
    struct {
        EKind kind;
        const char* text;
        bool ok;
        const char* after;  // ToString afterwards
    } cases[] = {
        {EK_Int, "12  ", true, "12"},
        {EK_Int, " 12", true, "12"},
        {EK_Int, "12 a", false, "5"},
        {EK_Int, "12\t", false, "5"},
        {EK_Int, "12\n", false, "5"},
        {EK_Int, "", false, "5"},
        {EK_Int, "1.5", false, "5"},
        {EK_Int, "2147483648", false, "5"},
        {EK_Int, "-2147483648", true, "-2147483648"},
        {EK_IntLimited, "3", true, "3"},
        {EK_IntLimited, "-3", true, "-3"},
        {EK_IntLimited, "4", false, "5"},
        {EK_IntLimited, "-4", false, "5"},
        {EK_Bool, "2", false, "0"},
        {EK_Bool, " 1", true, "1"},
        {EK_Bool, "true", false, "0"},
        {EK_Uint, "-1", false, "5"},
        {EK_Uint, "  -1", false, "5"},
        {EK_Uint, "-0", false, "5"},
        {EK_Uint, "4294967295", true, "4294967295"},
        {EK_Uint, "4294967296", false, "5"},
        {EK_Uint, "+7", true, "7"},
        {EK_UintLimited, "10", true, "10"},
        {EK_UintLimited, "2", true, "2"},
        {EK_UintLimited, "11", false, "5"},
        {EK_UintLimited, "1", false, "5"},
        {EK_FloatLimited, "1", true, "1"},
        {EK_FloatLimited, "0", true, "0"},
        {EK_FloatLimited, "1.0001", false, "0.5"},
        {EK_FloatLimited, "-0.0001", false, "0.5"},
        {EK_Float, "0.1", true, "0.1"},
        {EK_Float, "1e-5", true, "1e-05"},
        {EK_Float, "123456789", true, "1.23457e+08"},
        {EK_Float, "3.4028235e38", true, "3.40282e+38"},
        {EK_Float, "1e39", false, "0.5"},
        {EK_Float, "nan", false, "0.5"},
        {EK_Float, "inf", false, "0.5"},
        {EK_String, "", true, ""},
        {EK_String, " any\ttext ", true, " any\ttext "},
    };
    // FromString accepts spaces on either side but not a trailing tab or newline. It rejects
    // values outside the type, including 2147483648 for int and any minus sign, even "-0", for
    // uint. Bool takes only 0 or 1. Floats print with six significant digits and refuse NaN and
    // infinity. Strings are taken exactly as given.
    for (const auto& test : cases) {
        SCOPED_TRACE(std::string(KindName(test.kind)) + " from \"" + test.text + "\"");
        SVars vars;
        auto value = Make(test.kind, vars);
        EXPECT_EQ(value->FromString(test.text), test.ok);
        EXPECT_EQ(value->ToString(), test.after);
    }
}

TEST(TweakValue, SetFromDoubleCases)
{
    struct {
        EKind kind;
        double x;
        bool ok;
        const char* after;
    } cases[] = {
        {EK_Bool, 1.0, true, "1"},
        {EK_Bool, 0.5, false, "0"},
        {EK_Bool, 2.0, false, "0"},
        {EK_Int, 2147483647.0, true, "2147483647"},
        {EK_Int, 2147483648.0, false, "5"},
        {EK_Int, -2.9, true, "-2"},
        {EK_Int, NAN, false, "5"},
        {EK_IntLimited, 3.0, true, "3"},
        {EK_IntLimited, 4.0, false, "5"},
        {EK_Uint, -1.0, false, "5"},
        {EK_Uint, 4294967295.0, true, "4294967295"},
        {EK_Uint, 4294967296.0, false, "5"},
        {EK_FloatLimited, 1.5, false, "0.5"},
        {EK_FloatLimited, 1.0, true, "1"},
        {EK_FloatLimited, 0.25, true, "0.25"},
        {EK_FloatLimited, 0.0, true, "0"},
        {EK_Float, 1e39, false, "0.5"},
        {EK_Float, INFINITY, false, "0.5"},
        {EK_String, 1.0, false, "old"},
    };
    // SetFromDouble cuts toward zero, so -2.9 gives -2. Bool takes only exactly 0 or 1, a string
    // value refuses every number, and a refused value leaves the variable as it was.
    for (const auto& test : cases) {
        SCOPED_TRACE(std::string(KindName(test.kind)) + " from " + std::to_string(test.x));
        SVars vars;
        auto value = Make(test.kind, vars);
        EXPECT_EQ(value->SetFromDouble(test.x), test.ok);
        EXPECT_EQ(value->ToString(), test.after);
    }
}

TEST(TweakValue, TypesRangesAndNumericForms)
{
    SVars vars;
    const struct {
        EKind kind;
        int type;
        bool numeric;
    } kinds[] = {
        {EK_Bool, Value::EVT_Bool, true},   {EK_Int, Value::EVT_Int, true},
        {EK_Uint, Value::EVT_Uint, true},   {EK_Float, Value::EVT_Float, true},
        {EK_String, Value::EVT_String, false},
    };
    for (const auto& kind : kinds) {
        SCOPED_TRACE(KindName(kind.kind));
        auto value = Make(kind.kind, vars);
        EXPECT_EQ(value->GetTypeId(), kind.type);
        // With a null pointer, GetAsDouble only tells whether the value is numeric.
        EXPECT_EQ(value->GetAsDouble(nullptr), kind.numeric);
        EXPECT_FALSE(value->GetRange(nullptr, nullptr));
    }

    vars.u = 0xFFFFFFFFu;
    double number = 0;
    // The largest uint is written out exactly as a double.
    EXPECT_TRUE(Make(EK_Uint, vars)->GetAsDouble(&number));
    EXPECT_EQ(number, 4294967295.0);

    // A minimum alone is written out but reports no range.
    auto* minOnly = Tweak::CreateTweakValue(&vars.i);
    std::unique_ptr<Value::IValue> owner(minOnly);
    minOnly->Min = -7;
    minOnly->HasMin = true;
    double lo = 0, hi = 0;
    // With only a minimum, GetRange returns false but still writes lo.
    EXPECT_FALSE(minOnly->GetRange(&lo, &hi));
    EXPECT_EQ(lo, -7.0);
    minOnly->Max = 9;
    minOnly->HasMax = true;
    EXPECT_TRUE(minOnly->GetRange(&lo, &hi));
    EXPECT_EQ(hi, 9.0);
}

namespace {
// The setter lambda captures nothing, so it records its calls through these globals.
int gSetterCalls = 0;
float gSetterValue = 0;
}  // namespace

TEST(TweakValue, CallbacksReplaceTheVariable)
{
    float variable = 1.0f;
    Tweak::CTweakValue<float> value(&variable);
    value.Setter = [](const float* v) {
        ++gSetterCalls;
        gSetterValue = *v;
    };
    value.Getter = [](float* v) { *v = 42.0f; };
    // SetFromDouble goes through Setter and leaves the variable at 1, and GetAsDouble returns what
    // Getter supplies, 42.
    EXPECT_TRUE(value.SetFromDouble(2.0));
    EXPECT_EQ(gSetterCalls, 1);
    EXPECT_EQ(gSetterValue, 2.0f);
    EXPECT_EQ(variable, 1.0f);
    double number = 0;
    EXPECT_TRUE(value.GetAsDouble(&number));
    EXPECT_EQ(number, 42.0);
    // Text edits always write the variable.
    EXPECT_TRUE(value.FromString("3"));
    EXPECT_EQ(variable, 3.0f);
}

TEST(TweakValue, ReadFromLua)
{
    FoundationTest::RunLua(R"(ReadTest = { Colour = 4286611584, Negative = -1, Text = "12",
                                          Fraction = -2.9, Flag = true, Name = "abc" })");
    struct {
        EKind kind;
        const char* field;
        const char* after;
    } cases[] = {
        {EK_Uint, "Colour", "4286611584"},
        {EK_Uint, "Negative", "4294967295"},
        {EK_Uint, "Text", "5"},
        {EK_Uint, "Missing", "5"},
        {EK_Int, "Fraction", "-2"},
        {EK_Int, "Flag", "5"},
        {EK_Float, "Fraction", "-2.9"},
        {EK_Float, "Text", "0.5"},
        {EK_Bool, "Flag", "1"},
        {EK_Bool, "Colour", "0"},
        {EK_String, "Name", "abc"},
        {EK_String, "Colour", "old"},
    };
    // Reading converts across Lua types only in some directions. -1 read as uint gives 4294967295,
    // and -2.9 read as int gives -2. The text "12" is not read as a number, and a number is not
    // read as bool or string. A refused or missing field leaves the starting value.
    for (const auto& test : cases) {
        SCOPED_TRACE(std::string(KindName(test.kind)) + " from " + test.field);
        SVars vars;
        auto value = Make(test.kind, vars);
        LuaConfig config;
        config.Open("ReadTest");
        config.Open(test.field);
        // ReadFromLua reads the field that the config has open, so both Opens must come first.
        dynamic_cast<Tweak::ITweakValue&>(*value).ReadFromLua(config);
        config.Close();
        config.Close();
        EXPECT_EQ(value->ToString(), test.after);
    }
    EXPECT_EQ(FoundationTest::StackHeight(), 0);
}

TEST(TweakRegistry, FirstRegistrationWinsAndDefaultsRestore)
{
    // Static because the registry keeps these pointers after the test returns.
    static int first = 1;
    static int second = 2;
    static std::string text = "compiled";
    auto* a = RegisterTweak("RegistryTest.Key", Tweak::CreateTweakValue(&first), TweakRegistry());
    // Registering a key a second time is refused, and the first value stays in the registry.
    auto* b = RegisterTweak("RegistryTest.Key", Tweak::CreateTweakValue(&second), TweakRegistry());
    a->Group = "First";
    b->Group = "Second";  // the refused value can still be filled in
    RegisterTweak("RegistryTest.Text", Tweak::CreateTweakValue(&text), TweakRegistry());
    ASSERT_EQ(TweakRegistry().count("RegistryTest.Key"), 1u);
    EXPECT_EQ(TweakRegistry().at("RegistryTest.Key"), a);
    EXPECT_EQ(TweakRegistry().at("RegistryTest.Key")->GetGroup(), "First");

    // Defaults are saved after the registrations above, so restoring brings back both the int and
    // the string.
    SaveTweakDefaults();
    first = 10;
    text = "changed";
    RestoreTweakDefaults();
    EXPECT_EQ(first, 1);
    EXPECT_EQ(text, "compiled");
}
