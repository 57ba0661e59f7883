#pragma once
// Observable values for the application model. A published field notifies on every
// assignment, also when the value does not change, so that each new result counts (a
// toast shows the same text again). The model's own change notification fires after every
// published assignment and when a service changed a store that publishes nothing.
// Views subscribe; the Qt adapter turns notifications into signals.
#include "Platform/Subscription.h"
#include "Platform/Support/ObserverList.h"

#include <functional>
#include <memory>
#include <utility>

namespace qb {

// Observers of one event, removed by dropping their token (see ObserverList for what a
// handler may do while being called).
template <class... Args>
class Observers {
public:
    SubscriptionToken subscribe(std::function<void(const Args&...)> handler) { return list_.add(std::move(handler)); }
    void notify(const Args&... args) const { list_.post(args...); }
    size_t count() const { return list_.count(); }

private:
    ObserverList<const Args&...> list_;
};

// The change notification of an observable object.
using ChangeNotifier = Observers<>;

template <class T>
class Published {
public:
    explicit Published(T initial = T{}, ChangeNotifier* owner = nullptr) : value_(std::move(initial)), owner_(owner) {}
    Published(const Published&) = delete;
    Published& operator=(const Published&) = delete;

    const T& get() const { return value_; }
    operator const T&() const { return value_; }
    const T* operator->() const { return &value_; }

    Published& operator=(T value) {
        set(std::move(value));
        return *this;
    }
    // Assigns and notifies: first the owner's own observer (write-back of a setting), then
    // the subscribers, then the owner's change notification.
    void set(T value) {
        value_ = std::move(value);
        if (didSet_) didSet_(value_);
        observers_.notify(value_);
        if (owner_) owner_->notify();
    }
    SubscriptionToken subscribe(std::function<void(const T&)> handler) { return observers_.subscribe(std::move(handler)); }

    // The owner's observer of this field, run on every assignment before the subscribers.
    void setDidSet(std::function<void(const T&)> didSet) { didSet_ = std::move(didSet); }
    void setOwner(ChangeNotifier* owner) { owner_ = owner; }

private:
    T value_;
    ChangeNotifier* owner_;
    std::function<void(const T&)> didSet_;
    Observers<T> observers_;
};

} // namespace qb
