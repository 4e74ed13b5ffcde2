// Model texts per second shown by text edit objects through the dispatcher,
// beside turning the same byte texts into shown strings alone, in one run.

#include "guiobjects/CEditTextObj.h"
#include "model/CDispatchBase.h"
#include "model/ObjectKey.h"

#include <QApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace edittext_bench {

namespace {

constexpr uint32_t kDev = 7;
constexpr int kKeys = 100;
constexpr int kTexts = 10000;

uint32_t Key(int i)
{
    return ObjectKey::Make(9, static_cast<uint16_t>(10 + i));
}

// Names of 16 bytes as devices keep them: the text, then zeros.
std::vector<std::vector<char>> Texts()
{
    std::vector<std::vector<char>> texts;
    for (int n = 0; n < kTexts; ++n) {
        std::string s = "Preset " + std::to_string(n);
        std::vector<char> b(16, '\0');
        std::copy(s.begin(), s.begin() + static_cast<std::ptrdiff_t>(std::min<size_t>(s.size(), 16)), b.begin());
        texts.push_back(std::move(b));
    }
    return texts;
}

double Seconds(std::chrono::steady_clock::time_point t0)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

} // namespace

int Main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const auto texts = Texts();

    // The texts alone: up to the first zero, decoded as shown.
    qsizetype total = 0;
    auto t0 = std::chrono::steady_clock::now();
    for (int round = 0; round < 10; ++round)
        for (const auto& b : texts) {
            const auto end = std::find(b.begin(), b.end(), '\0');
            total += QString::fromUtf8(b.data(), static_cast<qsizetype>(end - b.begin())).size();
        }
    const double alone = Seconds(t0) / 10;

    CDispatchBase d;
    auto list = std::make_unique<ObjectList>();
    for (int i = 0; i < kKeys; ++i) {
        auto o = std::make_unique<ObjectT<char>>(9, static_cast<uint16_t>(10 + i));
        o->data.assign(16, '\0');
        o->flags = OF_READABLE | OF_WRITEABLE;
        list->AddObject(Key(i), std::move(o));
    }
    d.SetObjectList(kDev, std::move(list));
    std::vector<std::unique_ptr<CEditTextObj>> objects;
    for (int i = 0; i < kKeys; ++i) {
        auto o = std::make_unique<CEditTextObj>();
        o->SetDispatcher(&d);
        o->Init(kDev, CInit(18, 0, 0, "name", 9, static_cast<uint16_t>(10 + i)));
        o->RegisterAll();
        objects.push_back(std::move(o));
    }
    t0 = std::chrono::steady_clock::now();
    for (int n = 0; n < kTexts; ++n) {
        const uint32_t key = Key(n % kKeys);
        d.SetValue<char>(kDev, &key, texts[static_cast<size_t>(n)], DF_FORCE, nullptr);
    }
    const double shown = Seconds(t0);
    const bool right =
        objects[static_cast<size_t>((kTexts - 1) % kKeys)]->text() == QString("Preset %1").arg(kTexts - 1);

    std::printf("%d model texts of 16 bytes over %d text edit objects (%lld characters):\n", kTexts, kKeys,
                static_cast<long long>(total / 10));
    std::printf("  texts formatted alone:                %8.2f ms  (%6.2f us per text)\n", alone * 1e3,
                alone * 1e6 / kTexts);
    std::printf("  shown by text edit objects:           %8.2f ms  (%6.2f us per text, %.0f texts/s)\n", shown * 1e3,
                shown * 1e6 / kTexts, kTexts / shown);
    std::printf("  last text shown correctly: %s\n", right ? "yes" : "NO");
    return right ? 0 : 1;
}

} // namespace edittext_bench
