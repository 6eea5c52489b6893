/*
 * Times consecutive windows of eight blocks, each beginning where the previous one ended.
 */
#include "audio/internal/CapturePacing.hpp"

namespace audio {

CapturePacing::CapturePacing(int blockFrames, unsigned sampleRateHz)
    : m_windowAudioNs(static_cast<std::int64_t>(kWindowBlocks) * blockFrames * 1000000000LL /
                      sampleRateHz)
{}

void CapturePacing::Begin(std::int64_t nowNs)
{
    m_windowStartNs = nowNs;
    m_blocksInWindow = 0;
}

bool CapturePacing::OnBlock(std::int64_t nowNs, bool& paced)
{
    if (++m_blocksInWindow < kWindowBlocks) {
        return false;
    }
    // Doubling avoids a rounded half: 1024-frame blocks at 44100 Hz give 185759637 ns, so 92879819
    // ns is paced.
    paced = 2 * (nowNs - m_windowStartNs) >= m_windowAudioNs;
    Begin(nowNs);
    return true;
}

}  // namespace audio
