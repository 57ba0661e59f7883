#pragma once
// Turns the model's notifications into Qt signals for the views. The model stays free of
// Qt; views connect to these signals and read the model's fields.
#include <QObject>
#include <QString>

#include "Platform/Subscription.h"

#include <memory>
#include <optional>
#include <vector>

namespace qb {

class AppModel;

class ModelAdapter : public QObject {
    Q_OBJECT
public:
    explicit ModelAdapter(std::shared_ptr<AppModel> model, QObject* parent = nullptr);
    ~ModelAdapter() override;

    AppModel& model() const { return *model_; }

signals:
    // Any published field was assigned, or a store changed.
    void changed();
    // A new result line (also the same text again); none is not reported.
    void resultAssigned(const QString& text);

private:
    std::shared_ptr<AppModel> model_;
    std::vector<SubscriptionToken> tokens_;
};

} // namespace qb
