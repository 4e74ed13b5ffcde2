// Amplifier and loudspeaker objects in the 3D view on Mesa's software
// renderer: their boxes, the loudspeaker's picture on its front face, and the
// texture's life in the view's own context.
#include "TestEvents.h"
#include "deviceview/ui/AmpCtrl.h"
#include "deviceview/ui/BoxCtrl.h"
#include "deviceview/ui/C3DView.h"
#include "model/CDispatchBase.h"

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QTest>

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

// A model point's pixel in the view (the room's fixed parallel projection).
QPoint PixelAt(double x, double y, double z, int w, int h)
{
    const double a = -45 * M_PI / 180.0, c = std::cos(a), s = std::sin(a);
    // Rotate about y, then about x, translate, scale (glRotate(-45, 1, 0, 0)
    // after glRotate(-45, 0, 1, 0) in model order).
    const double x1 = c * x + s * z, z1 = -s * x + c * z;
    const double y2 = c * y - s * z1;
    const double vx = 0.1 * x1, vy = 0.1 * (y2 - 5);
    return QPoint(static_cast<int>((vx + 1) / 2 * w), static_cast<int>((1 - (vy + 1) / 2) * h));
}

// Top half green, bottom half blue: the face shows which way up it is.
QImage TwoTone()
{
    QImage img(60, 40, QImage::Format_ARGB32);
    img.fill(qRgb(0, 200, 0));
    for (int y = 20; y < 40; ++y)
        for (int x = 0; x < 60; ++x)
            img.setPixel(x, y, qRgb(0, 0, 200));
    return img;
}

bool Is(QRgb c, int r, int g, int b)
{
    return std::abs(qRed(c) - r) <= 8 && std::abs(qGreen(c) - g) <= 8 && std::abs(qBlue(c) - b) <= 8;
}

class DeviceObjects3D : public ::testing::Test {
protected:
    void SetUp() override
    {
        view.resize(400, 400);
        view.show();
        ASSERT_TRUE(WaitExposed(&view));
        ASSERT_NE(view.context(), nullptr) << "no OpenGL context on this display";
        view.WhenDrawObjects = [this] {
            for (DeviceObjectCtrl* o : {static_cast<DeviceObjectCtrl*>(box.get()), static_cast<DeviceObjectCtrl*>(amp.get())})
                if (o)
                    o->Paint3D();
            drawErrors += glGetError() != GL_NO_ERROR;
        };
    }
    // Left 3 m, top 6 m, 2 x 2 m: the box spans x 2 .. 5, y -1 .. 2, and its
    // front face lies at z = 4 - 0.25 and its back at 4 + 0.5.
    template <class T, class... A> std::unique_ptr<T> Make(A&&... args)
    {
        auto o = std::make_unique<T>(&d, std::forward<A>(args)...);
        o->logicalRect = LogicalRect{3, 5, 6, 8};
        return o;
    }
    QRgb At(const QImage& img, double x, double y, double z)
    {
        return img.pixel(PixelAt(x, y, z, img.width(), img.height()));
    }

    CDispatchBase d;
    C3DView view;
    std::unique_ptr<BoxCtrl> box;
    std::unique_ptr<AmpCtrl> amp;
    int drawErrors = 0;
};

constexpr double FrontZ = 3.75;

} // namespace

TEST_F(DeviceObjects3D, TheLoudspeakersFrontFaceShowsItsPictureUpright)
{
    box = Make<BoxCtrl>(TwoTone());
    const QImage img = view.grabFramebuffer();
    EXPECT_TRUE(Is(At(img, 3.5, 1.5, FrontZ), 0, 200, 0)) << std::hex << At(img, 3.5, 1.5, FrontZ);
    EXPECT_TRUE(Is(At(img, 3.5, 0.1, FrontZ), 0, 0, 200)) << std::hex << At(img, 3.5, 0.1, FrontZ);
    // The other faces keep their colours: the top magenta, the left side blue.
    EXPECT_TRUE(Is(At(img, 3.5, 2, 4.2), 255, 0, 255)) << std::hex << At(img, 3.5, 2, 4.2);
    EXPECT_TRUE(Is(At(img, 2, 1, 4.2), 0, 0, 255)) << std::hex << At(img, 2, 1, 4.2);
    EXPECT_EQ(view.TextureCount(), 1);
    EXPECT_EQ(box->TextureView(), &view);
    EXPECT_EQ(drawErrors, 0);
}

