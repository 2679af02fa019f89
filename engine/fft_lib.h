#pragma once
// The transform entry of the FFT library, on FFTW single precision.
// Plans and aligned scratch buffers are cached per thread and size, for up to five sizes (the
// FFT sizes), so a size used before neither plans nor allocates; a sixth size replaces the one
// least recently used.

// Forward DFT X(k) = sum x(n) e^(-2 pi j k n / N), k = 0 .. n - 1, of the complex input
// x(n) = realIn(n) + j imagIn(n), without normalisation. Each pointer addresses n singles; the
// inputs are only read, the outputs may not overlap them. The direction is ignored: only the
// forward transform exists. n < 1 does nothing.
void fft_float(int n, int direction, const float* realIn, const float* imagIn, float* realOut,
               float* imagOut);

// The same transform for an input whose imaginary part is zero, as bins X(0) .. X(n/2): n/2 + 1
// interleaved (re, im) pairs, bit for bit the bins fft_float gives for an all-zero imagIn, with
// neither its scan of imagIn nor its mirrored upper half. The pairs live in this thread's cache
// and stay valid until the thread's next transform. realIn (n singles) is only read; n >= 1.
const float* RealHalfSpectrum(int n, const float* realIn);

// Makes this thread's real-input plan of n points now, where it has none, rather than at its
// first transform; FFTW keeps what its planner found, so that any other thread's plan of that
// size, made later, is made at once. Threads that plan meanwhile wait for it. n >= 1.
void PrepareTransforms(int n);
