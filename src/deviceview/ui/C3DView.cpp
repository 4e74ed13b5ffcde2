#include "deviceview/ui/C3DView.h"

#include <QGuiApplication>
#include <QOpenGLContext>

#include <GL/gl.h>

#include <cmath>

C3DView::C3DView(QWidget* parent) : QOpenGLWidget(parent)
{
    setObjectName("C3DView");
    setFormat(CompatibilityFormat());
}

C3DView::~C3DView() = default;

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

void C3DView::initializeGL() {}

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
    if (WhenDrawObjects)
        WhenDrawObjects();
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
