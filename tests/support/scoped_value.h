#pragma once
// A global given another value for one test (or one scope) and put back as it was when the scope
// ends, whatever the test did with it in between: a test that fails half way leaves nothing behind.
//
//   ScopedValue device(renderDevice, nd.device.get());
//   ScopedValue keep(renderDevice);  // only put back: the test sets it as it goes

template <class T>
class ScopedValue {
public:
    explicit ScopedValue(T& target) : target_(target), previous_(target) {}
    template <class U>
    ScopedValue(T& target, U&& value) : target_(target), previous_(target) {
        target_ = static_cast<U&&>(value);
    }
    ~ScopedValue() { target_ = previous_; }
    ScopedValue(const ScopedValue&) = delete;
    ScopedValue& operator=(const ScopedValue&) = delete;

    const T& previous() const { return previous_; }

private:
    T& target_;
    T previous_;
};
