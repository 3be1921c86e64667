// A visible component inside a form: its rectangle (relative to its parent's client area),
// visibility, anchors and painting. Anchored controls keep their distances to the anchored edges
// measured once, when the form has finished loading.
#pragma once

#include "platform/forms/TComponent.h"
#include "platform/graphics/Types.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kv {

class TCanvas;
class TForm;

enum class TAnchorKind : std::uint8_t { akLeft = 1, akTop = 2, akRight = 4, akBottom = 8 };

class TAnchors {
public:
    constexpr TAnchors() = default;
    constexpr TAnchors(std::initializer_list<TAnchorKind> kinds)
    {
        for (auto kind : kinds)
            m_bits |= std::uint8_t(kind);
    }
    constexpr bool Contains(TAnchorKind kind) const { return m_bits & std::uint8_t(kind); }
    constexpr TAnchors With(TAnchorKind kind) const
    {
        TAnchors result = *this;
        result.m_bits |= std::uint8_t(kind);
        return result;
    }
    friend constexpr bool operator==(TAnchors, TAnchors) = default;

private:
    std::uint8_t m_bits = 0;
};

class TControl : public TComponent {
public:
    explicit TControl(TComponent* owner);
    ~TControl() override;

    int Left() const { return m_left; }
    int Top() const { return m_top; }
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    void SetLeft(int left) { SetBounds(left, m_top, m_width, m_height); }
    void SetTop(int top) { SetBounds(m_left, top, m_width, m_height); }
    virtual void SetWidth(int width) { SetBounds(m_left, m_top, width, m_height); }
    virtual void SetHeight(int height) { SetBounds(m_left, m_top, m_width, height); }
    // Sizes are stored as given, also zero or negative ones; such a control paints nothing.
    void SetBounds(int left, int top, int width, int height);
    TRect BoundsRect() const { return TRect::FromSize(m_left, m_top, m_width, m_height); }

    bool Visible() const { return m_visible; }
    void SetVisible(bool visible);

    TAnchors Anchors() const { return m_anchors; }
    void SetAnchors(TAnchors anchors) { m_anchors = anchors; }

    // The container the control sits in (a panel); nullptr when it sits on the form itself.
    TControl* Parent() const { return m_parent; }
    void SetParent(TControl* parent);
    const std::vector<TControl*>& Controls() const { return m_controls; }

    // Measures the distances to the anchored edges of a parent of this size.
    void TakeAnchorReference(int parentWidth, int parentHeight);
    // Places the control for a parent of this size from the reference distances; no clamping.
    void ApplyAnchors(int parentWidth, int parentHeight);

    // Paints the control with its own top-left corner as the canvas origin, clipped to itself.
    virtual void Paint(TCanvas& canvas);
    // The font file that the control's text needs and that cannot be read ("" when no font is
    // installed), or nullopt when it draws as it should.
    virtual std::optional<std::string> UnreadableFont() const { return std::nullopt; }

    // The form this control belongs to (its owner chain), or nullptr.
    TForm* OwnerForm() const;
    // Asks the form to repaint the client area.
    void Invalidate();

    bool SetDescribedProperty(
        std::string_view name, const DescribedValue& value, DescriptionContext& context) override;

protected:
    virtual void BoundsChanged() { }

private:
    int m_left = 0;
    int m_top = 0;
    int m_width = 0;
    int m_height = 0;
    bool m_visible = true;
    TAnchors m_anchors {TAnchorKind::akLeft, TAnchorKind::akTop};
    TControl* m_parent = nullptr;
    std::vector<TControl*> m_controls;
    // Reference distances: right edge distance, or the sum of both margins; same vertically.
    int m_referenceRight = 0;
    int m_referenceBottom = 0;
    int m_referenceHorizontalMargins = 0;
    int m_referenceVerticalMargins = 0;
    bool m_hasReference = false;
};

// Paints the visible controls in creation order on their parent's canvas (a form's client area or
// a container's rectangle), each with its own top-left corner as the origin, clipped to itself.
void PaintControls(TCanvas& parent, const std::vector<TControl*>& controls);
// The first unreadable font among the visible controls and the controls inside them.
std::optional<std::string> UnreadableFontIn(const std::vector<TControl*>& controls);

} // namespace kv
