// The maths on four lanes from a file built for AVX2 (x86-64 only; call it only where
// processorRunsAvx2()): atanNonNegative and tanhNonNegative of in[0..count), count a multiple of 4.
#pragma once

#include <cstdint>

void atanAndTanhOnFourLanes(const double* in, double* atanOut, double* tanhOut, int32_t count);
