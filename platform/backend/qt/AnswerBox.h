// A modal message box of the Qt backend: the platform's caption, text, icon and buttons, opened
// without blocking. Its answer is the pressed button's result, or BoxClosedResult when the box
// was closed by its close box or Alt+F4.
#pragma once

#include "platform/backend/Backend.h"
#include "platform/backend/Settings.h"

#include <QMessageBox>

#include <optional>
#include <utility>
#include <vector>

namespace kv {

class AnswerBox final : public QMessageBox {
public:
    explicit AnswerBox(const BoxRequest& request);

    // Valid once the box has finished.
    int Answer() const;
    // Presses what the scripted user chose: ok the default button, yes and no the buttons with
    // those results, close the close box; without a choice, the cancel button.
    void PressScripted(std::optional<ScriptedAnswer::Kind> answer);

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QAbstractButton* ButtonWithResult(int result) const;

    std::vector<std::pair<QAbstractButton*, int>> m_buttons; // left to right, with their results
    QAbstractButton* m_defaultButton = nullptr;
    QAbstractButton* m_cancelButton = nullptr;
    bool m_closedByCloseBox = false;
};

} // namespace kv
