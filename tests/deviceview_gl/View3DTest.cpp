// The 3D room drawn on Mesa's software renderer: what it shows, the matrices
// it leaves, its resize and its callback. A missing GL context is a failure.

#include "TestEvents.h"
#include "deviceview/ui/C3DView.h"
#include "deviceview/ui/Orvilla3Test1.h"
#include "model/CDispatchBase.h"

#include <pugixml.hpp>

#include <QDockWidget>
#include <QImage>
#include <QOpenGLContext>
#include <QPixmap>
#include <QScreen>
#include <QTest>

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>

namespace {

using Mat4 = std::array<std::array<double, 4>, 4>; // [row][column]

Mat4 Mul(const Mat4& a, const Mat4& b)
{
    Mat4 r{};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            for (int k = 0; k < 4; ++k)
                r[i][j] += a[i][k] * b[k][j];
    return r;
}

Mat4 Identity()
{
    Mat4 m{};
    for (int i = 0; i < 4; ++i)
        m[i][i] = 1;
    return m;
}

// The matrices as OpenGL defines glScale, glTranslate and glRotate (angle in
// degrees about a unit axis), for column vectors.
Mat4 Scale(double s)
{
    Mat4 m = Identity();
    m[0][0] = m[1][1] = m[2][2] = s;
    return m;
}

Mat4 Translate(double x, double y, double z)
{
    Mat4 m = Identity();
    m[0][3] = x;
    m[1][3] = y;
    m[2][3] = z;
    return m;
}

Mat4 Rotate(double degrees, double x, double y, double z)
{
    const double a = degrees * M_PI / 180.0, c = std::cos(a), s = std::sin(a);
    Mat4 m = Identity();
    m[0] = {x * x * (1 - c) + c, x * y * (1 - c) - z * s, x * z * (1 - c) + y * s, 0};
    m[1] = {y * x * (1 - c) + z * s, y * y * (1 - c) + c, y * z * (1 - c) - x * s, 0};
    m[2] = {x * z * (1 - c) - y * s, y * z * (1 - c) + x * s, z * z * (1 - c) + c, 0};
    return m;
}

Mat4 RoomView()
{
    return Mul(Mul(Mul(Scale(0.1), Translate(0, -5, 0)), Rotate(-45, 1, 0, 0)), Rotate(-45, 0, 1, 0));
}

// OpenGL keeps matrices column by column.
Mat4 FromGl(const float* m)
{
    Mat4 r{};
    for (int col = 0; col < 4; ++col)
        for (int row = 0; row < 4; ++row)
            r[row][col] = m[col * 4 + row];
    return r;
}

// A model point's pixel in an image of w x h with the identity projection.
QPoint PixelOf(double x, double y, double z, int w, int h)
{
    const Mat4 m = RoomView();
    const double p[4] = {x, y, z, 1};
    double v[4] = {};
    for (int i = 0; i < 4; ++i)
        for (int k = 0; k < 4; ++k)
            v[i] += m[i][k] * p[k];
    return QPoint(static_cast<int>((v[0] + 1) / 2 * w), static_cast<int>((1 - (v[1] + 1) / 2) * h));
}

// What the view's callback sees while it runs.
struct GlState {
    float modelview[16] = {};
    float projection[16] = {};
    GLint viewport[4] = {};
    GLint depthInCallback = 0;
    int calls = 0;
};

struct View3D : ::testing::Test {
    C3DView view;
    GlState seen;

    void SetUp() override
    {
        view.resize(200, 200);
        view.show();
        ASSERT_TRUE(WaitExposed(&view));
        // No context is a failure here, never a skip: the view must draw in CI.
        ASSERT_NE(view.context(), nullptr) << "no OpenGL context on this display";
        ASSERT_TRUE(view.context()->isValid());
        ASSERT_FALSE(view.context()->isOpenGLES());
        ASSERT_NE(view.context()->format().profile(), QSurfaceFormat::CoreProfile);
    }

