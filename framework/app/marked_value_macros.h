// The marked-value expressions M(value) and M1(value) to M9(value), for sources that opt in to live
// editing of their constants. Each use keeps one marker; its number orders uses on the same line.
// Include it after every other header: M is a short name that other headers may use.
#pragma once

#include "framework/app/marked_values.h"

#define KIT_MODVAL_STR2(x) #x
#define KIT_MODVAL_STR(x) KIT_MODVAL_STR2(x)
#define KIT_MODVAL(number, value)                                                                \
    ([]() -> ::Kit::SModMarker& {                                                                \
        static ::Kit::SModMarker marker{true, nullptr,                                           \
                                        "KITMODVAL" __FILE__ KIT_MODVAL_STR(number) "," KIT_MODVAL_STR(__LINE__)}; \
        return marker;                                                                           \
    }().Read(value))

#define M(value) KIT_MODVAL(__COUNTER__, value)
#define M1(value) KIT_MODVAL(__COUNTER__, value)
#define M2(value) KIT_MODVAL(__COUNTER__, value)
#define M3(value) KIT_MODVAL(__COUNTER__, value)
#define M4(value) KIT_MODVAL(__COUNTER__, value)
#define M5(value) KIT_MODVAL(__COUNTER__, value)
#define M6(value) KIT_MODVAL(__COUNTER__, value)
#define M7(value) KIT_MODVAL(__COUNTER__, value)
#define M8(value) KIT_MODVAL(__COUNTER__, value)
#define M9(value) KIT_MODVAL(__COUNTER__, value)
