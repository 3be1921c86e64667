// Top-level windows: geometry, client framebuffer, painting, closing.
#include "platform/forms/TForm.h"

#include "platform/forms/FontProperties.h"
#include "platform/forms/FormDescriptionReader.h"
#include "platform/forms/TApplication.h"
#include "platform/forms/TControl.h"
#include "platform/runtime/Exception.h"
#include "platform/runtime/Format.h"
#include "platform/runtime/Texts.h"
#include "platform/services/Trace.h"

#include <algorithm>

namespace kv {

// Registration goes through the global Application, which must therefore exist before the first
// form is constructed; the destructor undoes it. No native window is made here, since Handle
// creates it on the first request.
TForm::TForm(TComponent* owner)
    : TComponent(owner)
{
    Application->RegisterForm(this);
}

TForm::~TForm()
{
    // Controls take themselves off the form's lists as they go, so free them while the form stands.
    DestroyComponents();
    Application->UnregisterForm(this);
    // The handle is still 0 when nothing ever asked for the native window, and then there is
    // nothing to destroy.
    if (m_window)
        Application->GetBackend().DestroyNativeWindow(m_window);
}

// Before the native window exists, the backend tells the margins a new window will have.
FrameMargins TForm::Margins() const
{
    return Application->GetBackend().WindowFrameMargins(m_window);
}

// The outer width is not stored but derived at each call from the client width and the frame
// margins. A client width of 300 with margins of 8 and 8 gives 316.
int TForm::Width() const
{
    const FrameMargins margins = Margins();
    return m_clientWidth + margins.left + margins.right;
}

int TForm::Height() const
{
    const FrameMargins margins = Margins();
    return m_clientHeight + margins.top + margins.bottom;
}

void TForm::SetLeft(int left)
{
    if (left == m_left)
        return;
    m_left = left;
    // Without a native window the position is only remembered, and Handle moves the new window
    // there.
    if (m_window)
        Application->GetBackend().MoveWindow(m_window, m_left, m_top);
    TraceWindowIfChanged();
}

void TForm::SetTop(int top)
{
    if (top == m_top)
        return;
    m_top = top;
    if (m_window)
        Application->GetBackend().MoveWindow(m_window, m_left, m_top);
    TraceWindowIfChanged();
}

// The inverse of Width: 316 with margins of 8 and 8 asks for a client width of 300. A width below
// the margins' sum gives a negative client width, which is stored as it is and clamped only where
// pixels are needed.
void TForm::SetWidth(int width)
{
    const FrameMargins margins = Margins();
    SetClientWidth(width - margins.left - margins.right);
}

void TForm::SetHeight(int height)
{
    const FrameMargins margins = Margins();
    SetClientHeight(height - margins.top - margins.bottom);
}

void TForm::SetClientWidth(int width)
{
    if (width == m_clientWidth)
        return;
    m_clientWidth = width;
    ClientSizeChanged();
}

void TForm::SetClientHeight(int height)
{
    if (height == m_clientHeight)
        return;
    m_clientHeight = height;
    ClientSizeChanged();
}

// Brings everything that depends on the client size up to date. Width and height arrive through
// separate setters, so changing both runs this twice, and the controls are laid out once for the
// intermediate size.
void TForm::ClientSizeChanged()
{
    // The limits differ on purpose of use: for a client width of -4 the framebuffer gets 0, the
    // native window gets 1, and AlignControls still receives -4, so the anchor arithmetic works
    // with the unclamped size.
    m_framebuffer.SetSize(std::max(m_clientWidth, 0), std::max(m_clientHeight, 0));
    AlignControls(m_clientWidth, m_clientHeight);
    if (m_window)
        Application->GetBackend().SetClientSize(
            m_window, std::max(m_clientWidth, 1), std::max(m_clientHeight, 1));
    Invalidate();
    TraceWindowIfChanged();
}

void TForm::AlignControls(int clientWidth, int clientHeight)
{
    for (TControl* control : m_controls)
        control->ApplyAnchors(clientWidth, clientHeight);
}

void TForm::SetCaption(std::string caption)
{
    m_caption = std::move(caption);
}

void TForm::SetColor(TColor color)
{
    m_color = color;
    Invalidate();
}

void TForm::SetVisible(bool visible)
{
    if (visible == m_visible)
        return;
    m_visible = visible;
    // Handle creates the window if there is none yet, so the first Show is also what brings it
    // into being.
    const WindowId window = Handle();
    // The first frame the user sees is already the painted client area.
    if (m_visible)
        PresentIfNeeded();
    Application->GetBackend().SetWindowVisible(window, m_visible);
    TraceWindowIfChanged();
}

void TForm::Close()
{
    // With no handler bound the form closes; a handler refuses by setting the flag to false
    // through its reference.
    bool canClose = true;
    if (OnCloseQuery)
        OnCloseQuery(this, canClose);
    if (!canClose)
        return;
    // Closing hides, and hiding the main form ends the application.
    if (Application->MainForm() == this)
        Application->Terminate();
    else
        Hide();
}

WindowId TForm::Handle()
{
    if (!m_window) {
        Backend& backend = Application->GetBackend();
        // The style is read from the fields once, at creation, so caption, border style and form
        // style must be set before the first call to take part in it.
        WindowStyle style;
        style.caption = m_caption;
        style.toolWindow = m_borderStyle == TFormBorderStyle::bsToolWindow
            || m_borderStyle == TFormBorderStyle::bsSizeToolWin;
        style.stayOnTop = m_formStyle == TFormStyle::fsStayOnTop;
        m_window = backend.CreateNativeWindow(style, std::max(m_clientWidth, 1), std::max(m_clientHeight, 1));
        backend.MoveWindow(m_window, m_left, m_top);
        // A new window has shown nothing yet. The framebuffer may already be painted and no longer
        // dirty, because Canvas can run before the window exists, so the flag is set here to make
        // the next PresentIfNeeded hand the pixels over.
        m_unpresented = true;
    }
    return m_window;
}

void TForm::DoCreate()
{
    if (OnCreate)
        OnCreate(this);
}

void TForm::InsertControl(TControl* control)
{
    m_controls.push_back(control);
}
void TForm::RemoveControl(TControl* control)
{
    std::erase(m_controls, control);
}

TCanvas& TForm::Canvas()
{
    PaintIfNeeded();
    // The check runs at every call, not only after a repaint, so a form with an unreadable font
    // keeps raising until the font or the control changes. An empty name selects the message for
    // no font installed.
    if (const auto font = UnreadableFontIn(m_controls))
        throw Exception(
            font->empty() ? std::string(Texts::FontMissing) : FormatText(Texts::FontUnreadable, {*font}));
    return m_canvas;
}

void TForm::PaintIfNeeded()
{
    if (!m_dirty)
        return;
    // Cleared before painting, so an Invalidate made while the controls paint survives and leads
    // to another paint.
    m_dirty = false;
    Paint(m_canvas);
    m_unpresented = true;
}

// A paint that happened for a reader of Canvas (the snapshot) still reaches the screen here.
void TForm::PresentIfNeeded()
{
    PaintIfNeeded();
    // Without a window the flag stays set, and the painted pixels wait for one.
    if (!m_window || !m_unpresented)
        return;
    m_unpresented = false;
    Application->GetBackend().PresentClient(m_window,
        PixelView {m_framebuffer.Width() > 0 ? m_framebuffer.ScanLine(0) : nullptr, m_framebuffer.Width(),
            m_framebuffer.Height(), m_framebuffer.Width()});
}

void TForm::Paint(TCanvas& client)
{
    client.FillRect(TRect::FromSize(0, 0, m_clientWidth, m_clientHeight), m_color);
    PaintControls(client);
}

void TForm::PaintControls(TCanvas& client)
{
    // The kv:: qualifier is needed: inside the class the member of the same name hides the free
    // function.
    kv::PaintControls(client, m_controls);
}

void TForm::TraceWindowIfChanged()
{
    // Returning before m_traced is touched means that the first call after initialization reports
    // the complete state.
    if (!Application->Initialized())
        return;
    const TracedWindow now {m_left, m_top, Width(), Height(), m_clientWidth, m_clientHeight, m_visible};
    // Changes that end in the same geometry and visibility as last reported add no second event.
    if (m_traced && *m_traced == now)
        return;
    m_traced = now;
    TraceEvent("window",
        {{"left", now.left}, {"top", now.top}, {"width", now.width}, {"height", now.height},
            {"client_width", now.clientWidth}, {"client_height", now.clientHeight},
            {"visible", now.visible}});
}

TNotifyEvent TForm::PublishedMethod(std::string_view name) const
{
    auto found = m_methods.find(name);
    return found == m_methods.end() ? TNotifyEvent {} : found->second;
}

void TForm::BindPublishedField(std::string_view name, TComponent* component)
{
    // A component whose name has no published field is skipped without an error.
    if (auto found = m_fields.find(name); found != m_fields.end())
        found->second(component);
}

void TForm::LoadFormDescription(std::string_view className)
{
    FormDescriptionReader::Load(*this, className);
}

bool TForm::SetDescribedProperty(
    std::string_view name, const DescribedValue& value, DescriptionContext& context)
{
    using Kind = DescribedValue::Kind;
    // The table goes through the public setters, so described sizes resize the framebuffer and lay
    // out controls like any other change.
    static constexpr DescribedInteger<TForm> integers[] = {{"Left", &TForm::SetLeft}, {"Top", &TForm::SetTop},
        {"ClientWidth", &TForm::SetClientWidth}, {"ClientHeight", &TForm::SetClientHeight}};
    if (SetDescribedInteger(*this, name, value, integers))
        return true;
    if (name == "Caption" && value.kind == Kind::String) {
        SetCaption(value.text);
        return true;
    }
    if (name == "Color") {
        SetColor(DescribedColor(value));
        return true;
    }
    if (name == "BorderStyle" && value.kind == Kind::Identifier) {
        SetBorderStyle(
            value.text == "bsToolWindow" ? TFormBorderStyle::bsToolWindow : TFormBorderStyle::bsSizeable);
        return true;
    }
    if (name == "FormStyle" && value.kind == Kind::Identifier) {
        SetFormStyle(value.text == "fsStayOnTop" ? TFormStyle::fsStayOnTop : TFormStyle::fsNormal);
        return true;
    }
    if (name == "Visible" && value.kind == Kind::Identifier) {
        SetVisible(value.text == "True");
        return true;
    }
    if (name == "OnCreate" && value.kind == Kind::Identifier) {
        OnCreate = context.Method(value.text);
        return true;
    }
    if (SetDescribedFontProperty(m_font, name, value))
        return true;
    // The window never shows scroll bars, keeps its design size on every display (no scaling by
    // text height), always runs its creation event after the constructor, and is placed where
    // Left and Top put it.
    static constexpr const char* settledByDesign[] = {"HorzScrollBar.Visible", "VertScrollBar.Visible",
        "PixelsPerInch", "TextHeight", "OldCreateOrder", "Position", "BorderIcons"};
    // These names count as handled whatever their value, which is dropped; otherwise they would go
    // on to the base class.
    for (const char* settled : settledByDesign)
        if (name == settled)
            return true;
    return TComponent::SetDescribedProperty(name, value, context);
}

} // namespace kv
