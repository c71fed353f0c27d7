// Holding a reference to a counted object (widgets, components, layout managers, listeners): AddRef on taking,
// Release on letting go, so that an early return cannot leak or drop one twice.
#pragma once

#include <utility>

template <typename T>
class Ref {
public:
    Ref() = default;
    Ref(T* object) : object{object} // NOLINT(google-explicit-constructor): a pointer becomes a new reference.
    {
        if (object)
            object->AddRef();
    }
    Ref(const Ref& other) : Ref{other.object} {}
    Ref(Ref&& other) noexcept : object{std::exchange(other.object, nullptr)} {}
    ~Ref() { Reset(); }

    Ref& operator=(Ref other) noexcept
    {
        std::swap(object, other.object);
        return *this;
    }

    // Takes over the reference that a creator holds, without adding one.
    static Ref Adopt(T* object)
    {
        Ref ref;
        ref.object = object;
        return ref;
    }

    void Reset()
    {
        if (T* held = std::exchange(object, nullptr))
            held->Release();
    }

    [[nodiscard]] T* Leak() { return std::exchange(object, nullptr); }

    T* Get() const { return object; }
    T* operator->() const { return object; }
    T& operator*() const { return *object; }
    explicit operator bool() const { return object != nullptr; }

private:
    T* object = nullptr;
};
