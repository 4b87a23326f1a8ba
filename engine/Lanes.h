// One double or two side by side (gcc vector extension; SSE2 on x86-64): code written once
// for both computes in each lane exactly what the scalar code computes.
#pragma once

#include <cstring>

using Pair = double __attribute__((vector_size(16)));

template <typename V> inline V splat(double x) { return V{} + x; }

inline Pair makePair(double lane0, double lane1) { return Pair{lane0, lane1}; }

template <typename V> inline V loadLanes(const double* p)
{
    V v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

template <typename V> inline void storeLanes(double* p, V v) { std::memcpy(p, &v, sizeof v); }

// v in the lanes where the condition holds, +0 elsewhere.
inline Pair onlyWhere(decltype(Pair{} < Pair{}) condition, Pair v)
{
    return reinterpret_cast<Pair>(condition & reinterpret_cast<decltype(condition)>(v));
}

// True when the condition holds in any lane.
inline bool anyLane(bool condition) { return condition; }
inline bool anyLane(decltype(Pair{} < Pair{}) condition) { return (condition[0] | condition[1]) != 0; }