    void Record()
    {
        view.WhenDrawObjects = [this] {
            glGetFloatv(GL_MODELVIEW_MATRIX, seen.modelview);
            glGetFloatv(GL_PROJECTION_MATRIX, seen.projection);
            glGetIntegerv(GL_VIEWPORT, seen.viewport);
            glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &seen.depthInCallback);
            ++seen.calls;
        };
    }

    GLint DepthNow(GLenum which)
    {
        view.makeCurrent();
        GLint d = 0;
        glGetIntegerv(which, &d);
        view.doneCurrent();
        return d;
    }
};

bool Near(QRgb c, int grey, int tolerance = 2)
{
    return std::abs(qRed(c) - grey) <= tolerance && std::abs(qGreen(c) - grey) <= tolerance &&
           std::abs(qBlue(c) - grey) <= tolerance;
}

// A black pixel within one pixel of p.
bool BlackAround(const QImage& img, QPoint p)
{
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            if (Near(img.pixel(p.x() + dx, p.y() + dy), 0, 10))
                return true;
    return false;
}

} // namespace

TEST_F(View3D, TheEmptyRoomShowsItsFloorGridAndWalls)
{
    const QImage img = view.grabFramebuffer();
    ASSERT_EQ(img.size(), QSize(200, 200));
    const int w = img.width(), h = img.height();
    // Floor between grid lines, in several cells.
    for (double x : {0.5, 3.5, 5.5, 8.5})
        for (double z : {0.5, 4.5, 9.5})
            EXPECT_TRUE(Near(img.pixel(PixelOf(x, 0, z, w, h)), 204))
                << "floor " << x << "," << z << " " << std::hex << img.pixel(PixelOf(x, 0, z, w, h));
    // The grid lines at whole units, across the floor.
    for (int k = 1; k <= 9; ++k) {
        EXPECT_TRUE(BlackAround(img, PixelOf(k, 0, 5.5, w, h))) << "line x=" << k;
        EXPECT_TRUE(BlackAround(img, PixelOf(5.5, 0, k, w, h))) << "line z=" << k;
    }
    // The two walls.
    EXPECT_TRUE(Near(img.pixel(PixelOf(10, 2.5, 5.5, w, h)), 128)) << "wall x=10";
    EXPECT_TRUE(Near(img.pixel(PixelOf(5.5, 2.5, 10, w, h)), 153)) << "wall z=10";
    // Outside the room: the clear colour.
    EXPECT_TRUE(Near(img.pixel(3, 3), 0));
    EXPECT_TRUE(Near(img.pixel(w - 4, h - 4), 0));
}

TEST_F(View3D, TheModelViewIsTheRoomsScaleTranslateAndTwoRotations)
{
    Record();
    view.grabFramebuffer();
    ASSERT_EQ(seen.calls, 1);
    const Mat4 got = FromGl(seen.modelview), want = RoomView();
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            EXPECT_NEAR(got[i][j], want[i][j], 1e-6) << i << "," << j;
    // A parallel projection: the identity.
    const Mat4 proj = FromGl(seen.projection), one = Identity();
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            EXPECT_EQ(proj[i][j], one[i][j]);
}

TEST_F(View3D, ManyPaintsLeaveTheMatrixStacksAsTheyWere)
{
    Record();
    view.grabFramebuffer();
    const GLint modelview = DepthNow(GL_MODELVIEW_STACK_DEPTH);
    const GLint projection = DepthNow(GL_PROJECTION_STACK_DEPTH);
    for (int i = 0; i < 100; ++i)
        view.grabFramebuffer();
    EXPECT_EQ(seen.calls, 101);
    EXPECT_EQ(seen.depthInCallback, modelview + 1); // the paint's own push
    EXPECT_EQ(DepthNow(GL_MODELVIEW_STACK_DEPTH), modelview);
    EXPECT_EQ(DepthNow(GL_PROJECTION_STACK_DEPTH), projection);
}

