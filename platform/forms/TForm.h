// A top-level window: its outer position and size, its client area (a framebuffer that the
// controls paint into and the backend presents), the controls it owns, its creation event and
// Close. Its layout, components and handlers can come from a form description.
#pragma once

#include "platform/backend/Backend.h"
#include "platform/forms/TComponent.h"
#include "platform/graphics/TBitmap.h"
#include "platform/graphics/TCanvas.h"
#include "platform/graphics/TextRenderer.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kv {

class TControl;

enum class TFormBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };
enum class TFormStyle { fsNormal, fsStayOnTop };

class TForm : public TComponent {
public:
    explicit TForm(TComponent* owner);
    ~TForm() override;

    // Outer window, in screen pixels.
    int Left() const { return m_left; }
    int Top() const { return m_top; }
    int Width() const;
    int Height() const;
    void SetLeft(int left);
    void SetTop(int top);
    void SetWidth(int width);
    void SetHeight(int height);
    // Client area; a change lays the controls out again before the setter returns.
    int ClientWidth() const { return m_clientWidth; }
    int ClientHeight() const { return m_clientHeight; }
    void SetClientWidth(int width);
    void SetClientHeight(int height);

    const std::string& Caption() const { return m_caption; }
    void SetCaption(std::string caption);
    TFormBorderStyle BorderStyle() const { return m_borderStyle; }
    void SetBorderStyle(TFormBorderStyle style) { m_borderStyle = style; }
    TFormStyle FormStyle() const { return m_formStyle; }
    void SetFormStyle(TFormStyle style) { m_formStyle = style; }
    TColor Color() const { return m_color; }
    void SetColor(TColor color);
    TFont& Font() { return m_font; }

    bool Visible() const { return m_visible; }
    void SetVisible(bool visible);
    void Show() { SetVisible(true); }
    void Hide() { SetVisible(false); }

    // Asks to close: unless OnCloseQuery says no, the main form ends the application and any
    // other form is hidden.
    void Close();
    using TCloseQueryEvent = std::function<void(TObject* sender, bool& canClose)>;
    TCloseQueryEvent OnCloseQuery;

    // The drawing surface of the client area, up to date with the controls. Raises when a
    // control's text cannot be drawn as it should (its font is missing or cannot be read): what
    // reads the client area would get a title of blanks.
    TCanvas& Canvas();
    // The native window, created on first request (it stays hidden until shown).
    WindowId Handle();
    WindowId WindowHandle() const { return m_window; }

    TNotifyEvent OnCreate;
    // Runs the creation event; called by the application after construction.
    void DoCreate();

    // Controls sitting directly on the form, in creation (and paint) order.
    const std::vector<TControl*>& Controls() const { return m_controls; }
    void InsertControl(TControl* control);
    void RemoveControl(TControl* control);

    void Invalidate() { m_dirty = true; }
    // Paints the controls sitting on the form (see kv::PaintControls).
    void PaintControls(TCanvas& client);
    // Paints the client area when something changed and hands it to the backend.
    void PresentIfNeeded();

    bool SetDescribedProperty(
        std::string_view name, const DescribedValue& value, DescriptionContext& context) override;

    // For the form-description reader: the published handler of that name (empty when none),
    // and storing a created component in the published field of its name.
    TNotifyEvent PublishedMethod(std::string_view name) const;
    void BindPublishedField(std::string_view name, TComponent* component);

protected:
    // Creates the components of the form description of that class (looked up under its name in
    // capitals), sets their properties, binds handlers and fields by name, and takes the anchor
    // references. Raises "%s リソースが見つかりません" when the program has no such description.
    void LoadFormDescription(std::string_view className);
    // Fields and handlers the description refers to by name.
    template <class T> void PublishField(std::string name, T*& field)
    {
        m_fields[std::move(name)] = [&field](TComponent* component) { field = dynamic_cast<T*>(component); };
    }
    void PublishMethod(std::string name, TNotifyEvent method)
    {
        m_methods[std::move(name)] = std::move(method);
    }

    // Painting of the client area: the form's colour, then the visible controls in order.
    virtual void Paint(TCanvas& client);
    // Places the controls for a new client size; by default from their anchors.
    virtual void AlignControls(int clientWidth, int clientHeight);

private:
    FrameMargins Margins() const;
    void ClientSizeChanged();
    void TraceWindowIfChanged();
    void PaintIfNeeded();

    int m_left = 0;
    int m_top = 0;
    int m_clientWidth = 0;
    int m_clientHeight = 0;
    bool m_visible = false;
    std::string m_caption;
    TFormBorderStyle m_borderStyle = TFormBorderStyle::bsSizeable;
    TFormStyle m_formStyle = TFormStyle::fsNormal;
    TColor m_color = RGB(0xF0, 0xF0, 0xF0);
    TFont m_font;
    WindowId m_window = 0;
    bool m_dirty = true;
    bool m_unpresented = true; // painted pixels the backend has not shown yet
    TBitmap m_framebuffer;
    TCanvas m_canvas {m_framebuffer};
    std::vector<TControl*> m_controls;
    std::map<std::string, std::function<void(TComponent*)>, std::less<>> m_fields;
    std::map<std::string, TNotifyEvent, std::less<>> m_methods;
    struct TracedWindow {
        int left, top, width, height, clientWidth, clientHeight;
        bool visible;
        friend bool operator==(const TracedWindow&, const TracedWindow&) = default;
    };
    std::optional<TracedWindow> m_traced;
};

} // namespace kv
