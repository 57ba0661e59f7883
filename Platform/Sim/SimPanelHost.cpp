#include "Platform/Sim/SimPanelHost.h"

namespace qb {

void SimPanelHost::record(const BasicPanel& panel, const std::string& call) {
    calls_.push_back(std::to_string(panel.number()) + " " + call);
}

std::vector<std::string> SimPanelHost::callsOf(int panel) const {
    const std::string prefix = std::to_string(panel) + " ";
    std::vector<std::string> out;
    for (const auto& c : calls_)
        if (c.compare(0, prefix.size(), prefix) == 0) out.push_back(c.substr(prefix.size()));
    return out;
}

} // namespace qb
