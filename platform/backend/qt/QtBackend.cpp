// The Qt backend: waits in Qt's event loop, turns close boxes and box answers into our events,
// and keeps the native windows and boxes the platform asks for.
#include "platform/backend/qt/QtBackend.h"

#include "platform/backend/StillPlace.h"

#include "platform/backend/qt/AnswerBox.h"
#include "platform/backend/qt/ClientWindow.h"

#include <QApplication>
#include <QEventLoop>
#include <QProcess>
#include <QScreen>
#include <QWindow>

#include <algorithm>
#include <cassert>
#include <limits>
#include <utility>

namespace kv {

QtBackend::QtBackend(std::unique_ptr<QApplication> application, const QtBackendOptions& options)
    : m_application(std::move(application))
    , m_options(options)
    , m_start(std::chrono::steady_clock::now())
{
    m_wakeTimer.setSingleShot(true);
    m_wakeTimer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&m_wakeTimer, &QTimer::timeout, &m_wakeTimer, [this] {
        if (m_waitLoop)
            m_waitLoop->quit();
    });
}

QtBackend::~QtBackend()
{
    m_wakeTimer.stop();
    for (auto& [id, box] : m_openBoxes)
        delete box.data();
    m_openBoxes.clear();
    m_windows.clear();
}

std::int64_t QtBackend::NowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - m_start)
        .count();
}

void QtBackend::WaitUntil(std::int64_t deadlineMs)
{
    // What is ready is handled even when the deadline has already passed: paints, moves and
    // input must not starve while the platform's timers keep it busy.
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    while (m_events.empty()) {
        if (deadlineMs >= 0) {
            const std::int64_t now = NowMs();
            if (now >= deadlineMs)
                break;
            m_wakeTimer.start(int(std::min<std::int64_t>(deadlineMs - now, std::numeric_limits<int>::max())));
        }
        QEventLoop loop;
        m_waitLoop = &loop;
        loop.exec();
        m_waitLoop = nullptr;
        m_wakeTimer.stop();
    }
}

std::vector<BackendEvent> QtBackend::TakeEvents()
{
    return std::exchange(m_events, {});
}

ScreenSize QtBackend::PrimaryScreenSize()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return {};
    const QSize size = screen->geometry().size();
    return {size.width(), size.height()};
}

WindowId QtBackend::CreateNativeWindow(const WindowStyle& style, int clientWidth, int clientHeight)
{
    const WindowId id = m_nextWindow++;
    m_windows[id] = std::make_unique<ClientWindow>(style, clientWidth, clientHeight, [this, id] {
        PushEvent({BackendEvent::Kind::CloseRequested, id});
    });
    UpdateTopmostBand();
    return id;
}

void QtBackend::DestroyNativeWindow(WindowId window)
{
    m_windows.erase(window);
}

FrameMargins QtBackend::WindowFrameMargins(WindowId window)
{
    if (!m_options.windowManagerRunning)
        return {};
    if (window == 0) // the frame a new window will have
        return m_knownFrame;
    ClientWindow& widget = Window(window);
    if (const QWindow* native = widget.windowHandle(); native && widget.isVisible()) {
        // Zero until the window manager has put its frame around the shown window.
        const QMargins frame = native->frameMargins();
        if (!frame.isNull())
            m_knownFrame = {frame.left(), frame.top(), frame.right(), frame.bottom()};
    }
    return m_knownFrame;
}

void QtBackend::MoveWindow(WindowId window, int left, int top)
{
    if (m_options.still) {
        PlaceStill(window);
        return;
    }
    // X11 positions are 16-bit; further off screen than that is no more invisible.
    constexpr int limit = std::numeric_limits<std::int16_t>::max();
    Window(window).move(std::clamp(left, -limit, limit), std::clamp(top, -limit, limit));
}

void QtBackend::SetClientSize(WindowId window, int width, int height)
{
    Window(window).setFixedSize(width, height);
    if (m_options.still)
        PlaceStill(window);
}

