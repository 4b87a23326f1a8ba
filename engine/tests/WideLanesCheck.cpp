// The arctangent and hyperbolic tangent on four lanes, as the wide kernel build computes them
// (this file is compiled for AVX2 without fused multiply-adds, like that build); the tests call
// it only where the processor runs AVX2.
#include "engine/tests/WideLanesCheck.h"

#include "engine/Maths.h"

void atanAndTanhOnFourLanes(const double* in, double* atanOut, double* tanhOut, int32_t count)
{
    for (int32_t i = 0; i + 4 <= count; i += 4) {
        const Quad t = loadLanes<Quad>(in + i);
        storeLanes(atanOut + i, maths::atanNonNegative(t));
        storeLanes(tanhOut + i, maths::tanhNonNegative(t));
    }
}
