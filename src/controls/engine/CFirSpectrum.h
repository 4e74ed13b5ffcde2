#pragma once
// Spectrum numerics of the FIR viewer: a single-precision sample buffer and a
// radix-2 FFT with zero padding, its inverse, the magnitude and a linear-phase
// design from a magnitude response.
//
// Single precision on purpose: the devices run their FIR filters in float, and
// the viewer's response must show what the device computes, not a more exact
// figure. The FFT is our own (sign and scaling as written below) so that
// viewer and design never depend on another library's conventions:
// forward X_k = sum x_n e^(-2 pi i n k / N), unscaled; inverse scaled by 1/N.
//
// Plain value classes; each computation creates its own instances.

#include <vector>

class CFirBuffer {
public:
    // What the samples are: a time signal, a full spectrum (as many bins as
    // FFT points) or a half spectrum (bins 0..N/2-1). Kind 4 counts as half as
    // well for the bin width.
    enum Kind { TIME = 0, FULL = 1, HALF = 2 };

    explicit CFirBuffer(int rate = 48000) : rate(rate) {}

    std::vector<float> samples;
    int rate = 48000; // Hz of the time signal the samples (or spectrum) came from
    int kind = TIME;

    int GetCount() const { return static_cast<int>(samples.size()); }
    void Clear();
    // Copies rate, samples and kind.
    void Assign(const CFirBuffer& other);
    // Appends the elements (the viewer fills a fresh buffer this way).
    void Assign(const std::vector<float>& values);
    // Sample i; reads and writes outside the list land in one spare cell.
    float& At(int i);
    // First sample, or null when empty.
    float* Data();
    const float* Data() const;
    void Add(float v) { samples.push_back(v); }
    void Append(const CFirBuffer& other);
    void AppendValue(float v, int n);
    void Resize(int n);
    void Fill(float v, int n);
    void Scale(float factor);
    // -1 for a rate below 1 (unchanged), else 0.
    int SetRate(int r);
    float GetBinWidth() const;
    // v -> log10(v) * factor for v > 0, else factor * -200.
    void ToDb(float factor);
    // Copies count samples from start (count < 0: to the end) into target,
    // which takes this buffer's rate. Returns the number copied; 0 (target
    // untouched) when start is outside the samples or count exceeds what is
    // left.
    int CopySlice(CFirBuffer& target, int start, int count) const;
    void CopyTo(std::vector<float>& target) const { target = samples; }

private:
    float spare = 0.0f;
};

class CFirSpectrum {
public:
    CFirSpectrum() : re(48000), im(48000) {}

    CFirBuffer re;
    CFirBuffer im;

    // FFT of input[start .. start+count) (count -1: to the end), zero-padded to
    // the next power of two. 0, or -1 empty input or count 0, -2 start beyond
    // the end, -3 count beyond what is left, -4 nothing copied.
    int Forward(const CFirBuffer& input, int start = 0, int count = -1);
    // Inverse FFT of (real, imag), padded to a power of two, scaled by 1/n.
    // 0, or -1 counts differ, -2 empty.
    int Inverse(const CFirBuffer& real, const CFirBuffer& imag);
    // |X_k| of the first half (kind HALF) or of all bins (kind FULL).
    void Magnitude(CFirBuffer& target, bool half) const;
    // A linear-phase impulse response of 2N taps (group delay (2N-1)/2
    // samples) whose spectrum has the N magnitudes m_0..m_{N-1} at bins
    // 0..N-1. The spectrum is made conjugate-symmetric (bin 2N-k = conj of bin
    // k, bin N zero, as an even-length symmetric filter must have), so the taps
    // come out real and symmetric. Returns 0.
    int DesignFromMagnitude(const CFirBuffer& magnitude, CFirBuffer& target);

    // In-place radix-2 transform of n points (n a power of two, or 1).
    static void Fft(float* re, float* im, int n, bool inverse);

    static bool IsPowerOfTwo(int n) { return n >= 2 && (n & (n - 1)) == 0; }
    // Index of the highest set bit; -1 for 0 and negative n.
    static int Log2(int n);
    // Smallest power of two >= n for n >= 1; 0 for n < 1 and for n above 2^30.
    static int NextPowerOfTwo(int n);
};
