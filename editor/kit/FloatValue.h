#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace halvox {

class IFloatValue {
public:
    class Listener {
    public:
        virtual ~Listener() = default;
        virtual void valueChanged(float newValue) = 0;
    };

    virtual ~IFloatValue() = default;
    virtual void set(float value) = 0;
    virtual float get() const = 0;
    virtual void addListener(Listener* listener) = 0;
    virtual void removeListener(Listener* listener) = 0;
};

// An observable float, either holding its value or reading and writing one that lives
// elsewhere. Every set notifies, also when the value stays the same.
class FloatValue : public IFloatValue {
public:
    explicit FloatValue(float initial);
    // Reads and writes storage, which must outlive the value.
    explicit FloatValue(std::reference_wrapper<float> storage);

    FloatValue(const FloatValue&) = delete;
    FloatValue& operator=(const FloatValue&) = delete;

    void set(float v) override;
    float get() const override { return *value; }
    void addListener(Listener* listener) override
    {
        if (listener != nullptr)
            listeners.add(listener);
    }
    void removeListener(Listener* listener) override
    {
        if (listener != nullptr)
            listeners.remove(listener);
    }

private:
    float own = 0.0f;
    float* value;
    juce::ListenerList<Listener> listeners;
};

} // namespace halvox
