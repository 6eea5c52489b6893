// WAV files as bytes, for the tests of the Windows build's WAV reader and of
// tuner-cli on both systems: any sample encoding, plain or as
// WAVE_FORMAT_EXTENSIBLE, a chunk of odd size before "fmt ", any sample
// rate, and a data chunk that may claim more bytes than follow it.
#pragma once

#include <cstdint>
#include <vector>

namespace testsupport {

inline void putLittleEndian(std::vector<unsigned char>& bytes, uint32_t value, int count)
{
    for (int i = 0; i < count; ++i)
        bytes.push_back(static_cast<unsigned char>(value >> (8 * i)));
}

inline void putFourCharacters(std::vector<unsigned char>& bytes, const char* text)
{
    bytes.insert(bytes.end(), text, text + 4);
}

struct WavLayout {
    uint16_t tag = 1;  // PCM
    int channels = 1;
    int bits = 16;
    bool extensible = false;
    bool oddChunkFirst = false;  // a LIST chunk of odd size before "fmt "
    uint32_t rateHz = 44100;
    int64_t claimedDataBytes = -1;  // what the data chunk says it holds; -1: its real size
};

// A WAV file of the given sample bytes (already encoded, interleaved).
inline std::vector<unsigned char> wavFile(const WavLayout& layout,
                                          const std::vector<unsigned char>& data)
{
    std::vector<unsigned char> body;
    putFourCharacters(body, "WAVE");
    if (layout.oddChunkFirst) {
        putFourCharacters(body, "LIST");
        putLittleEndian(body, 3, 4);
        body.insert(body.end(), {'a', 'b', 'c', 0});  // three bytes and the pad
    }
    const uint32_t frameBytes = uint32_t(layout.channels * layout.bits / 8);
    putFourCharacters(body, "fmt ");
    putLittleEndian(body, layout.extensible ? 40 : 16, 4);
    putLittleEndian(body, layout.extensible ? 0xFFFE : layout.tag, 2);
    putLittleEndian(body, uint32_t(layout.channels), 2);
    putLittleEndian(body, layout.rateHz, 4);
    putLittleEndian(body, layout.rateHz * frameBytes, 4);
    putLittleEndian(body, frameBytes, 2);
    putLittleEndian(body, uint32_t(layout.bits), 2);
    if (layout.extensible) {
        putLittleEndian(body, 22, 2);  // extra bytes
        putLittleEndian(body, uint32_t(layout.bits), 2);
        putLittleEndian(body, 0, 4);  // channel mask
        putLittleEndian(body, layout.tag, 2);
        const unsigned char guidRest[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                            0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
        body.insert(body.end(), guidRest, guidRest + 14);
    }
    const int64_t claimed =
        layout.claimedDataBytes >= 0 ? layout.claimedDataBytes : int64_t(data.size());
    putFourCharacters(body, "data");
    putLittleEndian(body, uint32_t(claimed), 4);
    body.insert(body.end(), data.begin(), data.end());
    std::vector<unsigned char> file;
    putFourCharacters(file, "RIFF");
    putLittleEndian(file, uint32_t(int64_t(body.size()) - int64_t(data.size()) + claimed), 4);
    file.insert(file.end(), body.begin(), body.end());
    return file;
}

// 16-bit samples as the bytes of a data chunk.
inline std::vector<unsigned char> pcm16Bytes(const std::vector<int16_t>& samples)
{
    std::vector<unsigned char> bytes;
    for (const int16_t sample : samples)
        putLittleEndian(bytes, static_cast<uint16_t>(sample), 2);
    return bytes;
}

}  // namespace testsupport
