#pragma once
// Toasts: every result the model reports in `lastResult` is confirmed by a short-lived capsule
// near the bottom of the display under the pointer, a symbol chosen from the wording beside
// the text. A toast never takes focus or clicks and shows on every desktop. There is no
// queue: a newer result replaces the text on screen and restarts the timer.
#include "Platform/PanelHost.h"
#include "Platform/RunLoop.h"
#include "Platform/Subscription.h"

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace qb {

class AppModel;

// What the toast shows; its panel redraws on every change.
class ToastState : public PanelContent {
public:
    static constexpr const char* kInitialSymbol = "checkmark.circle.fill";

    const std::string& text() const { return text_; }
    const std::string& symbol() const { return symbol_; }
    // A notice about the user's files wraps onto several lines instead of being cut.
    bool isNotice() const { return notice_; }
    // Screen units per point of the capsule's layout: the scale of the program's interface
    // on the display the toast shows on.
    double scale() const { return scale_; }
    void setScale(double scale);
    // The text wraps onto several lines instead of being cut: a notice's, or a result that
    // names what failed (every failure is read whole).
    bool wraps() const { return wraps_; }
    void setText(std::string text);
    void setSymbol(std::string symbol);
    void setNotice(bool notice);
    void setWraps(bool wraps);

    // The capsule's layout in points.
    static constexpr double kSymbolPoints = 16;  // semibold, in the accent colour
    static constexpr double kSpacing = 10;
    static constexpr double kTextPoints = 14;    // medium, one line, truncated
    static constexpr double kPaddingX = 18, kPaddingY = 11;

private:
    std::string text_;
    std::string symbol_ = kInitialSymbol;
    bool notice_ = false;
    double scale_ = 1;
    bool wraps_ = false;
};

class Toasts {
public:
    static constexpr double kFadeIn = 0.14;
    static constexpr double kFadeOut = 0.25;
    static constexpr double kLifetime = 1.8;
    static constexpr double kWidth = 640, kHeight = 64, kAboveBottom = 28;
    // A notice about the user's files stays long enough to be read, on up to three lines.
    static constexpr double kNoticeLifetime = 10;
    static constexpr double kNoticeHeight = 112;
    // A click-through status-level panel on every desktop, transient, out of window cycling,
    // beside full-screen applications.
    static PanelSpec panelSpec();

    explicit Toasts(AppModel& model);
    ~Toasts();
    Toasts(const Toasts&) = delete;
    Toasts& operator=(const Toasts&) = delete;

    // Shows each new result (every assignment, equal texts too; none is dropped) on the main
    // loop after it is set. Called once by start-up.
    void start();
    bool isStarted() const { return cancellable_ != nullptr; }
    // Shows or refreshes the toast; nothing at all while the model's `showToasts` is off.
    // The symbol comes from the text unless one is given. While a notice is up, the newest
    // result waits and shows when the notice's time is over.
    void show(const std::string& text, const std::string& symbol = {});
    // Shows a notice (the user's files, keys refused), whether or not toasts are on: whole, for
    // `kNoticeLifetime`, and never replaced by a result meanwhile. A notice that comes while
    // another is up shows after it, so start-up's notices are all seen.
    void showNotice(const std::string& text);
    // Fades the panel out, then orders it out.
    void fadeOut();
    // The symbol for a result text, from the rules on its lower-cased wording.
    static std::string symbolFor(const std::string& text);
    // Whether a result text names something that failed ("couldn’t open …"): it shows whole,
    // wrapped in the notice's height, not cut to one line.
    static bool namesFailure(const std::string& text);
    // Writes the panel's content to folder + "/toast.png"; nothing before the first toast.
    void snapshot(const std::string& folder);

    // The area a toast is centred in: the visible frame of the first display that holds the
    // pointer, else the main screen's, else an empty rectangle at the origin.
    Rect area() const;
    // The panel's frame in an area, its points taking `scale` screen units each.
    static Rect frameIn(const Rect& area, double height = kHeight, double scale = 1) {
        return {area.midX() - kWidth * scale / 2, area.minY() + kAboveBottom * scale, kWidth * scale, height * scale};
    }

    const ToastState& state() const { return *state_; }
    std::shared_ptr<Panel> panel() const { return panel_; }

private:
    bool reduceMotion() const;
    void present(const std::string& text, const std::string& symbol, bool notice);
    // The notice's time is over: the result that waited shows, else the toast fades.
    void expire();

    AppModel& model_;
    std::shared_ptr<ToastState> state_;
    std::shared_ptr<Panel> panel_;
    CancellableHandle hide_;
    bool noticeUp_ = false;
    std::optional<std::pair<std::string, std::string>> waiting_;  // text and symbol
    std::deque<std::string> noticesWaiting_;
    SubscriptionToken cancellable_;
    // The fade-out running now (0: none); a toast shown meanwhile takes the panel back.
    uint64_t fadingOut_ = 0;
    uint64_t fades_ = 0;
    // Delayed blocks hold this weakly: they do nothing once the toasts are gone.
    std::shared_ptr<Toasts*> alive_;
};

} // namespace qb
