#pragma once
// The program's floating panels as real windows of the desktop: each visible panel is a
// frameless window that stays on top of every other, placed at the panel's frame, showing
// the content the panel host draws. It takes no focus unless the panel can become key, and
// lets the mouse through when the panel ignores it. Without a compositing manager nothing
// is see-through: each window is then cut to the opaque parts of its picture (outlines,
// text, solid fills), and translucent fills are left out, so no overlay hides a screen; a
// window with nothing opaque is not shown. Nor can a window fade, so it shows while its
// opacity is above nothing. A kind that is one colour over a region (the focus dim) is a
// plain window of that colour cut to the region, with no picture at all.
#include "Platform/RunLoop.h"
#include "Platform/Subscription.h"
#include "Platform/Types.h"

#include <QImage>
#include <QRect>
#include <QRegion>

#include <functional>
#include <map>
#include <optional>
#include <memory>
#include <vector>

class QPainter;
class QWidget;
class QWindow;

namespace qb {

class BasicPanel;
class QtPanelHost;

// The window rectangle in the desktop's pixel coordinates (origin at the top left of the
// virtual screen, y down) of a frame in screen coordinates (origin at the primary display's
// bottom left, y up), given the primary display's rectangle in desktop coordinates.
QRect desktopRect(const Rect& screenFrame, const QRect& primary);
// A screen point of a desktop point (the inverse mapping).
Point screenPointOf(QPointF desktop, const QRect& primary);
// The X screen counts device pixels, Qt places windows in logical ones: each screen keeps its
// device top left in logical coordinates and divides what lies right of and below it by its
// ratio.
struct ScreenScale {
    QRect logical;  // the screen's geometry as Qt gives it
    double ratio = 1;
    QRect device() const;
};
// The screens as Qt has them now.
std::vector<ScreenScale> screenScales();
// The primary screen's rectangle in device pixels.
QRect devicePrimaryRect();
// The scale Qt draws the program's windows at on the screen under a frame's centre (screen
// coordinates in device pixels): that screen's device pixel ratio, the primary's when no
// screen holds the centre, 1 without a screen. What a panel there is scaled by.
double interfaceScaleAt(const Rect& screenFrame, const std::vector<ScreenScale>& screens);
double interfaceScaleAt(const Rect& screenFrame);
// A rectangle of device pixels in logical coordinates, by the screen holding its centre (the
// primary one when none does), grown to whole logical pixels.
QRect logicalRect(const QRect& device, const std::vector<ScreenScale>& screens);
QRect logicalRect(const QRect& device);
// A device point in logical coordinates, by the screen holding it.
QPointF logicalPoint(QPointF device, const std::vector<ScreenScale>& screens);
QPointF logicalPoint(QPointF device);
// A logical point in device pixels, by the screen holding it.
QPointF devicePoint(QPointF logical, const std::vector<ScreenScale>& screens);
QPointF devicePoint(QPointF logical);
// The pixels of the picture opaque enough to keep when nothing is see-through.
QRegion opaqueRegion(const QImage& picture);
// The same within an area of the picture.
QRegion opaqueRegion(const QImage& picture, const QRect& area);
// Without blending a window is cut to its picture's opaque pixels, and the X server pays for
// each rectangle of that cut whenever it changes or the window maps or goes (exposures of the
// windows below, a nested server's copies): an anti-aliased curve costs one a row. This cut
// of an area takes neighbouring rows with as many opaque runs in one rectangle each when
// every run's ends lie within `slack` pixels of theirs (a row of nothing, or with runs of its
// own, starts anew, so straight edges stay where they are): a curve shows in steps of a few
// pixels, each pixel the cut adds to a row within `slack` of an opaque one of that row.
QRegion coarseOpaqueRegion(const QImage& picture, const QRect& area, int slack);
// The picture within a rectangle as a window cut so shows it: a pixel short of opaque takes
// the colour of the nearest opaque pixel of its row within `slack` (never a dark fringe,
// which a clear pixel is without blending), and stays as it is when there is none.
QImage cutPiece(const QImage& picture, const QRect& rect, int slack);
// Paints the picture within a rectangle at its own place, as cutPiece shows it, with a
// painter in the picture's pixels: the bands of rows with nothing short of opaque (most of a
// solid panel) straight from the picture, only the others through a cut piece, so a window's
// paint copies no more than it must.
void paintCut(QPainter& painter, const QImage& picture, const QRect& rect, int slack);
// The bounding boxes of a region's parts, taking as one part the pieces fewer than `reach`
// clear pixels apart.
QRegion partsCover(const QRegion& region, int reach);

class PanelSurface;

class PanelWindows {
public:
    // A hidden panel's large picture (and its window's backing store, as large), a
    // display-sized overlay's, is kept this long (seconds) for a showing again soon: the
    // overlay between two drags, or the ring's overlay for the arrange panel that follows. Its
    // window, a cheap thing without them, is kept for kKeepHidden, then let go; a small
    // panel's (the ring's, the arrange panel's) keeps its picture as long.
    static constexpr double kKeepPicture = 2;
    static constexpr double kKeepHidden = 30;
    // Bytes of picture and backing store from which a picture counts as large.
    static constexpr size_t kLargePicture = size_t(8) << 20;

