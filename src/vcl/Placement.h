#pragma once

#include <optional>

// Where a form's window first appears: the decisions, the same on every window system. The
// window system's part is IPlacementWindow.
namespace Vcl {

// The frame's widths around the client area, in pixels.
struct TFrameMargins {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;

    bool IsEmpty() const { return Left == 0 && Top == 0 && Right == 0 && Bottom == 0; }
    bool operator==(const TFrameMargins &) const = default;
};

struct TScreenRect {
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;
};

// A top-level window's client area and the frame around it, as placed or as reported.
struct TWindowFrame {
    int ClientLeft = 0;
    int ClientTop = 0;
    int ClientWidth = 0;
    int ClientHeight = 0;
    TFrameMargins Margins;

    bool operator==(const TWindowFrame &) const = default;
};

// What a report of the window's geometry calls for while the window is being placed.
enum class TPlacementStep { Stay, Centre, End };

struct TFramePosition {
    int Left = 0;
    int Top = 0;
    bool operator==(const TFramePosition &) const = default;
};

// Where the outer frame goes: centred on the screen, each half truncated toward zero, never
// above or left of the virtual desktop.
TFramePosition CentredFramePosition(
    TScreenRect screen, TScreenRect virtualDesktop, int frameWidth, int frameHeight);
// The client area that puts a frame of these margins at the centred position.
TWindowFrame CentredWindow(TScreenRect screen, TScreenRect virtualDesktop, int clientWidth,
    int clientHeight, TFrameMargins margins);
// A move or a resize, by the user, the window manager or another client, ends the placement;
// a frame other than the one the window was centred in, around the window where it was put,
// calls for centring again.
TPlacementStep NextPlacementStep(const TWindowFrame &placed, const TWindowFrame &reported);

// What the placement asks of the window being placed.
class IPlacementWindow {
public:
    struct TScreens {
        TScreenRect Primary;
        TScreenRect VirtualDesktop;
    };
    // nullopt without a screen.
    virtual std::optional<TScreens> Screens() = 0;
    // The frame the window manager says it will put around the window, asked before the window is
    // shown; nullopt where it does not say.
    virtual std::optional<TFrameMargins> AnnouncedFrame() = 0;
    // Whether the window system has made the window yet.
    virtual bool HasNativeWindow() = 0;
    // The client area where the window system has it, with the frame it reports so far.
    virtual TWindowFrame Reported() = 0;
    virtual bool IsExposed() = 0;
    // Puts the client area there; the frame goes around it.
    virtual void MoveClient(int left, int top, int width, int height) = 0;

protected:
    ~IPlacementWindow() = default;
};

// A form's placement: centred once, before it is shown, and moved again only to correct that
// placement when the frame was not known in time; a move or resize by anyone else ends it.
class TPlacement {
public:
    explicit TPlacement(IPlacementWindow &window)
        : m_window(window)
    {
    }

    // Called before every showing; only the first places the window.
    void BeforeShow(bool centre);
    // Whether reports of the window's geometry still matter.
    bool Centring() const { return m_centring; }
    // A report of the window's geometry, or a moment the frame may have become known.
    void Check();

private:
    void Centre();
    TFrameMargins ReportedMargins();

    IPlacementWindow &m_window;
    bool m_placed = false;
    bool m_centring = false;
    // The frame the window manager told before the window was mapped, if it did.
    std::optional<TFrameMargins> m_announcedMargins;
    TWindowFrame m_target;
};

} // namespace Vcl
