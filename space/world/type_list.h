// Compile-time lists of record types: their count, the index of a type, and the byte size of the type at a
// run-time index (checked), for byte streams whose commands are tagged by index.
#pragma once

#include "space/foundation/base/error_report.h"

template <class... Ts> struct TypeList {
    // sizeof of each type, in list order (bytes).
    static constexpr int sizes[sizeof...(Ts)] = {static_cast<int>(sizeof(Ts))...};
};

template <class L> struct TypeListSize;
template <class... Ts> struct TypeListSize<TypeList<Ts...>> {
    static constexpr int result = sizeof...(Ts);
};

// Index of T in the list; a type that is not listed does not compile.
template <class L, class T> struct FindType;
template <class T, class... Rest> struct FindType<TypeList<T, Rest...>, T> {
    static constexpr int result = 0;
};
template <class Head, class... Rest, class T> struct FindType<TypeList<Head, Rest...>, T> {
    static constexpr int result = 1 + FindType<TypeList<Rest...>, T>::result;
};

// Byte size of the type at index id, or -1 (after the failed check) for an index outside the list.
template <class TYPES> int TypeSizeAt(int id)
{
    CHECK(id >= 0 && id < TypeListSize<TYPES>::result);
    if (!(id >= 0 && id < TypeListSize<TYPES>::result))
        return -1;
    return TYPES::sizes[id];
}