    // Follows the host's panels from now on; `composited` tells whether the desktop blends
    // windows. The run loop times how long hidden panels keep their pictures.
    PanelWindows(std::shared_ptr<QtPanelHost> host, bool composited, std::shared_ptr<RunLoop> runLoop);
    ~PanelWindows();

    // The window showing a panel now, when it is a painted one; none while the panel is
    // hidden, or for a solid kind.
    QWidget* windowOf(const BasicPanel& panel) const;
    // The native window showing a panel now, of either sort; none while the panel is hidden.
    QWindow* surfaceOf(const BasicPanel& panel) const;
    // Whether a hidden panel's picture is kept for its next showing.
    bool keepsPictureOf(const BasicPanel& panel) const;
    // Whether a hidden panel's window is kept for its next showing (with or without its picture).
    bool keepsWindowOf(const BasicPanel& panel) const;
    // Brings the windows in line with the panels (called on every change of the host).
    void sync();
    // A window of the program's own made to float above the panels of lower levels (the grid
    // editor above its live preview), at its outer frame in Qt's global coordinates.
    struct RaisedWindow {
        int level = 0;
        QRect frame;
        bool operator==(const RaisedWindow&) const = default;
    };
    // The window manager stacks such windows, and keeps them under the windows it does not
    // manage (the panels) whatever their levels: each panel of a lower level leaves out their
    // frames from now on, so they read whole.
    void setRaisedWindows(const std::vector<RaisedWindow>& windows);
    // The desktop started or stopped blending windows (a compositing manager came or went):
    // every panel is shown anew for it. What relied on the old state (a translucent window the
    // server now shows black, a dim cut for a desktop that blends) is hidden or cut, and that is
    // sent to the server, before anything is drawn for the new one.
    void setComposited(bool composited);
    // Sends what the windows asked of the display server so far (Qt's X connection buffers its
    // requests until its loop goes idle); by default, that connection's flush.
    void setServerFlush(std::function<void()> flush) { flush_ = std::move(flush); }
    bool composited() const { return composited_; }
    // Maps (true) or unmaps a kept painted window the window manager leaves alone (a toast, an
    // overlay) on the display server, sending the request without waiting for any answer;
    // false when the platform has no such way, and Qt shows or hides the window instead. Qt's
    // own show of a top-level window asks the server twice and waits for each answer, which
    // under a busy compositing manager holds the main loop for tens of milliseconds. By
    // default, on X11, a map or unmap request on Qt's connection.
    using NativeMapping = std::function<bool(QWindow& window, bool mapped)>;
    void setNativeMapping(NativeMapping mapping) { nativeMapping_ = std::move(mapping); }
    // Called once hidden panels have let go of their pictures while none shows: the time to
    // let go of what the painters keep for their next drawing too.
    void setPicturesLetGo(std::function<void()> handler) { picturesLetGo_ = std::move(handler); }
    // Large pictures (a display's overlay) are drawn on the application's pool from now on,
    // while the main loop goes on; a window shows its new picture once it is done. Windows
    // made before keep drawing on the main loop.
    void setDrawsLargePicturesAside(bool aside) { drawsAside_ = aside; }

private:
    struct Shown;
    PanelSurface* showing(const BasicPanel& panel) const;
    void scheduleDrop();
    static bool large(const Shown& shown);

    std::shared_ptr<QtPanelHost> host_;
    std::shared_ptr<RunLoop> runLoop_;
    bool composited_;
    // The windows of the panels, those of hidden panels kept hidden for a while with their
    // pictures, for when they show again: what did not change between two showings is not
    // drawn again, and no window is made.
    std::map<const BasicPanel*, std::unique_ptr<Shown>> shown_;
    CancellableHandle dropTimer_;
    double dropDue_ = 0;  // when the timer fires
    std::vector<const BasicPanel*> order_;  // the windows' stacking as last made, back to front
    std::vector<RaisedWindow> raised_;      // frames in device pixels of the desktop
    SubscriptionToken changes_;
    std::function<void()> picturesLetGo_;
    std::function<void()> flush_;
    NativeMapping nativeMapping_;
    bool drawsAside_ = false;
};

} // namespace qb
