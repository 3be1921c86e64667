// A modal message box of the Qt backend: the platform's caption, text, icon and buttons, opened
// without blocking. Its answer is the pressed button's result, or BoxClosedResult when the box
// was closed by its close box or Alt+F4.
#pragma once

#include "platform/backend/Backend.h"

#include <QMessageBox>

#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

namespace kv {

class AnswerBox final : public QMessageBox {
public:
    explicit AnswerBox(const BoxRequest& request);

    // Valid once the box has finished.
    int Answer() const;
    // Presses one of the buttons, by its index in the request, or (none) the close box.
    void Press(std::optional<std::size_t> button);

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void KeepLinesWhole(const QString& text);
    std::vector<std::pair<QAbstractButton*, int>> m_buttons; // left to right, with their results
    bool m_closedByCloseBox = false;
};

} // namespace kv
