/*
 * Parses a RIFF/WAVE file and hands out its samples as mono floats. open walks the chunks until it
 * meets the data, by which point a format chunk must have been read and accepted; it leaves the
 * file at the first sample and passes the handle to the new object, which closes it on
 * destruction. readBlock reads on from there, counting down the frames left, and decodes through
 * sampleAt.
 */
#include "WavFileSource.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "FileSampleRate.hpp"

namespace cli {
namespace {

constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatFloat = 3;
constexpr uint16_t kFormatExtensible = 0xFFFE;

// Assembles up to 4 bytes, lowest first, whatever the host's byte order. It starts from the last
// byte: 44 AC gives 0xAC, then 0xAC44, which is 44100.
uint32_t littleEndian(const unsigned char* bytes, int count)
{
    uint32_t value = 0;
    for (int i = count - 1; i >= 0; --i) {
        value = value << 8 | bytes[i];
    }
    return value;
}

struct ChunkHeader {
    char id[4];
    uint32_t size;
};

bool readChunkHeader(std::FILE* file, ChunkHeader& chunk)
{
    unsigned char bytes[8];
    // A partial header counts as the end of the file and so ends the chunk walk in open.
    if (std::fread(bytes, 1, sizeof bytes, file) != sizeof bytes) {
        return false;
    }
    std::memcpy(chunk.id, bytes, 4);
    chunk.size = littleEndian(bytes + 4, 4);
    return true;
}

bool isChunk(const ChunkHeader& chunk, const char* id)
{
    return std::memcmp(chunk.id, id, 4) == 0;
}

// A chunk's body is padded to an even size.
bool skipChunk(std::FILE* file, uint32_t size)
{
    // The low bit of the size adds the padding byte: a body of 5 bytes moves the position by 6.
    return std::fseek(file, long(size) + long(size & 1u), SEEK_CUR) == 0;
}

struct FormatChunk {
    uint16_t tag = 0;
    int channels = 0;
    uint32_t sampleRate = 0;
    int bitsPerSample = 0;
    int blockAlign = 0;
};

bool readFormat(std::FILE* file, uint32_t size, FormatChunk& format)
{
    // The fields read below span 16 bytes, so a shorter body would be indexed past its end; the
    // upper bound keeps a corrupt size from causing a huge allocation.
    if (size < 16 || size > 1024) {
        return false;
    }
    std::vector<unsigned char> body(size);
    // The padding byte after an odd-sized body is consumed too, or the next chunk header would be
    // read one byte early.
    if (std::fread(body.data(), 1, size, file) != size ||
        ((size & 1u) != 0 && std::fgetc(file) == EOF)) {
        return false;
    }
    format.tag = uint16_t(littleEndian(&body[0], 2));
    format.channels = int(littleEndian(&body[2], 2));
    format.sampleRate = littleEndian(&body[4], 4);
    format.blockAlign = int(littleEndian(&body[12], 2));
    format.bitsPerSample = int(littleEndian(&body[14], 2));
    // WAVE_FORMAT_EXTENSIBLE names the real format in the first two bytes
    // of its sub-format GUID.
    if (format.tag == kFormatExtensible && size >= 40) {
        // The GUID starts at byte 24, after the 16 common bytes, a 2-byte extension size, 2 bytes
        // of valid bits and a 4-byte channel mask; its 16 bytes make up the 40 required.
        format.tag = uint16_t(littleEndian(&body[24], 2));
    }
    return true;
}

// The reason a format cannot be read, or empty when it can.
std::string formatProblem(const FormatChunk& format)
{
    if (format.tag != kFormatPcm && format.tag != kFormatFloat) {
        return "File contains data in an unsupported encoding (WAV format " +
               std::to_string(format.tag) + ")";
    }
    const bool integerBits = format.bitsPerSample == 8 || format.bitsPerSample == 16 ||
                             format.bitsPerSample == 24 || format.bitsPerSample == 32;
    const bool floatBits = format.bitsPerSample == 32 || format.bitsPerSample == 64;
    if ((format.tag == kFormatPcm && !integerBits) || (format.tag == kFormatFloat && !floatBits)) {
        return "File has an unsupported sample size of " + std::to_string(format.bitsPerSample) +
               " bits";
    }
    // Frames must be tightly packed, e.g. 2 channels of 24 bits in 6 bytes: open divides by
    // blockAlign while readBlock steps by channels times sample bytes, so the two have to agree.
    // With at least one channel, blockAlign cannot be 0 in that division.
    if (format.channels < 1 || format.channels > 256 ||
        format.blockAlign != format.channels * format.bitsPerSample / 8) {
        return "File has an invalid format chunk";
    }
    return fileSampleRateProblem(format.sampleRate);
}

// Bytes from the current position to the end of the file, or -1 when the
// file cannot tell (a pipe, or past what a long counts on Windows); the
// position is left as it was.
int64_t bytesToTheEnd(std::FILE* file)
{
    const long start = std::ftell(file);
    if (start < 0 || std::fseek(file, 0, SEEK_END) != 0) {
        return -1;
    }
    const long end = std::ftell(file);
    if (std::fseek(file, start, SEEK_SET) != 0 || end < start) {
        return -1;
    }
    return int64_t(end) - int64_t(start);
}

}  // namespace

std::unique_ptr<WavFileSource> WavFileSource::open(const std::string& path, std::string& error)
{
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        error = "System error : " + std::string(std::strerror(errno));
        return nullptr;
    }
    unsigned char riff[12];
    if (std::fread(riff, 1, sizeof riff, file) != sizeof riff ||
        std::memcmp(riff, "RIFF", 4) != 0 || std::memcmp(riff + 8, "WAVE", 4) != 0) {
        std::fclose(file);
        error = "File contains data in an unknown format (this build reads WAV files only)";
        return nullptr;
    }
    FormatChunk format;
    bool haveFormat = false;
    ChunkHeader chunk{};
    while (readChunkHeader(file, chunk)) {
        if (isChunk(chunk, "fmt ")) {
            // A rejected format chunk ends the walk with haveFormat false, which selects the
            // message after the loop.
            haveFormat = readFormat(file, chunk.size, format);
            if (!haveFormat) {
                break;
            }
        } else if (isChunk(chunk, "data")) {
            const std::string problem =
                haveFormat ? formatProblem(format) : "File has no format chunk before its data";
            if (!problem.empty()) {
                std::fclose(file);
                error = problem;
                return nullptr;
            }
            const Encoding encoding =
                format.tag == kFormatFloat ? Encoding::Float : Encoding::Integer;
            // A header may claim more data than the file holds (a cut or
            // unfinished recording): the frames are those really there.
            const int64_t bytesLeft = bytesToTheEnd(file);
            // If the file cannot tell its length, the header's size stands, and readBlock stops
            // early should fewer frames arrive.
            const int64_t dataBytes =
                bytesLeft >= 0 ? std::min<int64_t>(chunk.size, bytesLeft) : int64_t(chunk.size);
            // The division drops a trailing partial frame: 1003 bytes at 4 bytes a frame make 250
            // frames.
            const int64_t frames = dataBytes / format.blockAlign;
            // The constructor is private, so std::make_unique could not call it.
            return std::unique_ptr<WavFileSource>(
                new WavFileSource(file, int(format.sampleRate), format.channels,
                                  format.bitsPerSample, encoding, frames));
        } else if (!skipChunk(file, chunk.size)) {
            break;
        }
    }
    std::fclose(file);
    error = haveFormat ? "File has no data chunk" : "File has no valid format chunk";
    return nullptr;
}

