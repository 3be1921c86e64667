// Rectangles, anchors and painting of visible controls.
#include "platform/forms/TControl.h"

#include "platform/forms/TForm.h"
#include "platform/graphics/TCanvas.h"
#include "platform/runtime/RunServices.h"

#include <algorithm>
#include <cassert>

namespace kv {

// Places visible controls, moves them with their parent's size and paints them as a tree. A
// control stands in the list of its parent control or, without one, in that of its form; the
// constructor, SetParent and the destructor keep those lists of bare pointers in step, while
// ownership stays with TComponent. Changes to bounds, visibility or parent end in Invalidate,
// which passes the request to the owning form. ApplyAnchors has an effect only after
// TakeAnchorReference. Painting alternates between PaintControls and Paint, one level deeper each
// time.
TControl::TControl(TComponent* owner)
    : TComponent(owner)
{
    if (auto* form = dynamic_cast<TForm*>(owner))
        form->InsertControl(this);
}

// The lists don't own their entries, so the control takes itself out; otherwise the next paint
// would follow a dangling pointer.
TControl::~TControl()
{
    if (m_parent)
        std::erase(m_parent->m_controls, this);
    else if (auto* form = OwnerForm())
        form->RemoveControl(this);
}

void TControl::SetBounds(int left, int top, int width, int height)
{
    if (left == m_left && top == m_top && width == m_width && height == m_height)
        return;
    m_left = left;
    m_top = top;
    m_width = width;
    m_height = height;
    // Called once all four fields are stored, so an override sees the complete new rectangle.
    BoundsChanged();
    Invalidate();
}

void TControl::SetVisible(bool visible)
{
    if (visible == m_visible)
        return;
    m_visible = visible;
    Invalidate();
}

void TControl::SetParent(TControl* parent)
{
    assert(parent != this && "a control cannot be its own parent");
    if (parent == m_parent)
        return;
    // The old list is found through m_parent, so the removal must come before m_parent is
    // overwritten. Left and Top stay as they are and count from the new parent's corner
    // afterwards.
    auto* form = OwnerForm();
    if (m_parent)
        std::erase(m_parent->m_controls, this);
    else if (form)
        form->RemoveControl(this);
    m_parent = parent;
    if (m_parent)
        m_parent->m_controls.push_back(this);
    else if (form)
        form->InsertControl(this);
    Invalidate();
}

// Right and bottom references run from the control's left and top edges, not from its far edges.
// With a parent 400 wide, Left 300 and Width 80, the right reference is 100 and the horizontal
// margins are 320.
void TControl::TakeAnchorReference(int parentWidth, int parentHeight)
{
    m_referenceRight = parentWidth - m_left;
    m_referenceHorizontalMargins = parentWidth - m_width;
    m_referenceBottom = parentHeight - m_top;
    m_referenceVerticalMargins = parentHeight - m_height;
    m_hasReference = true;
}

void TControl::ApplyAnchors(int parentWidth, int parentHeight)
{
    if (!m_hasReference)
        return;
    int left = m_left, top = m_top, width = m_width, height = m_height;
    const bool anchorLeft = m_anchors.Contains(TAnchorKind::akLeft);
    const bool anchorRight = m_anchors.Contains(TAnchorKind::akRight);
    // Continuing that example, a parent widened to 500 gives Width 180 with both anchors, or Left
    // 400 with akRight alone. Working from the reference rather than the last size keeps repeated
    // resizing from drifting: at 300 the width becomes -20, which PaintControls skips, and at 400
    // it is 80 again.
    if (anchorRight && anchorLeft)
        width = parentWidth - m_referenceHorizontalMargins;
    else if (anchorRight)
        left = parentWidth - m_referenceRight;
    const bool anchorTop = m_anchors.Contains(TAnchorKind::akTop);
    const bool anchorBottom = m_anchors.Contains(TAnchorKind::akBottom);
    if (anchorBottom && anchorTop)
        height = parentHeight - m_referenceVerticalMargins;
    else if (anchorBottom)
        top = parentHeight - m_referenceBottom;
    // FIXME: a control anchored to neither side of an axis should keep its centre at the same
    // fraction of the parent; no control of ours is anchored so.
    SetBounds(left, top, width, height);
}

void TControl::Paint(TCanvas& canvas)
{
    PaintControls(canvas, m_controls);
}

// Paints in list order, so a later control covers an earlier one. Skipping a hidden control skips
// its children too, since they are reached only through its Paint.
void PaintControls(TCanvas& parent, const std::vector<TControl*>& controls)
{
    const TRect viewport = parent.Viewport();
    for (TControl* control : controls) {
        if (!control->Visible() || control->Width() <= 0 || control->Height() <= 0)
            continue;
        TRect area = control->BoundsRect().Offset(viewport.left, viewport.top);
        // The canvas's origin is its viewport's top-left, so only the right and bottom edges can
        // be clipped to the parent here.
        // FIXME: a control reaching past its container's left or top edge is clipped only by the
        // client area; no container of ours holds one.
        area.right = std::min(area.right, viewport.right);
        area.bottom = std::min(area.bottom, viewport.bottom);
        // Same surface, narrower viewport: offsets and clipping add up level by level. A child at
        // Left 10 in a viewport starting at 50 is drawn from 60.
        TCanvas canvas(parent.Surface(), area);
        control->Paint(canvas);
        // A picture's first paint decodes it: the page may get its thread between controls.
        PauseInLongWork();
    }
}

// Searches depth first and stops at the first font reported; a hidden control is passed over with
// everything inside it.
std::optional<std::string> UnreadableFontIn(const std::vector<TControl*>& controls)
{
    for (const TControl* control : controls) {
        if (!control->Visible())
            continue;
        if (auto font = control->UnreadableFont())
            return font;
        if (auto font = UnreadableFontIn(control->Controls()))
            return font;
    }
    return std::nullopt;
}

// Follows owners, not parents, so the result doesn't change when SetParent moves the control. Null
// when no form is up the chain, and Invalidate then does nothing.
TForm* TControl::OwnerForm() const
{
    for (TComponent* owner = Owner(); owner; owner = owner->Owner())
        if (auto* form = dynamic_cast<TForm*>(owner))
            return form;
    return nullptr;
}

void TControl::Invalidate()
{
    if (auto* form = OwnerForm())
        form->Invalidate();
}

namespace {
constexpr struct {
    const char* name;
    TAnchorKind kind;
} AnchorNames[] = {{"akLeft", TAnchorKind::akLeft}, {"akTop", TAnchorKind::akTop},
    {"akRight", TAnchorKind::akRight}, {"akBottom", TAnchorKind::akBottom}};
} // namespace

bool TControl::SetDescribedProperty(
    std::string_view name, const DescribedValue& value, DescriptionContext& context)
{
    using Kind = DescribedValue::Kind;
    static constexpr DescribedInteger<TControl> integers[] = {{"Left", &TControl::SetLeft},
        {"Top", &TControl::SetTop}, {"Width", &TControl::SetWidth}, {"Height", &TControl::SetHeight}};
    if (SetDescribedInteger(*this, name, value, integers))
        return true;
    if (name == "Visible" && value.kind == Kind::Identifier) {
        // The comparison is exact: any identifier other than True hides the control.
        SetVisible(value.text == "True");
        return true;
    }
    if (name == "Anchors" && value.kind == Kind::Set) {
        TAnchors anchors;
        for (const auto& item : value.items)
            for (const auto& entry : AnchorNames)
                if (item == entry.name)
                    anchors = anchors.With(entry.kind);
        SetAnchors(anchors);
        return true;
    }
    return TComponent::SetDescribedProperty(name, value, context);
}

} // namespace kv
