#pragma once
// The application delegate: creates the one model when the application starts and starts
// it once launching has finished (when the event loop first runs).
#include "Quorbelle/AppServices.h"

#include <QObject>

#include <memory>

namespace qb {

class AppModel;
class MenuBarExtra;
class ModelAdapter;

class AppDelegate : public QObject {
    Q_OBJECT
public:
    explicit AppDelegate(AppServices services, QObject* parent = nullptr);
    ~AppDelegate() override;

    const std::shared_ptr<AppModel>& model() const { return model_; }
    ModelAdapter& adapter() const { return *adapter_; }
    MenuBarExtra& menuBarExtra() const { return *extra_; }

    // Calls the model's start-up and does nothing else; called once.
    void applicationDidFinishLaunching();
    // Asks for applicationDidFinishLaunching as soon as the event loop runs.
    void scheduleLaunch();
    bool didFinishLaunching() const { return launched_; }

private:
    std::shared_ptr<AppModel> model_;
    std::unique_ptr<ModelAdapter> adapter_;
    std::unique_ptr<MenuBarExtra> extra_;
    bool launched_ = false;
};

} // namespace qb
