// Throughput of the two ciphers against a plain memcpy of the same buffer:
// SNOW 2.0 as the file cipher uses it and AES-128 in ECB mode as the identity
// and firmware configuration files use it. Prints MB/s; asserts nothing.
#include "foundation/CRijndael.h"
#include "foundation/CryptClass2.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace cipher_bench {

namespace {

// Best of several runs, so a busy machine shows the code's speed, not the load.
double MegabytesPerSecond(std::size_t bytes, const std::function<void()>& run)
{
    double best = 0;
    for (int rep = 0; rep < 5; ++rep) {
        const auto t0 = std::chrono::steady_clock::now();
        run();
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        if (s > 0 && bytes / s / 1e6 > best)
            best = bytes / s / 1e6;
    }
    return best;
}

volatile unsigned char g_sink;

} // namespace

int Main(int, char**)
{
    const std::size_t size = 16 << 20; // 16 MiB, a multiple of every block size
    std::string in(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        in[i] = static_cast<char>(i * 31 + 7);
    std::string out(size, '\0');

    const double copy = MegabytesPerSecond(size, [&] {
        std::memcpy(out.data(), in.data(), size);
        g_sink = static_cast<unsigned char>(out[size / 2]);
    });

    const double snow = MegabytesPerSecond(size, [&] {
        CryptClass2::CryptData(out, in, "KRV-TELAQUINO4857");
        g_sink = static_cast<unsigned char>(out[size / 2]);
    });

    CRijndael aes;
    aes.InitKey("KRV-TELAQUINO485", nullptr, 16, 16);
    const double aesEnc = MegabytesPerSecond(size, [&] {
        aes.EncryptBuffer(in.data(), out.data(), size);
        g_sink = static_cast<unsigned char>(out[size / 2]);
    });
    const double aesDec = MegabytesPerSecond(size, [&] {
        aes.DecryptBuffer(in.data(), out.data(), size);
        g_sink = static_cast<unsigned char>(out[size / 2]);
    });

    std::printf("cipher throughput over %zu MiB (best of 5)\n", size >> 20);
    std::printf("  memcpy              %9.1f MB/s\n", copy);
    std::printf("  SNOW 2.0 file       %9.1f MB/s  (%.1f%% of memcpy)\n", snow, 100 * snow / copy);
    std::printf("  AES-128 ECB encrypt %9.1f MB/s  (%.1f%% of memcpy)\n", aesEnc, 100 * aesEnc / copy);
    std::printf("  AES-128 ECB decrypt %9.1f MB/s  (%.1f%% of memcpy)\n", aesDec, 100 * aesDec / copy);
    return 0;
}

} // namespace cipher_bench
