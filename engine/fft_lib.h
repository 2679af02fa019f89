#pragma once
// The transform entry of the FFT library, on FFTW single precision.

// Forward DFT X(k) = sum x(n) e^(-2 pi j k n / N), k = 0 .. n - 1, of the complex input
// x(n) = realIn(n) + j imagIn(n), without normalisation. Each pointer addresses n singles; the
// inputs are only read, the outputs may not overlap them. The direction is ignored: only the
// forward transform exists. n < 1 does nothing.
// Plans and scratch buffers are cached per thread for the last size used, so a repeated size
// neither plans nor allocates; a new size replaces them.
void fft_float(int n, int direction, const float* realIn, const float* imagIn, float* realOut,
               float* imagOut);
