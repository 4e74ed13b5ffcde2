#include "controls/engine/CFirSpectrum.h"

#include <algorithm>
#include <cmath>
#include <utility>

void CFirBuffer::Clear()
{
    samples.clear();
    samples.shrink_to_fit();
}

void CFirBuffer::Assign(const CFirBuffer& other)
{
    if (&other == this)
        return;
    rate = other.rate;
    samples = other.samples;
    kind = other.kind;
}

void CFirBuffer::Assign(const std::vector<float>& values)
{
    samples.insert(samples.end(), values.begin(), values.end());
}

float& CFirBuffer::At(int i)
{
    if (i < 0 || i >= GetCount())
        return spare;
    return samples[static_cast<size_t>(i)];
}

float* CFirBuffer::Data()
{
    return samples.empty() ? nullptr : samples.data();
}

const float* CFirBuffer::Data() const
{
    return samples.empty() ? nullptr : samples.data();
}

void CFirBuffer::Append(const CFirBuffer& other)
{
    if (&other == this) {
        const size_t n = samples.size();
        samples.reserve(2 * n);
        std::copy_n(samples.begin(), n, std::back_inserter(samples));
        return;
    }
    samples.insert(samples.end(), other.samples.begin(), other.samples.end());
}

void CFirBuffer::AppendValue(float v, int n)
{
    if (n < 1)
        return;
    samples.insert(samples.end(), static_cast<size_t>(n), v);
}

void CFirBuffer::Resize(int n)
{
    samples.resize(static_cast<size_t>(std::max(n, 0)), 0.0f);
}

void CFirBuffer::Fill(float v, int n)
{
    if (n < 0)
        return;
    samples.assign(static_cast<size_t>(n), v);
}

void CFirBuffer::Scale(float factor)
{
    for (float& v : samples)
        v *= factor;
}

int CFirBuffer::SetRate(int r)
{
    if (r < 1)
        return -1;
    rate = r;
    return 0;
}

float CFirBuffer::GetBinWidth() const
{
    // An empty buffer has no bins; a division by zero would hand the viewer an
    // infinite axis step.
    if (samples.empty())
        return 0.0f;
    const float n = static_cast<float>(samples.size());
    if (kind == HALF || kind == 4)
        return static_cast<float>(rate) / (2.0f * n);
    return static_cast<float>(rate) / n;
}

void CFirBuffer::ToDb(float factor)
{
    for (float& v : samples)
        v = v > 0.0f ? std::log10(v) * factor : factor * -200.0f;
}

int CFirBuffer::CopySlice(CFirBuffer& target, int start, int count) const
{
    const int n = GetCount();
    if (start < 0 || start >= n)
        return 0;
    const int left = n - start;
    if (count < 0)
        count = left;
    if (count > left || count == 0)
        return 0;
    std::vector<float> copy(samples.begin() + start, samples.begin() + start + count);
    target.samples = std::move(copy); // also right when target is this buffer
    target.rate = rate;
    return count;
}

int CFirSpectrum::Log2(int n)
{
    if (n <= 0)
        return -1;
    int r = 0;
    while (n >>= 1)
        ++r;
    return r;
}

int CFirSpectrum::NextPowerOfTwo(int n)
{
    if (n < 1 || n > (1 << 30))
        return 0;
    int p = 1;
    while (p < n)
        p <<= 1;
    return p;
}

void CFirSpectrum::Fft(float* re, float* im, int n, bool inverse)
{
    if (n < 2 || !re || !im)
        return;
    // Bit-reversal reordering.
    int j = 0;
    for (int i = 1; i <= n - 2; ++i) {
        int m = n / 2;
        while (j >= m) {
            j -= m;
            m /= 2;
        }
        j += m;
        if (i < j) {
            std::swap(re[i], re[j]);
            std::swap(im[i], im[j]);
        }
    }
    const float twoPi = 6.2831855f;
    // The twiddles of a stage are taken first, in the order and precision of
    // the repeated subtraction, and the butterflies then run block by block:
    // the same values and operations as walking k outermost, but each block
    // is finished while it is in the cache, which matters once the arrays no
    // longer fit (tens of thousands of taps).
    std::vector<float> cs, sn;
    cs.reserve(static_cast<size_t>(n / 2));
    sn.reserve(static_cast<size_t>(n / 2));
    for (int half = 1; half < n; half *= 2) {
        const int len = 2 * half;
        const float delta = (inverse ? -twoPi : twoPi) / static_cast<float>(len);
        cs.resize(static_cast<size_t>(half));
        sn.resize(static_cast<size_t>(half));
        float a = 0.0f;
        for (int k = 0; k < half; ++k) {
            cs[static_cast<size_t>(k)] = std::cos(a);
            sn[static_cast<size_t>(k)] = std::sin(a);
            a -= delta;
        }
        for (int base = 0; base < n; base += len) {
            float* r0 = re + base;
            float* i0 = im + base;
            float* r1 = r0 + half;
            float* i1 = i0 + half;
            for (int k = 0; k < half; ++k) {
                const float c = cs[static_cast<size_t>(k)];
                const float s = sn[static_cast<size_t>(k)];
                const float tr = r1[k] * c - i1[k] * s;
                const float ti = r1[k] * s + i1[k] * c;
                r1[k] = r0[k] - tr;
                i1[k] = i0[k] - ti;
                r0[k] += tr;
                i0[k] += ti;
            }
        }
    }
}