TEST_F(View3D, AResizeChangesOnlyTheViewport)
{
    Record();
    view.grabFramebuffer();
    const GlState before = seen;
    EXPECT_EQ(before.viewport[2], 200);
    EXPECT_EQ(before.viewport[3], 200);

    view.resize(320, 120);
    const QImage img = view.grabFramebuffer();
    ASSERT_EQ(img.size(), QSize(320, 120));
    EXPECT_EQ(seen.viewport[0], 0);
    EXPECT_EQ(seen.viewport[1], 0);
    EXPECT_EQ(seen.viewport[2], 320);
    EXPECT_EQ(seen.viewport[3], 120);
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(seen.modelview[i], before.modelview[i]) << i;
        EXPECT_EQ(seen.projection[i], before.projection[i]) << i;
    }
    // The scene is stretched: the floor's middle stays at the same place in
    // the unit square, whatever the aspect.
    EXPECT_TRUE(Near(img.pixel(PixelOf(5.5, 0, 5.5, 320, 120)), 204));
}

TEST_F(View3D, AnUnboundCallbackDrawsTheRoomAlone)
{
    // A box drawn through the callback covers part of the floor...
    view.WhenDrawObjects = [] {
        glColor3f(1, 0, 0);
        glBegin(GL_QUADS);
        glVertex3f(4, 0.01f, 4);
        glVertex3f(7, 0.01f, 4);
        glVertex3f(7, 0.01f, 7);
        glVertex3f(4, 0.01f, 7);
        glEnd();
    };
    const QImage drawn = view.grabFramebuffer();
    const QPoint middle = PixelOf(5.5, 0, 5.5, drawn.width(), drawn.height());
    EXPECT_EQ(qRed(drawn.pixel(middle)), 255);
    EXPECT_EQ(qGreen(drawn.pixel(middle)), 0);

    // ... and without the callback the same pixels are the room's again.
    view.WhenDrawObjects = nullptr;
    const QImage room = view.grabFramebuffer();
    EXPECT_TRUE(Near(room.pixel(middle), 204));
    view.makeCurrent();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    view.doneCurrent();
}

// ---- the view in the editor ----------------------------------------------------------------------

namespace {

// An object whose 3D shape is a red square on the floor under its sheet place.
class RedTile : public DCtrl {
public:
    explicit RedTile(LogicalRect r) : DCtrl(-1) { logicalRect = r; }
    std::string GetTypeKeyword() const override { return "RedTile"; }
    void Paint3D() override
    {
        // The sheet's top edge lies at the back wall: z = 10 - top.
        const float l = logicalRect.left, r = logicalRect.right;
        const float zf = 10 - logicalRect.top, zb = 10 - logicalRect.bottom;
        glColor3f(1, 0, 0);
        glBegin(GL_QUADS);
        glVertex3f(l, 0.01f, zb);
        glVertex3f(r, 0.01f, zb);
        glVertex3f(r, 0.01f, zf);
        glVertex3f(l, 0.01f, zf);
        glEnd();
    }
};

} // namespace

TEST(View3DInEditor, ThePaneShowsTheViewAndItDrawsTheEditorsObjects)
{
    ASSERT_TRUE(C3DView::IsAvailable());
    CDispatchBase d;
    Orvilla3Test1 editor(&d);
    ASSERT_EQ(editor.View3DPane()->widget(), &editor.View3D());
    auto* tile = new RedTile({4, 7, 3, 6});
    editor.Canvas().Add(*tile);
    editor.objects.emplace_back(tile);
    editor.resize(1000, 700);
    editor.show();
    editor.View3DPane()->raise();
    ASSERT_TRUE(WaitExposed(&editor));
    ASSERT_TRUE(WaitUntil([&] { return editor.View3D().isVisible(); }));
    const QImage img = editor.View3D().grabFramebuffer();
    ASSERT_FALSE(img.isNull());
    // The tile covers x 4..7, z 4..7 of the floor.
    const QPoint inTile = PixelOf(5.5, 0, 5.5, img.width(), img.height());
    EXPECT_EQ(qRed(img.pixel(inTile)), 255);
    EXPECT_EQ(qGreen(img.pixel(inTile)), 0);
    EXPECT_TRUE(Near(img.pixel(PixelOf(1.5, 0, 1.5, img.width(), img.height())), 204));
}

