// The Qt backend's native window: a tool window that paints the presented framebuffer, each of its
// pixels one logical pixel (on a scaled desktop a square of device pixels, never smoothed).
#include "platform/backend/qt/ClientWindow.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QWindow>

#include <cassert>
#include <cstring>

namespace kv {

namespace {

Qt::WindowFlags FlagsFor(const WindowStyle& style, bool inTopmostBand)
{
    Qt::WindowFlags flags = style.toolWindow ? Qt::Tool : Qt::Window;
    // A caption with the close box only: no system icon, no minimise or maximise box.
    flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;
    if (!style.toolWindow)
        flags |= Qt::WindowMinimizeButtonHint;
    if (style.stayOnTop && inTopmostBand)
        flags |= Qt::WindowStaysOnTopHint;
    return flags;
}

} // namespace

ClientWindow::ClientWindow(
    const WindowStyle& style, int clientWidth, int clientHeight, std::function<void()> onCloseRequest)
    : QWidget(nullptr, FlagsFor(style, true))
    , m_stayOnTop(style.stayOnTop)
    , m_onCloseRequest(std::move(onCloseRequest))
{
    setWindowTitle(QString::fromUtf8(style.caption.data(), qsizetype(style.caption.size())));
    // Every pixel is painted from the framebuffer; Qt need not clear the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    setFixedSize(clientWidth, clientHeight);
}

void ClientWindow::Present(const PixelView& pixels)
{
    assert(pixels.width >= 0 && pixels.height >= 0 && pixels.stride >= pixels.width);
    if (m_client.width() != pixels.width || m_client.height() != pixels.height)
        m_client = QImage(pixels.width, pixels.height, QImage::Format_RGB32);
    // Format_RGB32 stores each pixel as 0xffRRGGBB; the unused top byte of ours is ignored.
    const std::size_t rowBytes = std::size_t(pixels.width) * sizeof(std::uint32_t);
    for (int y = 0; y < pixels.height; ++y)
        std::memcpy(m_client.scanLine(y), pixels.pixels + y * pixels.stride, rowBytes);
    update();
}

void ClientWindow::SetInTopmostBand(bool inBand)
{
    const Qt::WindowFlags wanted = m_stayOnTop && inBand ? windowFlags() | Qt::WindowStaysOnTopHint
                                                         : windowFlags() & ~Qt::WindowStaysOnTopHint;
    if (wanted == windowFlags())
        return;
    // QWidget::setWindowFlags would re-create (and hide) a shown window; the native window
    // takes the new state in place.
    overrideWindowFlags(wanted);
    if (QWindow* native = windowHandle())
        native->setFlags(wanted);
}

void ClientWindow::ClickCloseBox()
{
    close();
}

void ClientWindow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    if (!m_client.isNull())
        painter.drawImage(0, 0, m_client);
    // Whatever the framebuffer does not cover (a resize that has not been presented yet) is white.
    if (m_client.width() < width())
        painter.fillRect(m_client.width(), 0, width() - m_client.width(), height(), Qt::white);
    if (m_client.height() < height())
        painter.fillRect(0, m_client.height(), width(), height() - m_client.height(), Qt::white);
}

void ClientWindow::closeEvent(QCloseEvent* event)
{
    // The platform decides what closing means (hide, or end the program); the window stays.
    event->ignore();
    m_onCloseRequest();
}

void ClientWindow::keyPressEvent(QKeyEvent* event)
{
    // A window manager turns Alt+F4 into a close request itself; without one, the window does.
    if (event->key() == Qt::Key_F4 && event->modifiers() == Qt::AltModifier) {
        m_onCloseRequest();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace kv
