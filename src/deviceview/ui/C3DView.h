#pragma once
// The OpenGL view of the device view: a room of 10 x 10 units (x to the
// right, y up, z towards the viewer) with a unit grid on the grey floor and
// two walls 5 units high, in which the objects draw themselves. Drawn in
// OpenGL 1.x immediate mode, so the view asks for a compatibility-profile
// context; every paint rebuilds both matrices and leaves the matrix stacks as
// it found them. GUI thread only.

#include <QOpenGLWidget>
#include <QSurfaceFormat>

#include <QImage>

#include <cstdint>
#include <functional>
#include <vector>

class C3DView : public QOpenGLWidget {
    Q_OBJECT
public:
    explicit C3DView(QWidget* parent = nullptr);
    ~C3DView() override;

    // Draws the objects in the room, in model units, with the room's matrices
    // current; empty until the owner binds it.
    std::function<void()> WhenDrawObjects;

    // An OpenGL 2.1 compatibility-profile format with a depth buffer.
    static QSurfaceFormat CompatibilityFormat();
    // The room alone, in immediate mode (floor, grid, the two walls).
    static void DrawRoom();
    // Whether this display can show the view: its windows compose OpenGL
    // widgets and a compatibility context can be made. Where they cannot (the
    // offscreen and framebuffer platforms, an X server without GLX), a window
    // that holds the view cannot even be drawn, so the view is not placed.
    static bool IsAvailable();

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
    void initializeGL() override;
    void paintGL() override;
    void resizeGL(int w, int h) override;

    // The paint of every repaint; runs with the view's context current.
    virtual void GLPaint();
    // A new size in device pixels: only the viewport follows.
    virtual void GLResize(int width, int height);

private:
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
