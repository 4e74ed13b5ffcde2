#include "deviceview/ui/C3DView.h"

#include <QExposeEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QOpenGLContext>
#include <QVBoxLayout>
#include <QWindow>

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

namespace {

C3DView* g_painting = nullptr;

} // namespace

// The window the scene is drawn into: it paints when the display shows it
// and when the view asks for a frame.
class C3DView::Window : public QWindow {
public:
    explicit Window(C3DView& owner) : view(owner)
    {
        setSurfaceType(QSurface::OpenGLSurface);
        setFormat(CompatibilityFormat());
    }

protected:
    void exposeEvent(QExposeEvent*) override { view.Render(); }
    void resizeEvent(QResizeEvent*) override { requestUpdate(); }
    bool event(QEvent* e) override
    {
        if (e->type() == QEvent::UpdateRequest) {
            view.Render();
            return true;
        }
        return QWindow::event(e);
    }

private:
    C3DView& view;
};

C3DView::C3DView(QWidget* parent) : QWidget(parent)
{
    setObjectName("C3DView");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

C3DView::~C3DView()
{
    // The textures go in their own context while its window still stands
    // (the container, a child, goes later with the widget).
    DeleteTextures();
    gl.reset();
}

void C3DView::showEvent(QShowEvent* event)
{
    Realise();
    QWidget::showEvent(event);
}

void C3DView::Realise()
{
    if (window3d || unavailable)
        return;
    if (!IsAvailable()) {
        unavailable = UnavailableNote(this);
        layout()->addWidget(unavailable);
        return;
    }
    window3d = new Window(*this);
    QWidget* container = QWidget::createWindowContainer(window3d, this);
    container->setObjectName("C3DViewSurface");
    container->setFocusPolicy(Qt::NoFocus);
    layout()->addWidget(container);
}

QOpenGLContext* C3DView::context()
{
    if (gl || !window3d || !window3d->handle())
        return gl.get();
    auto made = std::make_unique<QOpenGLContext>();
    made->setFormat(CompatibilityFormat());
    if (!made->create())
        return nullptr;
    gl = std::move(made);
    // A new context has none of an earlier one's textures.
    ForgetTextures();
    lastSize = QSize();
    return gl.get();
}

bool C3DView::makeCurrent()
{
    QOpenGLContext* c = context();
    return c && c->makeCurrent(window3d);
}

void C3DView::doneCurrent()
{
    if (gl)
        gl->doneCurrent();
}

QSize C3DView::PixelSize() const
{
    if (!window3d)
        return {};
    const qreal dpr = window3d->devicePixelRatio();
    return QSize(static_cast<int>(window3d->width() * dpr), static_cast<int>(window3d->height() * dpr));
}

void C3DView::Render()
{
    if (!window3d || !window3d->isExposed() || !makeCurrent())
        return;
    const QSize size = PixelSize();
    if (size != lastSize) {
        lastSize = size;
        GLResize(size.width(), size.height());
    }
    GLPaint();
    gl->swapBuffers(window3d);
}

void C3DView::Redraw()
{
    if (window3d && window3d->isExposed())
        window3d->requestUpdate();
}

QImage C3DView::grabFramebuffer()
{
    if (!makeCurrent())
        return {};
    const QSize size = PixelSize();
    if (size.isEmpty())
        return {};
    lastSize = size;
    GLResize(size.width(), size.height());
    // Painted into the back buffer and read from there before any swap: the
    // next frame paints it whole again.
    GLPaint();
    QImage rgba(size, QImage::Format_RGBA8888);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, size.width(), size.height(), GL_RGBA, GL_UNSIGNED_BYTE, rgba.bits());
    // OpenGL's first row is the bottom one.
    return rgba.mirrored().convertToFormat(QImage::Format_RGB32);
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
    if (name == 0 || !gl)
        return;
    // Deleted in the context it was made in, whichever context is current.
    if (g_painting == this) {
        glDeleteTextures(1, &name);
        return;
    }
    QOpenGLContext* previous = QOpenGLContext::currentContext();
    QSurface* previousSurface = previous ? previous->surface() : nullptr;
    if (!makeCurrent())
        return;
    glDeleteTextures(1, &name);
    doneCurrent();
    if (previous && previous != gl.get() && previousSurface)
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
    if (gl && gl->isValid() && makeCurrent()) {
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

QLabel* C3DView::UnavailableNote(QWidget* parent)
{
    auto* note = new QLabel(tr("The 3D view needs OpenGL, which this display does not offer."), parent);
    note->setObjectName("View3DUnavailable");
    note->setAlignment(Qt::AlignCenter);
    note->setWordWrap(true);
    return note;
}

bool C3DView::PlatformMayDraw()
{
    // Platforms that draw windows without the window system's GL.
    const QString platform = QGuiApplication::platformName();
    for (const char* name : {"offscreen", "minimal", "minimalegl", "linuxfb", "vnc", "vkkhrdisplay"})
        if (platform == QLatin1String(name))
            return false;
    return true;
}

bool C3DView::IsAvailable()
{
    static const bool available = [] {
        if (!PlatformMayDraw())
            return false;
        QOpenGLContext probe;
        probe.setFormat(CompatibilityFormat());
        return probe.create();
    }();
    return available;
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
    const QSize size = PixelSize();
    const int w = size.width();
    const int h = size.height();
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
