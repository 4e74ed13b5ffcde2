#include "deviceview/ui/C3DView.h"

#include <QGuiApplication>
#include <QOpenGLContext>

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

namespace {

C3DView* g_painting = nullptr;

} // namespace

C3DView::C3DView(QWidget* parent) : QOpenGLWidget(parent)
{
    setObjectName("C3DView");
    setFormat(CompatibilityFormat());
}

C3DView::~C3DView()
{
    // The context dies with the widget; its textures go first, in it. The
    // context's own end comes later, from the widget's base, when this view
    // is already gone: it must no longer reach the view.
    DeleteTextures();
    if (QOpenGLContext* c = context())
        disconnect(c, nullptr, this, nullptr);
}

C3DView* C3DView::Painting()
{
    return g_painting;
}

std::uint32_t C3DView::Texture(const void* owner, const QImage& picture)
{
    if (g_painting != this || picture.isNull() || picture.width() <= 0 || picture.height() <= 0)
        return 0;
    auto it = std::find_if(textures.begin(), textures.end(), [owner](const OwnedTexture& t) { return t.owner == owner; });
    if (it != textures.end() && it->pictureKey == picture.cacheKey())
        return it->name;
    if (it == textures.end()) {
        textures.push_back({owner, 0, 0});
        it = textures.end() - 1;
    }
    GLuint name = it->name;
    if (name == 0)
        glGenTextures(1, &name);
    // Rows as OpenGL reads them: RGBA bytes, the first row at the bottom, so
    // texture coordinate (0, 0) is the picture's lower left corner.
    const QImage rgba = picture.convertToFormat(QImage::Format_RGBA8888).mirrored();
    glBindTexture(GL_TEXTURE_2D, name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, rgba.width(), rgba.height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 rgba.constBits());
    glBindTexture(GL_TEXTURE_2D, 0);
    it->name = name;
    it->pictureKey = picture.cacheKey();
    return name;
}

void C3DView::ReleaseTexture(const void* owner)
{
    auto it = std::find_if(textures.begin(), textures.end(), [owner](const OwnedTexture& t) { return t.owner == owner; });
    if (it == textures.end())
        return;
    const GLuint name = it->name;
    textures.erase(it);
    if (name == 0 || !context())
        return;
    // Deleted in the context it was made in, whichever context is current.
    if (g_painting == this) {
        glDeleteTextures(1, &name);
        return;
    }
    QOpenGLContext* previous = QOpenGLContext::currentContext();
    QSurface* previousSurface = previous ? previous->surface() : nullptr;
    makeCurrent();
    glDeleteTextures(1, &name);
    doneCurrent();
    if (previous && previous != context() && previousSurface)
        previous->makeCurrent(previousSurface);
}

void C3DView::ForgetTextures()
{
    textures.clear();
}

void C3DView::DeleteTextures()
{
    if (textures.empty())
        return;
    if (context() && context()->isValid()) {
        makeCurrent();
        for (const OwnedTexture& t : textures)
            if (t.name != 0) {
                const GLuint name = t.name;
                glDeleteTextures(1, &name);
            }
        doneCurrent();
    }
    ForgetTextures();
}

QSurfaceFormat C3DView::CompatibilityFormat()
{
    QSurfaceFormat f;
    f.setRenderableType(QSurfaceFormat::OpenGL);
    f.setProfile(QSurfaceFormat::CompatibilityProfile);
    f.setVersion(2, 1);
    f.setDepthBufferSize(24);
    return f;
}

bool C3DView::IsAvailable()
{
    static const bool available = [] {
        // Platforms that draw windows without the window system's GL.
        const QString platform = QGuiApplication::platformName();
        for (const char* name : {"offscreen", "minimal", "minimalegl", "linuxfb", "vnc", "vkkhrdisplay"})
            if (platform == QLatin1String(name))
                return false;
        QOpenGLContext probe;
        probe.setFormat(CompatibilityFormat());
        return probe.create();
    }();
    return available;
}

void C3DView::initializeGL()
{
    // A new context (first show, or the widget moved to another window):
    // textures of an earlier one are gone with it.
    ForgetTextures();
    connect(context(), &QOpenGLContext::aboutToBeDestroyed, this, [this] { DeleteTextures(); },
            Qt::DirectConnection);
}

void C3DView::paintGL()
{
    GLPaint();
}

void C3DView::resizeGL(int w, int h)
{
    const qreal dpr = devicePixelRatioF();
    GLResize(static_cast<int>(w * dpr), static_cast<int>(h * dpr));
}

void C3DView::GLResize(int width, int height)
{
    glViewport(0, 0, width, height);
}

void C3DView::StdView()
{
    glShadeModel(GL_SMOOTH);
    glClearColor(0.0f, 0.0f, 0.0f, 0.5f);
    glClearDepth(1.0);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
    const qreal dpr = devicePixelRatioF();
    const int w = static_cast<int>(width() * dpr);
    const int h = static_cast<int>(height() * dpr);
    glViewport(0, 0, w, h);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // A 45 degree vertical field of view, near 1, far 100.
    const double aspect = h > 0 ? static_cast<double>(w) / h : 1.0;
    const double top = std::tan(22.5 * M_PI / 180.0);
    glFrustum(-top * aspect, top * aspect, -top, top, 1.0, 100.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

void C3DView::GLPaint()
{
    StdView();
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // The default blend function: blending is on but shows nothing.
    glEnable(GL_BLEND);
    // The perspective gives way to a parallel projection of the unit cube,
    // so a resize only stretches the scene.
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glScalef(0.1f, 0.1f, 0.1f);
    glTranslatef(0.0f, -5.0f, 0.0f);
    glRotatef(-45.0f, 1.0f, 0.0f, 0.0f);
    glRotatef(-45.0f, 0.0f, 1.0f, 0.0f);
    glPushMatrix();
    DrawRoom();
    if (WhenDrawObjects) {
        C3DView* outer = g_painting;
        g_painting = this;
        WhenDrawObjects();
        g_painting = outer;
    }
    glPopMatrix();
    glFinish();
}

void C3DView::DrawRoom()
{
    glColor3f(0.8f, 0.8f, 0.8f);
    glBegin(GL_POLYGON);
    glVertex3f(0, 0, 0);
    glVertex3f(10, 0, 0);
    glVertex3f(10, 0, 10);
    glVertex3f(0, 0, 10);
    glEnd();

    // The floor's edges stand for the border lines.
    glColor3f(0, 0, 0);
    glBegin(GL_LINES);
    for (int z = 1; z <= 9; ++z) {
        glVertex3f(0, 0, static_cast<float>(z));
        glVertex3f(10, 0, static_cast<float>(z));
    }
    for (int x = 1; x <= 9; ++x) {
        glVertex3f(static_cast<float>(x), 0, 0);
        glVertex3f(static_cast<float>(x), 0, 10);
    }
    glEnd();

    glColor3f(0.5f, 0.5f, 0.5f);
    glBegin(GL_POLYGON);
    glVertex3f(10, 0, 0);
    glVertex3f(10, 5, 0);
    glVertex3f(10, 5, 10);
    glVertex3f(10, 0, 10);
    glEnd();

    glColor3f(0.6f, 0.6f, 0.6f);
    glBegin(GL_POLYGON);
    glVertex3f(0, 0, 10);
    glVertex3f(10, 0, 10);
    glVertex3f(10, 5, 10);
    glVertex3f(0, 5, 10);
    glEnd();
}
