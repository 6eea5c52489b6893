// The host-visible parameter interface: a parameter translates the host's
// parameter index into a value number of its own and keeps one live value
// per program. Parameters are embedded in the objects that own them; the
// framework never destroys one (hence the protected, non-virtual destructor).
#pragma once

#include <cstdint>
#include <map>

namespace tuner {

class Parameter {
public:
    Parameter() = default;
    Parameter(const Parameter&) = delete;
    Parameter& operator=(const Parameter&) = delete;

    // Makes program current; numbers the parameter has no program for are ignored.
    virtual void selectProgram(int32_t program) = 0;
    // Parses text (a zero-terminated string of the host's) into the value
    // behind index; answers 1 when taken. Default: 0, text is not read.
    virtual int32_t string2parameter(int32_t index, const char* text);
    // A request specific to a vendor, with the arguments of effVendorSpecific.
    // Default: 0.
    virtual intptr_t vendorSpecific(int32_t index, intptr_t value, void* ptr, float opt);
    // Copies the current program's preset into its live value.
    virtual void loadPreset() = 0;
    // value is normalised to 0..1.
    virtual void setValue(int32_t index, float value) = 0;
    virtual float getValue(int32_t index) = 0;
    // text: a host buffer of kVstMaxParamStrLen (8) bytes. Defaults of
    // getName and getLabel write an empty string.
    virtual void getName(int32_t index, char* text);
    virtual void getDisplay(int32_t index, char* text) = 0;
    virtual void getLabel(int32_t index, char* text);

    // Makes the host's index answer valueNumber (an index map entry).
    void mapIndex(int32_t index, int32_t valueNumber) { indexMap[index] = valueNumber; }
    // The value number behind a host index, -1 where the index is not mapped.
    int32_t valueNumberOf(int32_t index) const;
    int32_t getCurrentProgram() const { return currentProgram; }

protected:
    ~Parameter() = default;

    std::map<int32_t, int32_t> indexMap;
    int32_t currentProgram = 0;
};

}  // namespace tuner