void QtBackend::PlaceStill(WindowId window)
{
    const FrameMargins frame = WindowFrameMargins(window);
    const QSize client = Window(window).size();
    const StillPlace place = CentredStillPlace(PrimaryScreenSize(), frame.left + client.width() + frame.right,
        frame.top + client.height() + frame.bottom);
    Window(window).move(place.left, place.top);
}

void QtBackend::SetWindowVisible(WindowId window, bool visible)
{
    Window(window).setVisible(visible);
}

void QtBackend::PresentClient(WindowId window, const PixelView& pixels)
{
    Window(window).Present(pixels);
}

BoxId QtBackend::OpenBox(const BoxRequest& request)
{
    const BoxId id = m_nextBox++;
    auto* box = new AnswerBox(request);
    m_openBoxes[id] = box;
    QObject::connect(box, &QDialog::finished, box, [this, id] { OnBoxFinished(id); });
    UpdateTopmostBand();
    box->show();
    return id;
}

void QtBackend::PressBoxButton(BoxId box, std::optional<std::size_t> button)
{
    const auto open = m_openBoxes.find(box);
    if (open != m_openBoxes.end() && open->second && open->second->isVisible())
        open->second->Press(button);
}

void QtBackend::ClickCloseBox(WindowId window)
{
    if (m_windows.contains(window))
        Window(window).ClickCloseBox();
}

void QtBackend::OnBoxFinished(BoxId box)
{
    const auto open = m_openBoxes.find(box);
    if (open == m_openBoxes.end())
        return;
    AnswerBox* widget = open->second.data();
    m_openBoxes.erase(open);
    if (!widget)
        return;
    PushEvent({BackendEvent::Kind::BoxAnswered, 0, box, widget->Answer()});
    widget->deleteLater();
    UpdateTopmostBand();
}

void QtBackend::Beep(unsigned)
{
    QApplication::beep();
}

// One argument to the desktop's opener, never through a shell. A local page goes as its file:
// GNOME's opener (gio) takes the query of a file: address for part of the file's name. The first
// opener that starts and does not fail has it; one still running after a while (a browser that
// the opener runs in its place) has it too, and is left to run.
bool QtBackend::OpenAddress(const std::string& address, const std::string& localFile)
{
    const std::string& target = localFile.empty() ? address : localFile;
    const QString argument = QString::fromUtf8(target.data(), qsizetype(target.size()));
    const std::pair<QString, QStringList> openers[] = {
        {QStringLiteral("xdg-open"), {argument}},
        {QStringLiteral("gio"), {QStringLiteral("open"), argument}},
    };
    for (const auto& [program, arguments] : openers) {
        auto* opener = new QProcess;
        opener->setProgram(program);
        opener->setArguments(arguments);
        opener->setStandardInputFile(QProcess::nullDevice());
        opener->start();
        if (!opener->waitForStarted(5000)) {
            delete opener;
            continue;
        }
        if (!opener->waitForFinished(10000))
            return true; // never freed: freeing it would end the opener
        const bool opened = opener->exitStatus() == QProcess::NormalExit && opener->exitCode() == 0;
        delete opener;
        if (opened)
            return true;
    }
    return false;
}

ClientWindow& QtBackend::Window(WindowId window)
{
    const auto found = m_windows.find(window);
    assert(found != m_windows.end() && "no native window with this id");
    return *found->second;
}

void QtBackend::PushEvent(const BackendEvent& event)
{
    m_events.push_back(event);
    if (m_waitLoop)
        m_waitLoop->quit();
}

void QtBackend::UpdateTopmostBand()
{
    // While a box is open, our windows leave the stay-on-top band so that the box shows above them.
    const bool inBand = m_openBoxes.empty();
    for (auto& [id, window] : m_windows)
        window->SetInTopmostBand(inBand);
}

} // namespace kv
