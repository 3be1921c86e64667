// The Qt backend's message box: a QMessageBox with our buttons in our order, whose close box
// answers BoxClosedResult rather than the cancel button's result.
#include "platform/backend/qt/AnswerBox.h"

#include <QCloseEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

#include <algorithm>
#include <cassert>

namespace kv {

namespace {

QMessageBox::Icon IconFor(BoxIcon icon)
{
    switch (icon) {
    case BoxIcon::Error:
        return QMessageBox::Critical;
    case BoxIcon::Question:
        return QMessageBox::Question;
    case BoxIcon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

QString FromUtf8(const std::string& text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

} // namespace

AnswerBox::AnswerBox(const BoxRequest& request)
{
    assert(!request.buttons.empty() && "a box needs at least one button");
    assert(request.defaultButton >= 0 && std::size_t(request.defaultButton) < request.buttons.size());
    assert(request.cancelButton >= 0 && std::size_t(request.cancelButton) < request.buttons.size());

    setWindowTitle(FromUtf8(request.caption));
    const QString text = FromUtf8(request.text);
    setText(text);
    setTextFormat(Qt::PlainText);
    KeepLinesWhole(text);
    setIcon(IconFor(request.icon));
    // One role for all buttons: the button box then keeps them in our left-to-right order
    // instead of sorting them by the desktop's convention. '&' marks the access key in Qt too.
    for (const BoxButton& button : request.buttons)
        m_buttons.emplace_back(addButton(FromUtf8(button.caption), QMessageBox::ActionRole), button.result);
    setDefaultButton(static_cast<QPushButton*>(m_buttons[std::size_t(request.defaultButton)].first));
    setEscapeButton(m_buttons[std::size_t(request.cancelButton)].first);
    setWindowModality(Qt::ApplicationModal);
    // A window of its own rather than a dialog transient for the program's hidden window: it then
    // has a taskbar entry, and it stays above other programs' windows as the framed window does,
    // so that it is never lost behind them.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint
        | Qt::WindowStaysOnTopHint);
}

// QMessageBox wraps any line longer than 500 pixels, whatever the font's size, and breaks
// Japanese inside its words. The box is as wide as its longest line instead, at every scale; only a
// line longer than three quarters of the screen wraps. (The texts break their lines where they
// should.)
void AnswerBox::KeepLinesWhole(const QString& text)
{
    auto* label = findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    if (!label)
        return;
    const QFontMetrics metrics(label->font());
    int widest = 0;
    for (const QString& line : text.split(QLatin1Char('\n')))
        widest = std::max(widest, metrics.horizontalAdvance(line));
    const QScreen* screen = QGuiApplication::primaryScreen();
    const int limit = screen ? screen->availableGeometry().width() * 3 / 4 : widest;
    label->setMinimumWidth(std::min(widest + 1, limit));
}

int AnswerBox::Answer() const
{
    if (m_closedByCloseBox)
        return BoxClosedResult;
    for (const auto& [button, result] : m_buttons)
        if (button == clickedButton())
            return result;
    return BoxClosedResult;
}

void AnswerBox::Press(std::optional<std::size_t> button)
{
    if (!button) {
        close();
        return;
    }
    if (!m_buttons.empty())
        m_buttons[std::min(*button, m_buttons.size() - 1)].first->click();
}

void AnswerBox::closeEvent(QCloseEvent* event)
{
    // QMessageBox reports a close as a click on the escape button; we answer BoxClosedResult.
    if (!clickedButton())
        m_closedByCloseBox = true;
    QMessageBox::closeEvent(event);
}

void AnswerBox::keyPressEvent(QKeyEvent* event)
{
    // A window manager turns Alt+F4 into a close itself; without one, the box does.
    if (event->key() == Qt::Key_F4 && event->modifiers() == Qt::AltModifier) {
        close();
        return;
    }
    QMessageBox::keyPressEvent(event);
}

} // namespace kv
