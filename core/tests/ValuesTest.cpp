#include "core/Values.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

using namespace quolt::mirova;
using core::Unit;

namespace {

template <typename Interface, typename T>
struct Recorder : Interface::Listener {
    void valueChanged(T value) override { received.push_back(value); }
    std::vector<T> received;
};

struct YprRecorder : core::IYprValue::Listener {
    void valueChanged(float y, float p, float r) override { received.push_back({y, p, r}); }
    std::vector<std::vector<float>> received;
};

} // namespace

TEST(Values, IntAndUnitNotifyOnlyOnChangeFloatAlways)
{
    IntValue plainInt(5);
    AtomicIntValue atomicInt(5);
    for (core::IIntValue* intValue : {static_cast<core::IIntValue*>(&plainInt), static_cast<core::IIntValue*>(&atomicInt)}) {
        Recorder<core::IIntValue, int> intListener;
        intValue->addListener(&intListener);
        intValue->set(5);
        intValue->set(7);
        intValue->set(7);
        EXPECT_THAT(intListener.received, testing::ElementsAre(7));
        EXPECT_EQ(intValue->get(), 7);
        intValue->removeListener(&intListener);
    }

    FloatValue floatValue(1.5f);
    Recorder<core::IFloatValue, float> floatListener;
    floatValue.addListener(&floatListener);
    floatValue.set(1.5f);
    floatValue.set(1.5f);
    EXPECT_THAT(floatListener.received, testing::ElementsAre(1.5f, 1.5f));

    UnitChoiceValue unit;
    Recorder<core::IChoiceValue<Unit>, Unit> unitListener;
    unit.addListener(&unitListener);
    unit.set(Unit::Metric);
    EXPECT_EQ(unit.size(), 2u);
    unit.set(Unit::Imperial);
    EXPECT_EQ(unit.size(), 2u);
    EXPECT_THAT(unitListener.received, testing::ElementsAre(Unit::Imperial));
}

TEST(Values, BoolSetNotifiesOnChangeToggleAlways)
{
    for (bool atomic : {false, true}) {
        BoolValue plain(false);
        AtomicBoolValue atomicValue(false);
        core::IBoolValue& value = atomic ? static_cast<core::IBoolValue&>(atomicValue) : plain;
        Recorder<core::IBoolValue, bool> listener;
        value.addListener(&listener);
        value.addListener(&listener);
        value.addListener(nullptr);
        value.set(false);
        value.set(true);
        value.set(true);
        value.toggle();
        value.toggle();
        EXPECT_THAT(listener.received, testing::ElementsAre(true, false, true)) << "atomic " << atomic;
        EXPECT_TRUE(value.get());
        value.removeListener(&listener);
        value.toggle();
        EXPECT_EQ(listener.received.size(), 3u);
    }
}

TEST(Values, ViewingFormsShareTheVariable)
{
    bool flag = false;
    BoolValue viewingBool(flag);
    viewingBool.set(true);
    EXPECT_TRUE(flag);
    flag = false;
    EXPECT_FALSE(viewingBool.get());

    int number = 3;
    IntValue viewingInt(number);
    Recorder<core::IIntValue, int> listener;
    viewingInt.addListener(&listener);
    number = 9; // direct writes do not notify
    EXPECT_EQ(viewingInt.get(), 9);
    EXPECT_TRUE(listener.received.empty());
    viewingInt.set(4);
    EXPECT_EQ(number, 4);
}

TEST(Values, ListListenersRemovedOrAddedDuringNotification)
{
    IntValue value(0);
    struct SelfRemover : core::IIntValue::Listener {
        core::IIntValue* value = nullptr;
        core::IIntValue::Listener* other = nullptr;
        core::IIntValue::Listener* toAdd = nullptr;
        int calls = 0;
        void valueChanged(int) override
        {
            ++calls;
            if (other != nullptr) {
                value->removeListener(other);
                other = nullptr;
            }
            if (toAdd != nullptr) {
                value->addListener(toAdd);
                toAdd = nullptr;
            }
        }
    };
    SelfRemover first;
    Recorder<core::IIntValue, int> removed;
    Recorder<core::IIntValue, int> added;
    first.value = &value;
    first.other = &removed;
    first.toAdd = &added;
    value.addListener(&first);
    value.addListener(&removed);
    value.set(1);
    EXPECT_TRUE(removed.received.empty());
    EXPECT_TRUE(added.received.empty());
    value.set(2);
    EXPECT_THAT(added.received, testing::ElementsAre(2));
    EXPECT_EQ(first.calls, 2);
}

TEST(Values, YprValueNotifiesUnlessAllAnglesEqual)
{
    core::YprValue value;
    YprRecorder listener;
    value.addListener(&listener);
    value.set(0.0f, 0.0f, 0.0f);
    value.set(30.0f, 0.0f, 0.0f);
    value.set(30.0f, 0.0f, 0.0f);
    value.set(30.0f, 0.0f, 5.0f);
    value.set(NAN, 0.0f, 5.0f);
    value.set(NAN, 0.0f, 5.0f);
    ASSERT_EQ(listener.received.size(), 4u);
    EXPECT_THAT(listener.received[0], testing::ElementsAre(30.0f, 0.0f, 0.0f));
    EXPECT_THAT(listener.received[1], testing::ElementsAre(30.0f, 0.0f, 5.0f));
    EXPECT_EQ(value.get().roll, 5.0f);
}

// The head rotation is set on the audio or tracker thread while engine builds and editors add and
// remove listeners on the message thread: no listener is called once its removal has returned.
TEST(Values, YprValueListenersComeAndGoWhileAnotherThreadSets)
{
    struct Guarded : core::IYprValue::Listener {
        void valueChanged(float, float, float) override
        {
            calls.fetch_add(1);
            if (removed.load()) {
                lateCalls.fetch_add(1);
            }
        }
        std::atomic<bool> removed{false};
        std::atomic<int> calls{0};
        std::atomic<int> lateCalls{0};
    };
    core::YprValue value;
    Guarded resident;
    value.addListener(&resident);
    std::atomic<bool> stop{false};
    std::thread writer([&] {
        for (int i = 0; !stop.load(); ++i) {
            value.set(static_cast<float>(i % 360), 0.0f, 0.0f);
        }
    });
    // Visitors come and go only once the writer runs: on a loaded machine it may start late.
    while (resident.calls.load() == 0)
        std::this_thread::yield();
    int lateCalls = 0;
    for (int round = 0; round < 20000; ++round) {
        Guarded visitor;
        value.addListener(&visitor);
        value.removeListener(&visitor);
        visitor.removed = true;
        lateCalls += visitor.lateCalls.load();
    }
    stop = true;
    writer.join();
    EXPECT_EQ(lateCalls, 0);
}
