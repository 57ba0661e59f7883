#include "Quorbelle/UI/ModelAdapter.h"

#include "Quorbelle/AppModel.h"

namespace qb {

ModelAdapter::ModelAdapter(std::shared_ptr<AppModel> model, QObject* parent) : QObject(parent), model_(std::move(model)) {
    tokens_.push_back(model_->changed.subscribe([this] { emit changed(); }));
    tokens_.push_back(model_->lastResult.subscribe([this](const std::optional<std::string>& text) {
        if (text) emit resultAssigned(QString::fromStdString(*text));
    }));
}

ModelAdapter::~ModelAdapter() = default;

} // namespace qb
