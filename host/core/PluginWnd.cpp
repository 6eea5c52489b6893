/*
 * Takes one VST plug-in through its life: load and check it, open its editor, switch it on, feed
 * it audio and take it down again. Commands go through the effect's dispatcher, audio through
 * processReplacing. Between calls m_hPlugin and m_pEffect are either both set or both null, so
 * testing one also vouches for the other. Resume builds the blocks that Process uses on the
 * capture thread, and Suspend frees them, which is why the two must not overlap.
 */
#include "host/core/PluginWnd.hpp"

#include <algorithm>
#include <cstdio>
#include <new>

#include "audio/StereoMix.hpp"
#include "host/core/HostCallback.hpp"
#include "host/core/internal/PluginLibrary.hpp"

namespace host {
namespace {

constexpr int kDefaultEditorSidePx = 100;

}  // namespace

CPluginWnd::CPluginWnd()
    : m_hPlugin(nullptr),
      m_pEffect(nullptr),
      m_bEditorOpen(false),
      m_bResumed(false),
      m_pInBuffer(nullptr),
      m_pOutBuffer(nullptr),
      m_ppInputs(nullptr),
      m_ppOutputs(nullptr),
      m_nBlockSizeFrames(0)
{}

CPluginWnd::~CPluginWnd()
{
    UnloadPlugin();
}

bool CPluginWnd::LoadPlugin(const char* libraryPath)
{
    UnloadPlugin();
    if (!internal::IsFullPath(libraryPath)) {
        return false;
    }
    m_hPlugin = internal::OpenPluginLibrary(libraryPath);
    if (m_hPlugin == nullptr) {
        return false;
    }
    vst2::VstPluginMainProc entry = internal::FindOwnEntry(m_hPlugin, "VSTPluginMain");
    if (entry == nullptr) {
        entry = internal::FindOwnEntry(m_hPlugin, "main");
    }
    if (entry == nullptr) {
        ReleaseLibrary();
        return false;
    }
    vst2::AEffect* effect = entry(&HostCallback);
    if (effect == nullptr) {
        ReleaseLibrary();
        return false;
    }
    if (effect->dispatcher == nullptr) {
        // Nothing can be sent to such a record, not even effClose.
        ReleaseLibrary();
        return false;
    }
    // Stored before the checks because Dispatch sends through m_pEffect, and a refused record
    // still has to get its effClose.
    m_pEffect = effect;
    // Replacing processing is tested first. A record that claims it but gives
    // no processReplacing entry is refused too: calling it would crash.
    const bool canReplace =
        (effect->flags & vst2::effFlagsCanReplacing) != 0 && effect->processReplacing != nullptr;
    const bool hasEditor = (effect->flags & vst2::effFlagsHasEditor) != 0;
    if (!canReplace || !hasEditor) {
        Dispatch(vst2::effClose);
        m_pEffect = nullptr;
        ReleaseLibrary();
        return false;
    }
    return true;
}

EditorSize CPluginWnd::GetEditorSize()
{
    const EditorSize fallback{kDefaultEditorSidePx, kDefaultEditorSidePx};
    if (m_hPlugin == nullptr) {
        return fallback;
    }
    vst2::ERect* rect = nullptr;
    Dispatch(vst2::effEditGetRect, 0, &rect);
    if (rect == nullptr) {
        return fallback;
    }
    // The edges are subtracted, so a rectangle need not start at 0: left 10, right 410 gives a
    // width of 400.
    return EditorSize{static_cast<int>(rect->right) - static_cast<int>(rect->left),
                      static_cast<int>(rect->bottom) - static_cast<int>(rect->top)};
}

bool CPluginWnd::OpenEditor(EditorWindowParent& parent, int x, int y)
{
    if (m_hPlugin == nullptr) {
        return false;
    }
    if (m_bEditorOpen) {
        return true;
    }
    const EditorSize size = GetEditorSize();
    m_pEditWnd = parent.CreateEditorWindow(x, y, size.widthPx, size.heightPx);
    if (!m_pEditWnd) {
        return false;
    }
    Dispatch(vst2::effEditOpen, 0, m_pEditWnd->NativeHandle());
    m_bEditorOpen = true;
    return true;
}

bool CPluginWnd::Resume(int blockSizeFrames, float sampleRateHz)
{
    if (m_hPlugin == nullptr) {
        return false;
    }
    // Relaxed is enough here: the flag is written on this same thread, and no data of another
    // thread is read on the strength of it.
    if (m_bResumed.load(std::memory_order_relaxed)) {
        return true;
    }
    if (blockSizeFrames > 0) {
        m_pInBuffer = new (std::nothrow) float[blockSizeFrames];
        m_pOutBuffer = new (std::nothrow) float[blockSizeFrames];
    }
    if (m_pEffect->numInputs > 0) {
        m_ppInputs = new (std::nothrow) float*[m_pEffect->numInputs];
    }
    if (m_pEffect->numOutputs > 0) {
        m_ppOutputs = new (std::nothrow) float*[m_pEffect->numOutputs];
    }
    // One test covers failed allocations and bad sizes alike: a block size or channel count of 0
    // or less skipped its allocation above and left the pointer null.
    if (m_pInBuffer == nullptr || m_pOutBuffer == nullptr || m_ppInputs == nullptr ||
        m_ppOutputs == nullptr) {
        FreeBlocks();
        return false;
    }
    // All input channels point at the one mono block, and all outputs share one block that this
    // class never reads, so the plug-in's output is discarded.
    std::fill_n(m_ppInputs, m_pEffect->numInputs, m_pInBuffer);
    std::fill_n(m_ppOutputs, m_pEffect->numOutputs, m_pOutBuffer);
    m_nBlockSizeFrames = blockSizeFrames;

    // The plug-in learns rate and block size while it is still switched off, so it can prepare for
    // them before effMainsChanged 1.
    Dispatch(vst2::effSetSampleRate, 0, nullptr, sampleRateHz);
    Dispatch(vst2::effSetBlockSize, blockSizeFrames);
    Dispatch(vst2::effMainsChanged, 1);
    m_bResumed.store(true, std::memory_order_release);
    return true;
}

void CPluginWnd::Process(int frameCount, const int16_t* stereoFrames)
{
    if (!m_bResumed.load(std::memory_order_acquire)) {
        return;
    }
    if (frameCount < 0 || (frameCount > 0 && stereoFrames == nullptr)) {
        return;
    }
    int done = 0;
    // With a block size of 1024, 2500 frames go over as 1024, 1024 and 452. A frameCount of 0
    // still makes one call, with 0 frames.
    do {
        const int chunk = std::min(frameCount - done, m_nBlockSizeFrames);
        audio::MixStereoToMono(stereoFrames + 2 * done, chunk, m_ppInputs[0]);
        m_pEffect->processReplacing(m_pEffect, m_ppInputs, m_ppOutputs, chunk);
        done += chunk;
    } while (done < frameCount);
}

void CPluginWnd::IdleEditor()
{
    if (m_bEditorOpen) {
        Dispatch(vst2::effEditIdle);
    }
}

bool CPluginWnd::SetParameterText(int32_t index, const char* text)
{
    if (m_pEffect == nullptr || index < 0 || index >= m_pEffect->numParams) {
        return false;
    }
    // The plug-in gets a writable copy that lives until the dispatcher returns; text beyond 31
    // characters is cut.
    char copy[32];
    std::snprintf(copy, sizeof copy, "%s", text);
    return m_pEffect->dispatcher(m_pEffect, vst2::effString2Parameter, index, 0, copy, 0.0f) != 0;
}

void CPluginWnd::Suspend()
{
    if (m_hPlugin == nullptr) {
        return;
    }
    // Clearing the flag turns away later Process calls but does not wait for one already past its
    // test; the caller has to rule that out before the blocks go.
    m_bResumed.store(false, std::memory_order_release);
    Dispatch(vst2::effMainsChanged, 0);
    FreeBlocks();
}

void CPluginWnd::UnloadPlugin()
{
    if (m_hPlugin == nullptr) {
        return;
    }
    if (m_bEditorOpen) {
        // Cleared first, so that an IdleEditor call arriving during the close sends nothing to an
        // editor that is going away.
        m_bEditorOpen = false;
        Dispatch(vst2::effEditClose);
        m_pEditWnd.reset();
    }
    Suspend();
    // The record belongs to the plug-in and may be gone after effClose, so the member is cleared
    // first and a local pointer carries the last call. The library goes after that, since the
    // dispatcher's code lives in it.
    vst2::AEffect* effect = m_pEffect;
    m_pEffect = nullptr;
    effect->dispatcher(effect, vst2::effClose, 0, 0, nullptr, 0.0f);
    ReleaseLibrary();
}

// Needs m_pEffect set, as it does no test of its own. The index sent is always 0, so
// SetParameterText calls the dispatcher directly.
intptr_t CPluginWnd::Dispatch(int32_t opcode, intptr_t value, void* ptr, float opt)
{
    return m_pEffect->dispatcher(m_pEffect, opcode, 0, value, ptr, opt);
}

// Also cleans up after a Resume that got only some of its memory; the null pointers left behind
// make a repeated call harmless.
void CPluginWnd::FreeBlocks()
{
    delete[] m_pInBuffer;
    delete[] m_pOutBuffer;
    delete[] m_ppInputs;
    delete[] m_ppOutputs;
    m_pInBuffer = nullptr;
    m_pOutBuffer = nullptr;
    m_ppInputs = nullptr;
    m_ppOutputs = nullptr;
    m_nBlockSizeFrames = 0;
}

void CPluginWnd::ReleaseLibrary()
{
    internal::ClosePluginLibrary(m_hPlugin);
    m_hPlugin = nullptr;
}

}  // namespace host
