// The tests' own handle on a fixture plug-in (tests/host/fixtures): it keeps
// the module loaded while the host loads and unloads it, and reads what the
// module recorded.
#pragma once

#include <dlfcn.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "tests/host/fixtures/RecorderPlugin.hpp"

namespace hosttest {

// Loads a fixture's shared object, looks up its recorder functions by name and hands out copies of
// what they report. The dynamic loader counts references per module, so a host that loads the same
// path shares this instance and its records. Readers must run before ReleaseAndCheckUnloaded,
// because the stored function pointers lead into the module.
inline std::string FixturePath(const std::string& name)
{
    return std::string(TONEWISE_FIXTURE_DIR) + "/" + name + ".so";
}

class FixturePlugin {
public:
    explicit FixturePlugin(const std::string& name) : m_path(FixturePath(name))
    {
        // RTLD_LOCAL keeps the module's symbols out of global lookup, so several fixtures can
        // export the same recorder names.
        m_handle = dlopen(m_path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (m_handle == nullptr) {
            throw std::runtime_error("Cannot load fixture " + m_path + ": " + dlerror());
        }
        m_calls = Symbol<fixture::RecordedCallsFn>("recorder_calls");
        m_samples = Symbol<fixture::RecordedSamplesFn>("recorder_samples");
        // The module may already be loaded with records of earlier use, so every new handle starts
        // by clearing them.
        Symbol<fixture::ResetFn>("recorder_reset")();
    }
    ~FixturePlugin() { Release(); }
    // A copy would close the same handle a second time and upset the loader's count.
    FixturePlugin(const FixturePlugin&) = delete;
    FixturePlugin& operator=(const FixturePlugin&) = delete;

    const std::string& path() const { return m_path; }

    template <typename Fn>
    Fn Symbol(const char* name)
    {
        void* symbol = dlsym(m_handle, name);
        if (symbol == nullptr) {
            throw std::runtime_error(std::string("Fixture lacks ") + name);
        }
        return reinterpret_cast<Fn>(symbol);
    }

    std::vector<fixture::RecordedCall> Calls() const
    {
        // The pointer belongs to the module; copying the range gives the caller a list that later
        // recording does not change.
        std::size_t count = 0;
        const fixture::RecordedCall* calls = m_calls(&count);
        return std::vector<fixture::RecordedCall>(calls, calls + count);
    }

    std::vector<fixture::RecordedCall> Calls(fixture::RecordedKind kind) const
    {
        std::vector<fixture::RecordedCall> selected;
        for (const fixture::RecordedCall& call : Calls()) {
            if (call.kind == kind) {
                selected.push_back(call);
            }
        }
        return selected;
    }

    // The dispatcher opcodes received, in order.
    std::vector<int> DispatchedOpcodes() const
    {
        std::vector<int> opcodes;
        for (const fixture::RecordedCall& call : Calls(fixture::RecordedKind::Dispatch)) {
            opcodes.push_back(call.opcode);
        }
        return opcodes;
    }

    // How many samples processReplacing has been given: safe to ask while
    // a host processes on another thread, unlike the calls, which are to be
    // read once it has stopped.
    std::size_t SampleCount() const
    {
        std::size_t count = 0;
        m_samples(&count);
        return count;
    }

    std::vector<float> Samples() const
    {
        std::size_t count = 0;
        const float* samples = m_samples(&count);
        return std::vector<float>(samples, samples + count);
    }

    // Drops the tests' own handle; true when nobody else holds the module,
    // that is it is no longer loaded.
    bool ReleaseAndCheckUnloaded()
    {
        Release();
        // RTLD_NOLOAD loads nothing and succeeds only if the module is still resident. Success
        // adds a reference, which has to be given back.
        void* again = dlopen(m_path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD);
        if (again != nullptr) {
            dlclose(again);
            return false;
        }
        return true;
    }

private:
    void Release()
    {
        // Clearing the handle lets the destructor run after ReleaseAndCheckUnloaded without
        // closing twice.
        if (m_handle != nullptr) {
            dlclose(m_handle);
            m_handle = nullptr;
        }
    }

    std::string m_path;
    void* m_handle = nullptr;
    fixture::RecordedCallsFn m_calls = nullptr;
    fixture::RecordedSamplesFn m_samples = nullptr;
};

}  // namespace hosttest
