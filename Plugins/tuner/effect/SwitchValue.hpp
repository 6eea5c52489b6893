// One byte holding a switch position: 0 is Off, anything else On.
#pragma once

#include <cstdint>

namespace tuner {

class SwitchValue {
public:
    SwitchValue() = default;
    explicit SwitchValue(uint8_t value) : value(value) {}

    bool isOn() const { return value != 0; }
    uint8_t raw() const { return value; }

private:
    uint8_t value = 1;  // On
};

static_assert(sizeof(SwitchValue) == 1, "a switch value is one byte");

}  // namespace tuner
