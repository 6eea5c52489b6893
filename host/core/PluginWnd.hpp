// CPluginWnd: tunerhost's side of one loaded VST 2.4 plug-in, and the child
// window its editor lives in.
//
// It loads the library (dlopen; LoadLibraryA on Windows), binds the entry
// point with HostCallback, switches the plug-in on and off, turns captured
// 16-bit stereo frames into one mono float block for processReplacing, and
// opens, idles and closes the editor. Every operation runs on the user-interface thread except Process,
// which the capture thread calls; m_bResumed is the only link between the two.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "host/core/EditorWindow.hpp"
#include "vst2/AEffect.hpp"

namespace host {

struct EditorSize {
    int widthPx;
    int heightPx;
};

class CPluginWnd {
public:
    CPluginWnd();
    ~CPluginWnd();  // UnloadPlugin
    CPluginWnd(const CPluginWnd&) = delete;
    CPluginWnd& operator=(const CPluginWnd&) = delete;

    // Loads the library at libraryPath (a full path, never looked up on a
    // search path: it contains a '/', on Windows a backslash or '/'), binds
    // "VSTPluginMain" or else "main", and keeps the record if it can process
    // in place and has an editor. A rejected record is sent effClose. On
    // false nothing is held. A plug-in already loaded is unloaded first.
    bool LoadPlugin(const char* libraryPath);

    // The editor's size from effEditGetRect; 100 x 100 without a plug-in or
    // when the plug-in gives no rectangle.
    EditorSize GetEditorSize();

    // Creates the editor window at (x, y) of parent, of the editor's size, and
    // sends effEditOpen with its handle. True when the editor is open.
    bool OpenEditor(EditorWindowParent& parent, int x, int y);

    // Allocates the blocks for blockSizeFrames frames and sends
    // effSetSampleRate, effSetBlockSize and effMainsChanged 1. A second call
    // while resumed returns true and sends nothing. False without a plug-in,
    // when a channel count is 0 or less, or when memory is short.
    bool Resume(int blockSizeFrames, float sampleRateHz);

    // Capture thread. Mixes frameCount interleaved signed 16-bit stereo frames
    // to mono (audio::MixStereoToMono: (left + right) / 32767, not halved) and
    // hands them to processReplacing. Dropped unless resumed. No allocation, no lock, no
    // system call. More frames than the block size go over in several calls.
    void Process(int frameCount, const int16_t* stereoFrames);

    // Sends effEditIdle when the editor is open.
    void IdleEditor();

    // Hands text such as "442.0" to parameter index (effString2Parameter),
    // the plug-in's own parsing and mapping. True when the plug-in took it.
    bool SetParameterText(int32_t index, const char* text);

    // Sends effMainsChanged 0 (whenever a plug-in is loaded) and frees the
    // blocks. Only while no Process call can run.
    void Suspend();

    // Closes the editor (effEditClose, then the window goes), suspends, sends
    // effClose and releases the library. Only while no Process call can run.
    void UnloadPlugin();

    bool IsLoaded() const { return m_hPlugin != nullptr; }
    bool IsEditorOpen() const { return m_bEditorOpen; }
    bool IsResumed() const { return m_bResumed.load(std::memory_order_acquire); }

private:
    intptr_t Dispatch(int32_t opcode, intptr_t value = 0, void* ptr = nullptr, float opt = 0.0f);
    void FreeBlocks();
    void ReleaseLibrary();

    void* m_hPlugin;
    vst2::AEffect* m_pEffect;
    bool m_bEditorOpen;
    // Set last by Resume (release), read first by Process (acquire): once
    // Process sees it, the blocks and pointer arrays below are complete.
    std::atomic<bool> m_bResumed;
    float* m_pInBuffer;
    float* m_pOutBuffer;
    float** m_ppInputs;
    float** m_ppOutputs;
    int m_nBlockSizeFrames;
    std::unique_ptr<EditorWindow> m_pEditWnd;  // "EditWnd", from OpenEditor to UnloadPlugin
};

}  // namespace host
