// One native top-level window of the Qt backend: shows the form's client framebuffer 1:1 and turns
// the close box (and Alt+F4) into a close request for the platform to decide on.
#pragma once

#include "platform/backend/Backend.h"

#include <QImage>
#include <QWidget>

#include <functional>

namespace kv {

class ClientWindow final : public QWidget {
public:
    ClientWindow(
        const WindowStyle& style, int clientWidth, int clientHeight, std::function<void()> onCloseRequest);

    void Present(const PixelView& pixels);
    // Takes the window in or out of the stay-on-top band without re-creating it (a modal box
    // must be able to show above it). Windows whose style is not stay-on-top never enter it.
    void SetInTopmostBand(bool inBand);
    // Asks to close as the close box does; used by the scripted user.
    void ClickCloseBox();

protected:
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QImage m_client;
    bool m_stayOnTop;
    std::function<void()> m_onCloseRequest;
};

} // namespace kv
