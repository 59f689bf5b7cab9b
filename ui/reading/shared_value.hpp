#pragma once
// An immutable value that every copy shares, so copying it costs a reference count. Two copies of
// one value compare equal without reading it; other values compare by content.
#include <memory>
#include <utility>

namespace velmo {

template <class T>
class SharedValue {
public:
    SharedValue() : value_(empty()) {}
    SharedValue(T value) : value_(std::make_shared<const T>(std::move(value))) {}  // NOLINT: implicit by design

    [[nodiscard]] const T& get() const noexcept { return *value_; }
    [[nodiscard]] const T& operator*() const noexcept { return *value_; }
    [[nodiscard]] const T* operator->() const noexcept { return value_.get(); }
    operator const T&() const noexcept { return *value_; }  // NOLINT: reads as the value

    friend bool operator==(const SharedValue& a, const SharedValue& b) {
        return a.value_ == b.value_ || *a.value_ == *b.value_;
    }

private:
    static const std::shared_ptr<const T>& empty() {
        static const std::shared_ptr<const T> made = std::make_shared<const T>();
        return made;
    }

    std::shared_ptr<const T> value_;
};

}  // namespace velmo
