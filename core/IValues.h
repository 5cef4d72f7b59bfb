#pragma once

// Observable values of the control layer. Each notifies its listeners on the thread that sets it;
// see the implementations for when a set notifies.

namespace quolt::mirova::core {

class IBoolValue {
public:
    class Listener {
    public:
        virtual ~Listener() = default;
        virtual void valueChanged(bool value) = 0;
    };

    virtual ~IBoolValue() = default;
    virtual bool get() const = 0;
    virtual void set(bool value) = 0;
    virtual void toggle() = 0;
    virtual void addListener(Listener* listener) = 0;
    virtual void removeListener(Listener* listener) = 0;
};

class IIntValue {
public:
    class Listener {
    public:
        virtual ~Listener() = default;
        virtual void valueChanged(int value) = 0;
    };

    virtual ~IIntValue() = default;
    virtual int get() const = 0;
    virtual void set(int value) = 0;
    virtual void addListener(Listener* listener) = 0;
    virtual void removeListener(Listener* listener) = 0;
};

// An int value backed by a host parameter; a change gesture brackets a user's drag.
class IIntParameter : public IIntValue {
public:
    virtual void beginValueChange() = 0;
    virtual void endValueChange() = 0;
    virtual bool isValueBeingChanged() const = 0;
};

class IFloatValue {
public:
    class Listener {
    public:
        virtual ~Listener() = default;
        virtual void valueChanged(float value) = 0;
    };

    virtual ~IFloatValue() = default;
    virtual void set(float value) = 0;
    virtual float get() const = 0;
    virtual void addListener(Listener* listener) = 0;
    virtual void removeListener(Listener* listener) = 0;
};

template <typename T>
class IChoiceValue {
public:
    class Listener {
    public:
        virtual ~Listener() = default;
        virtual void valueChanged(T value) = 0;
    };

    virtual ~IChoiceValue() = default;
    virtual void set(T value) = 0;
    virtual T get() const = 0;
    virtual unsigned long size() const = 0;
    virtual void addListener(Listener* listener) = 0;
    virtual void removeListener(Listener* listener) = 0;
};

// Head rotation in degrees: yaw positive turns the head to the right. Listeners receive the
// triple with each change.
class IYprValue {
public:
    class Listener {
    public:
        virtual ~Listener() = default;
        virtual void valueChanged(float yaw, float pitch, float roll) = 0;
    };

    struct Angles {
        float yaw = 0.0f;
        float pitch = 0.0f;
        float roll = 0.0f;
    };

    virtual ~IYprValue() = default;
    virtual void set(float yaw, float pitch, float roll) = 0;
    virtual void addListener(Listener* listener) = 0;
    virtual void removeListener(Listener* listener) = 0;
    // The stored rotation, so that a newly built engine can start from it.
    virtual Angles get() const = 0;
};

// Length unit of the head-measurement fields.
enum class Unit : unsigned long { Metric = 0, Imperial = 1 };

} // namespace quolt::mirova::core
