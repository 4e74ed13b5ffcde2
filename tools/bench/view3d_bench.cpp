// Frame time of the device view's 3D room, drawn into the view's framebuffer:
// a frame that only clears and finishes, the room alone, and the room with
// 200 boxes drawn through WhenDrawObjects (six quads each, as the device
// objects draw theirs), in the same run. Needs an OpenGL display: run it
// under `xvfb-run -a` (QT_QPA_PLATFORM=xcb), where Mesa renders in software.
#include "BenchUtil.h"

#include "deviceview/ui/C3DView.h"

#include <QApplication>
#include <QOpenGLContext>

#include <GL/gl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace view3d_bench {

namespace {

constexpr int Frames = 200;
constexpr int Boxes = 200;

class BenchView : public C3DView {
public:
    bool clearOnly = false;
    void Frame()
    {
        makeCurrent();
        GLPaint();
        doneCurrent();
    }

protected:
    void GLPaint() override
    {
        if (!clearOnly) {
            C3DView::GLPaint();
            return;
        }
        glClearColor(0, 0, 0, 0.5f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glFinish();
    }
};

void DrawBox(float x, float z, float w, float h, float d)
{
    glColor3f(0.2f, 0.3f, 0.8f);
    glBegin(GL_QUADS);
    const float x1 = x + w, y1 = h, z1 = z - d;
    const float v[6][4][3] = {
        {{x, 0, z}, {x1, 0, z}, {x1, y1, z}, {x, y1, z}},     {{x, 0, z1}, {x, y1, z1}, {x1, y1, z1}, {x1, 0, z1}},
        {{x, 0, z}, {x, y1, z}, {x, y1, z1}, {x, 0, z1}},     {{x1, 0, z}, {x1, 0, z1}, {x1, y1, z1}, {x1, y1, z}},
        {{x, y1, z}, {x1, y1, z}, {x1, y1, z1}, {x, y1, z1}}, {{x, 0, z}, {x, 0, z1}, {x1, 0, z1}, {x1, 0, z}},
    };
    for (const auto& face : v)
        for (const auto& p : face)
            glVertex3f(p[0], p[1], p[2]);
    glEnd();
}

struct Figures {
    double mean;
    double median;
};

Figures Run(BenchView& view)
{
    for (int i = 0; i < 10; ++i)
        view.Frame();
    std::vector<double> ms;
    ms.reserve(Frames);
    for (int i = 0; i < Frames; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        view.Frame();
        ms.push_back(bench::Ms(std::chrono::steady_clock::now() - t0));
    }
    double sum = 0;
    for (double m : ms)
        sum += m;
    std::sort(ms.begin(), ms.end());
    return {sum / Frames, ms[Frames / 2]};
}

} // namespace

int Main(int argc, char** argv)
{
    if (qgetenv("QT_QPA_PLATFORM").isEmpty())
        qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    if (!C3DView::IsAvailable()) {
        std::fprintf(stderr, "view3d_bench: no OpenGL on this display (run it under xvfb-run -a)\n");
        return 1;
    }
    BenchView view;
    view.resize(800, 600);
    view.show();
    QApplication::processEvents();
    view.grabFramebuffer(); // the context and framebuffer exist from here
    if (!view.context() || !view.context()->isValid()) {
        std::fprintf(stderr, "view3d_bench: the view got no OpenGL context\n");
        return 1;
    }
    view.makeCurrent();
    std::printf("view3d_bench: %d frames of 800 x 600 each, renderer %s\n", Frames,
                reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    view.doneCurrent();

    view.clearOnly = true;
    const Figures clear = Run(view);
    view.clearOnly = false;
    const Figures room = Run(view);
    view.WhenDrawObjects = [] {
        for (int i = 0; i < Boxes; ++i)
            DrawBox(static_cast<float>(i % 20) * 0.5f, 10.0f - static_cast<float>(i / 20), 0.4f, 0.3f, 0.6f);
    };
    const Figures boxes = Run(view);

    std::printf("  clear and finish only   mean %7.3f ms  median %7.3f ms\n", clear.mean, clear.median);
    std::printf("  room alone              mean %7.3f ms  median %7.3f ms\n", room.mean, room.median);
    std::printf("  room with %d boxes     mean %7.3f ms  median %7.3f ms\n", Boxes, boxes.mean, boxes.median);
    return 0;
}

} // namespace view3d_bench
