#pragma once
// The OpenGL view of the device view: a room of 10 x 10 units (x to the
// right, y up, z towards the viewer) with a unit grid on the grey floor and
// two walls 5 units high, in which the objects draw themselves. Drawn in
// OpenGL 1.x immediate mode, so the view asks for a compatibility-profile
// context; every paint rebuilds both matrices and leaves the matrix stacks as
// it found them. GUI thread only.
//
// The view draws into a window of its own, held in the widget tree by a
// container: a GL widget would make the whole main window compose through
// OpenGL, so every repaint of every meter would pay for it (on a PC without
// a GPU, most of a core). That window and its context are made only when the
// view is first shown, so a program whose 3D pane stays behind another one
// never loads OpenGL for it.

#include <QSurfaceFormat>
#include <QWidget>

#include <QImage>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QLabel;
class QOpenGLContext;

class C3DView : public QWidget {
    Q_OBJECT
public:
    explicit C3DView(QWidget* parent = nullptr);
    ~C3DView() override;

    // The view's context, made on the first call once the view was shown;
    // null before.
    QOpenGLContext* context();
    // Makes the view's context current on its window; false while the view
    // has no window yet (never shown) or no context can be made.
    bool makeCurrent();
    void doneCurrent();
    // A paint of the scene as it stands, read back; null while the view has
    // no window yet.
    QImage grabFramebuffer();
    // Asks for a repaint of the scene (the next frame, once, however often
    // asked before it).
    void Redraw();

    // Draws the objects in the room, in model units, with the room's matrices
    // current; empty until the owner binds it.
    std::function<void()> WhenDrawObjects;

    // An OpenGL 2.1 compatibility-profile format with a depth buffer.
    static QSurfaceFormat CompatibilityFormat();
    // The room alone, in immediate mode (floor, grid, the two walls).
    static void DrawRoom();
    // Whether this display can show the view: its windows can hold OpenGL
    // surfaces and a compatibility context can be made (which loads the
    // system's OpenGL: asked only once the view is to show).
    static bool IsAvailable();
    // Whether the display's platform draws windows through the window system
    // at all (not the offscreen and framebuffer platforms), without loading
    // OpenGL: where it does not, the view is not placed. Where it does but no
    // context can be made (an X server without GLX), the view says so in
    // place of the scene when it first shows.
    static bool PlatformMayDraw();
    // What shows in the view's place where it cannot draw.
    static QLabel* UnavailableNote(QWidget* parent = nullptr);

    // The view whose objects are being drawn now (inside WhenDrawObjects,
    // with its context current), else null.
    static C3DView* Painting();

    // Textures of the objects' pictures. They live in this view's context:
    // made there on an object's first draw (only while the view paints),
    // deleted there when the object releases them, and forgotten when the
    // context goes (the next paint makes them again in the new one).
    // The texture name for owner's picture, made when the owner has none yet
    // or its picture changed; 0 outside a paint or for an empty picture.
    std::uint32_t Texture(const void* owner, const QImage& picture);
    // Deletes the owner's texture in this view's context.
    void ReleaseTexture(const void* owner);
    int TextureCount() const { return static_cast<int>(textures.size()); }

protected:
    void showEvent(QShowEvent* event) override;

    // The paint of every repaint; runs with the view's context current.
    virtual void GLPaint();
    // A new size in device pixels: only the viewport follows.
    virtual void GLResize(int width, int height);

private:
    class Window;
    friend class Window;
    // Makes the window and its container on the first show.
    void Realise();
    // Paints the scene into the window and shows it, when it is exposed.
    void Render();
    // The size of the window in device pixels.
    QSize PixelSize() const;

    Window* window3d = nullptr;
    // Shown in place of the scene where no context can be made.
    QLabel* unavailable = nullptr;
    std::unique_ptr<QOpenGLContext> gl;
    QSize lastSize;

    struct OwnedTexture {
        const void* owner = nullptr;
        std::uint32_t name = 0;
        qint64 pictureKey = 0;
    };
    void ForgetTextures();
    void DeleteTextures();

    std::vector<OwnedTexture> textures;

    // The default view of a GL control: shading, clear values, depth test and
    // a perspective projection over the whole control.
    void StdView();
};
