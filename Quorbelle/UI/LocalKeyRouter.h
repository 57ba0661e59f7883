#pragma once
// On a real desktop the keys typed into this program's own windows reach it through Qt, not
// through the window server's event stream: this filter hands each key press, once, to the
// local input monitors before its widget sees it, and drops the press when a monitor
// swallows it (Escape ending the arrange panel, say).
#include "Platform/Support/BasicInputEvents.h"

#include <QObject>

#include <memory>

namespace qb {

class LocalKeyRouter : public QObject {
public:
    // Filters the whole application's events while it lives.
    explicit LocalKeyRouter(std::shared_ptr<BasicInputEvents> events, QObject* parent = nullptr);
    ~LocalKeyRouter() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::shared_ptr<BasicInputEvents> events_;
};

} // namespace qb