int CFirSpectrum::Forward(const CFirBuffer& input, int start, int count)
{
    const int n = input.GetCount();
    if (n == 0 || count == 0)
        return -1;
    if (start >= n)
        return -2;
    if (start >= 0 && count > n - start)
        return -3;
    const int copied = input.CopySlice(re, start, count);
    if (copied <= 0)
        return -4;
    const int points = IsPowerOfTwo(copied) ? copied : NextPowerOfTwo(copied);
    if (points == 0)
        return -4;
    re.Resize(points);
    im.Fill(0.0f, points);
    im.rate = re.rate;
    Fft(re.Data(), im.Data(), points, false);
    return 0;
}

int CFirSpectrum::Inverse(const CFirBuffer& real, const CFirBuffer& imag)
{
    if (real.GetCount() != imag.GetCount())
        return -1;
    if (real.GetCount() == 0)
        return -2;
    re.Assign(real);
    im.Assign(imag);
    int n = re.GetCount();
    if (!IsPowerOfTwo(n)) {
        n = NextPowerOfTwo(n);
        if (n == 0)
            return -2;
        re.Resize(n);
        im.Resize(n);
    }
    Fft(re.Data(), im.Data(), n, true);
    const float scale = 1.0f / static_cast<float>(n);
    re.Scale(scale);
    im.Scale(scale);
    return 0;
}

void CFirSpectrum::Magnitude(CFirBuffer& target, bool half) const
{
    const int total = re.GetCount();
    const int count = half ? total / 2 : total;
    target.kind = half ? CFirBuffer::HALF : CFirBuffer::FULL;
    target.Resize(count);
    target.rate = re.rate;
    const int imCount = im.GetCount();
    for (int k = 0; k < count; ++k) {
        const float r = re.samples[static_cast<size_t>(k)];
        const float i = k < imCount ? im.samples[static_cast<size_t>(k)] : 0.0f;
        target.samples[static_cast<size_t>(k)] = std::sqrt(r * r + i * i);
    }
}

int CFirSpectrum::DesignFromMagnitude(const CFirBuffer& magnitude, CFirBuffer& target)
{
    const int n = magnitude.GetCount();
    if (n == 0 || n > (1 << 29)) // 2N taps must stay a representable count
        return 0;
    const int m = 2 * n;
    const float pi = 3.1415927f;
    const float c = static_cast<float>(m - 1) / static_cast<float>(m);
    CFirBuffer a(magnitude.rate), b(magnitude.rate);
    a.Resize(m);
    b.Resize(m);
    for (int k = 0; k < n; ++k) {
        const float phase = -pi * c * static_cast<float>(k);
        const float mag = magnitude.samples[static_cast<size_t>(k)];
        a.samples[static_cast<size_t>(k)] = mag * std::cos(phase);
        b.samples[static_cast<size_t>(k)] = mag * std::sin(phase);
    }
    // Bin 2N-k carries the conjugate of bin k, computed from the same values so
    // that the symmetry is exact and the inverse comes out real. Bin N stays 0:
    // with a delay of (2N-1)/2 samples it could only hold an imaginary value,
    // which no real symmetric filter of even length has.
    for (int k = 1; k < n; ++k) {
        a.samples[static_cast<size_t>(m - k)] = a.samples[static_cast<size_t>(k)];
        b.samples[static_cast<size_t>(m - k)] = -b.samples[static_cast<size_t>(k)];
    }
    Inverse(a, b);
    target.Assign(re);
    return 0;
}
