#pragma once
// The program's own windows as Qt top-level widgets. The host is taught, per kind of plain
// content, how to build the widget that shows it; a content of a kind it was not taught
// gets an empty window.
#include "Platform/AppWindows.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>
#include <typeindex>

namespace qb {

class QtAppWindow : public AppWindow {
public:
    QtAppWindow(const AppWindowSpec& spec, std::shared_ptr<AppWindowContent> content, QWidget* body);
    // The widget goes with the window.
    ~QtAppWindow() override;

    void center() override;
    void makeKeyAndOrderFront() override;
    void close() override;
    bool isVisible() const override;
    Point position() const override;

    // The top-level widget (none once something else deleted it).
    QWidget* widget() const { return widget_; }

private:
    std::shared_ptr<AppWindowContent> content_;
    QPointer<QWidget> widget_;
};

class QtAppWindowHost : public AppWindowHost {
public:
    // Builds the widget that shows one kind of content; the host parents it.
    template <class Content>
    void teach(std::function<QWidget*(const std::shared_ptr<Content>&)> build) {
        builders_[std::type_index(typeid(Content))] = [build](const std::shared_ptr<AppWindowContent>& content) {
            return build(std::static_pointer_cast<Content>(content));
        };
    }

    std::shared_ptr<AppWindow> makeWindow(const AppWindowSpec& spec, std::shared_ptr<AppWindowContent> content) override;
    // Qt brings the program forward with its window (makeKeyAndOrderFront activates it);
    // there is nothing to do for the program as a whole.
    void activateApplication() override {}

private:
    std::map<std::type_index, std::function<QWidget*(const std::shared_ptr<AppWindowContent>&)>> builders_;
};

} // namespace qb