WavFileSource::WavFileSource(std::FILE* file, int sampleRate, int channelCount, int bitsPerSample,
                             Encoding encoding, int64_t frameCount)
    : file(file),
      sampleRate(sampleRate),
      channelCount(channelCount),
      bytesPerSample(bitsPerSample / 8),
      encoding(encoding),
      frameCount(frameCount),
      framesLeft(frameCount)
{}

WavFileSource::~WavFileSource()
{
    std::fclose(file);
}

float WavFileSource::sampleAt(const unsigned char* bytes) const
{
    if (encoding == Encoding::Float) {
        // formatProblem lets only 32 and 64 bits through for float, so any size but 4 here is a
        // double.
        if (bytesPerSample == 4) {
            float value;
            // Copied rather than cast, because a sample's place in the byte buffer need not be
            // aligned for a float.
            std::memcpy(&value, bytes, sizeof value);
            return value;
        }
        double value;
        std::memcpy(&value, bytes, sizeof value);
        return float(value);
    }
    if (bytesPerSample == 1) {
        // Byte 0 gives -1, 128 gives 0 and 255 gives 127/128.
        return (int(bytes[0]) - 128) / 128.0f;  // 8-bit WAV is unsigned
    }
    // Sign-extended from the top byte, then scaled by 2^(bits - 1).
    const uint32_t raw = littleEndian(bytes, bytesPerSample);
    // For 16 bits the shift is 16: bytes FF FF become 0xFFFF0000 and, shifted back, -1, which
    // scales to -1/32768.
    const int shift = 32 - 8 * bytesPerSample;
    const int32_t value = int32_t(raw << shift) >> shift;
    // The 1 is unsigned because 2^31, the divisor for 32-bit samples, does not fit a signed int.
    return float(double(value) / double(1u << (8 * bytesPerSample - 1)));
}

int32_t WavFileSource::readBlock(float* mono, int32_t maxFrames, std::string& error)
{
    if (maxFrames <= 0 || framesLeft <= 0) {
        return 0;
    }
    const int32_t wanted = int32_t(std::min<int64_t>(maxFrames, framesLeft));
    const size_t frameBytes = size_t(channelCount) * size_t(bytesPerSample);
    // The buffer is a member, so later blocks of the same or a smaller size reuse its memory.
    raw.resize(size_t(wanted) * frameBytes);
    const size_t got = std::fread(raw.data(), frameBytes, size_t(wanted), file);
    // A short read is an error only if the stream says so; otherwise the file simply ended, and
    // the whole frames that arrived are still delivered.
    if (got < size_t(wanted) && std::ferror(file)) {
        error = "System error : " + std::string(std::strerror(errno));
        return -1;
    }
    const int32_t frames = int32_t(got);
    // Setting the rest to 0 makes the next call return 0 without reading the file again.
    framesLeft = got < size_t(wanted) ? 0 : framesLeft - frames;  // a cut file ends early
    for (int32_t frame = 0; frame < frames; ++frame) {
        const unsigned char* channels = raw.data() + size_t(frame) * frameBytes;
        if (selectedChannel >= 0) {
            mono[frame] = sampleAt(channels + size_t(selectedChannel) * size_t(bytesPerSample));
            continue;
        }
        // Dividing the sum by the channel count keeps the mix within the range of its channels:
        // 0.5 and -0.25 give 0.125.
        double sum = 0.0;
        for (int channel = 0; channel < channelCount; ++channel) {
            sum += sampleAt(channels + size_t(channel) * size_t(bytesPerSample));
        }
        mono[frame] = float(sum / channelCount);
    }
    return frames;
}

}  // namespace cli