TEST_F(DeviceObjects3D, WithoutPictureTheFrontFaceIsRedAndNoTextureIsMade)
{
    box = Make<BoxCtrl>(QImage());
    QImage img = view.grabFramebuffer();
    EXPECT_TRUE(Is(At(img, 3.5, 1.5, FrontZ), 255, 0, 0)) << std::hex << At(img, 3.5, 1.5, FrontZ);
    EXPECT_EQ(view.TextureCount(), 0);
    box.reset();
    // An amplifier never shows its picture in the room.
    amp = Make<AmpCtrl>(TwoTone(), 0);
    img = view.grabFramebuffer();
    EXPECT_TRUE(Is(At(img, 3.5, 1.5, FrontZ), 255, 0, 0)) << std::hex << At(img, 3.5, 1.5, FrontZ);
    EXPECT_TRUE(Is(At(img, 3.5, 2, 4.2), 255, 0, 255));
    EXPECT_EQ(view.TextureCount(), 0);
    EXPECT_EQ(drawErrors, 0);
}

TEST_F(DeviceObjects3D, TheTextureIsMadeInTheViewsContextAndDeletedThereWhenTheObjectGoes)
{
    box = Make<BoxCtrl>(TwoTone());
    // Made while the view draws, not when the object is made.
    EXPECT_EQ(view.TextureCount(), 0);
    view.grabFramebuffer();
    ASSERT_EQ(view.TextureCount(), 1);
    view.makeCurrent();
    GLint bound = 0;
    // The name the view keeps is a texture of its context.
    const GLuint name = view.Texture(box.get(), box->picture);
    EXPECT_EQ(name, 0u) << "no texture is made outside a paint";
    view.doneCurrent();
    GLuint made = 0;
    view.WhenDrawObjects = [&] {
        made = view.Texture(box.get(), box->picture);
        box->Paint3D();
    };
    view.grabFramebuffer();
    ASSERT_NE(made, 0u);
    view.makeCurrent();
    EXPECT_TRUE(glIsTexture(made));
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(bound, 0) << "nothing left bound";
    view.doneCurrent();

    // Another context current elsewhere: the deletion still happens in the view's.
    QOpenGLContext other;
    other.setFormat(C3DView::CompatibilityFormat());
    ASSERT_TRUE(other.create());
    QOffscreenSurface surface;
    surface.setFormat(other.format());
    surface.create();
    ASSERT_TRUE(other.makeCurrent(&surface));
    view.WhenDrawObjects = nullptr;
    box.reset();
    EXPECT_EQ(QOpenGLContext::currentContext(), &other) << "the caller's context is current again";
    other.doneCurrent();
    EXPECT_EQ(view.TextureCount(), 0);
    view.makeCurrent();
    EXPECT_FALSE(glIsTexture(made));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    view.doneCurrent();
}

TEST_F(DeviceObjects3D, ANewPictureReplacesTheTexture)
{
    box = Make<BoxCtrl>(TwoTone());
    view.grabFramebuffer();
    QImage red(10, 10, QImage::Format_ARGB32);
    red.fill(qRgb(200, 0, 0));
    box->picture = red;
    const QImage img = view.grabFramebuffer();
    EXPECT_TRUE(Is(At(img, 3.5, 1.5, FrontZ), 200, 0, 0)) << std::hex << At(img, 3.5, 1.5, FrontZ);
    EXPECT_EQ(view.TextureCount(), 1);
    EXPECT_EQ(drawErrors, 0);
}
