// Painting controls, on the form and inside a container: each at its own place, its own top-left
// the origin of its drawing, and a container's child clipped to the container.
#include "platform/forms/TForm.h"
#include "platform/forms/TPanel.h"
#include "support/HeadlessSession.h"

#include <gtest/gtest.h>

using namespace kv;
using kv::test::HeadlessSession;

namespace {

constexpr TColor Red = RGB(0xFF, 0, 0);
constexpr TColor Green = RGB(0, 0xFF, 0);

TPanel& Panel(TForm& form, TControl* parent, TRect bounds, TColor color)
{
    auto& panel = CreateComponent<TPanel>(form);
    panel.SetParent(parent);
    panel.SetBounds(bounds.left, bounds.top, bounds.Width(), bounds.Height());
    panel.SetColor(color);
    return panel;
}

} // namespace

TEST(ControlPaint, ControlsPaintAtTheirPlaceAndAContainersChildrenWithinIt)
{
    HeadlessSession session;
    TForm form(nullptr);
    form.SetClientWidth(40);
    form.SetClientHeight(20);
    form.SetColor(clWhite);
    // Partly left of the client area, with a green child at its x 6 to 9: client x 1 to 4.
    TPanel& offLeft = Panel(form, nullptr, TRect::FromSize(-5, 0, 10, 10), Red);
    Panel(form, &offLeft, TRect::FromSize(6, 0, 4, 4), Green);
    // At client x 20 to 29, with a green child reaching 5 past its right edge.
    TPanel& holder = Panel(form, nullptr, TRect::FromSize(20, 5, 10, 10), Red);
    Panel(form, &holder, TRect::FromSize(5, 0, 10, 4), Green);

    const TCanvas& client = form.Canvas();
    const struct {
        const char* place;
        int x, y;
        TColor color;
    } cases[] = {
        {"the off-left panel's visible part", 0, 5, Red},
        {"its child, not moved by the clipping", 1, 0, Green},
        {"right of the off-left panel", 5, 0, clWhite},
        {"the holder's child", 25, 5, Green},
        {"the child's last column inside the holder", 29, 5, Green},
        {"the child past the holder's edge", 30, 5, clWhite},
        {"the holder below its child", 25, 9, Red},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.place);
        EXPECT_EQ(client.Pixel(c.x, c.y), c.color);
    }
}