TEST(View3DInEditor, ARackReadFromTheViewStandsInTheRoomAsItsColouredBox)
{
    ASSERT_TRUE(C3DView::IsAvailable());
    CDispatchBase d;
    Orvilla3Test1 editor(&d);
    pugi::xml_document doc;
    // Left 4, top 3, 2 x 2 m: the box spans x 3 .. 6, y -1 .. 2, z 6 .. 8.
    ASSERT_TRUE(doc.load_string("<GUI-Objects><RackCtrl UnitCount=\"4\"><ScreenSizeV cx=\"2\" cy=\"2\"/>"
                                "<PosV x=\"4\" y=\"3\"/></RackCtrl></GUI-Objects>"));
    editor.ParseXML(doc.first_child());
    ASSERT_EQ(editor.objects.size(), 1u);
    editor.resize(1000, 700);
    editor.show();
    editor.View3DPane()->raise();
    ASSERT_TRUE(WaitExposed(&editor));
    ASSERT_TRUE(WaitUntil([&] { return editor.View3D().isVisible(); }));
    const QImage img = editor.View3D().grabFramebuffer();
    ASSERT_FALSE(img.isNull());
    // The box's top face (y = 2) is magenta, seen from above the room.
    const QRgb top = img.pixel(PixelOf(4.5, 2, 7, img.width(), img.height()));
    EXPECT_EQ(qRed(top), 255) << std::hex << top;
    EXPECT_EQ(qGreen(top), 0) << std::hex << top;
    EXPECT_EQ(qBlue(top), 255) << std::hex << top;
    // Beside it the floor shows.
    EXPECT_TRUE(Near(img.pixel(PixelOf(1.5, 0, 1.5, img.width(), img.height())), 204));
}

TEST(View3DInEditor, ObjectsReadIntoTheShownViewStandInTheRoomWithoutAnotherStep)
{
    ASSERT_TRUE(C3DView::IsAvailable());
    CDispatchBase d;
    Orvilla3Test1 editor(&d);
    editor.resize(1000, 700);
    editor.show();
    editor.View3DPane()->raise();
    ASSERT_TRUE(WaitExposed(&editor));
    C3DView& view = editor.View3D();
    ASSERT_TRUE(WaitUntil([&] { return view.isVisible(); }));
    // What the display shows of the view, as the user sees it (not a fresh
    // render of the view's scene).
    auto shown = [&] {
        const QPoint at = view.mapTo(&editor, QPoint(0, 0));
        return editor.screen()->grabWindow(editor.winId(), at.x(), at.y(), view.width(), view.height()).toImage();
    };
    auto boxTopShows = [&] {
        const QImage img = shown();
        const QRgb top = img.pixel(PixelOf(4.5, 2, 7, img.width(), img.height()));
        return qRed(top) == 255 && qGreen(top) == 0 && qBlue(top) == 255;
    };
    // The empty room is on the display first.
    ASSERT_TRUE(WaitUntil([&] { return Near(shown().pixel(PixelOf(1.5, 0, 1.5, view.width(), view.height())), 204); }));
    ASSERT_FALSE(boxTopShows());

    // A system's view read while the room is shown: the rack stands there
    // without a move, a resize or a click of the user's.
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string("<GUI-Objects><RackCtrl UnitCount=\"4\"><ScreenSizeV cx=\"2\" cy=\"2\"/>"
                                "<PosV x=\"4\" y=\"3\"/></RackCtrl></GUI-Objects>"));
    editor.ParseXML(doc.first_child());
    ASSERT_TRUE(WaitUntil([&] { return boxTopShows(); }));
}
