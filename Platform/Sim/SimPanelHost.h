#pragma once
// The simulated panel host: keeps every panel's state, records every call in order, and
// ends fades on the run loop's (virtual) clock, so a test can stand inside a fade and read
// the opacity there. Nothing is drawn; writing a PNG answers what the test set.
#include "Platform/Support/BasicPanelHost.h"

#include <memory>
#include <string>
#include <vector>

namespace qb {

class SimPanelHost : public BasicPanelHost {
public:
    explicit SimPanelHost(std::shared_ptr<RunLoop> runLoop) : BasicPanelHost(std::move(runLoop)) {}

    // Every call so far: "<panel number> <call>", for example "1 make level=25 …",
    // "1 setFrame (0, 0, 1512, 982)", "1 setAlpha 0", "1 orderFront", "1 fade 1 0.12".
    const std::vector<std::string>& calls() const { return calls_; }
    void clearCalls() { calls_.clear(); }
    // The calls of one panel, without its number.
    std::vector<std::string> callsOf(int panel) const;

    // What writing a PNG answers (no file is written).
    bool pngResult = true;

protected:
    void record(const BasicPanel& panel, const std::string& call) override;
    bool renderPNG(const BasicPanel&, const std::string&) override { return pngResult; }

private:
    std::vector<std::string> calls_;
};

} // namespace qb
