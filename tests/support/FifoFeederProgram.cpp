// Feeds a raw recording into a FIFO at real-time pace, so that an ALSA
// "file" capture device reading the FIFO delivers like a sound card.
//
//   tonewise-fifo-feeder FIFO RAW_S16LE_STEREO_FILE [--loop]
//
// The FIFO is opened read-write: the open never waits for a reader, and a
// reader never sees end-of-file while the feeder lives. It writes whole
// blocks of 1024 frames (4096 bytes, PIPE_BUF, so each write is atomic):
// alsa-lib's file plug-in asks the FIFO for a whole read of 1024 frames and,
// should read() return less, hands out the rest of the block stale. Without --loop the
// feeder keeps the FIFO open but writes nothing once the recording is out (a
// device that stops delivering) until it is terminated.
#include <fcntl.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr long kSampleRateHz = 44100;
constexpr long kChunkFrames = 1024;
constexpr long kFrameBytes = 4;

void AddNs(timespec& time, long ns)
{
    time.tv_nsec += ns;
    while (time.tv_nsec >= 1000000000L) {
        time.tv_nsec -= 1000000000L;
        ++time.tv_sec;
    }
}

bool ReadWhole(const char* path, std::vector<char>& data)
{
    FILE* file = std::fopen(path, "rb");
    if (file == nullptr) {
        return false;
    }
    char buffer[65536];
    size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
        data.insert(data.end(), buffer, buffer + got);
    }
    std::fclose(file);
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3 || argc > 4 || (argc == 4 && std::strcmp(argv[3], "--loop") != 0)) {
        std::fprintf(stderr, "Usage: tonewise-fifo-feeder FIFO RAW_FILE [--loop]\n");
        return 2;
    }
    const bool loop = argc == 4;
    std::vector<char> data;
    if (!ReadWhole(argv[2], data) || data.size() < kChunkFrames * kFrameBytes) {
        std::fprintf(stderr, "Cannot read recording \"%s\"\n", argv[2]);
        return 1;
    }
    signal(SIGPIPE, SIG_IGN);
    const int fifo = open(argv[1], O_RDWR);
    if (fifo < 0) {
        std::fprintf(stderr, "Cannot open FIFO \"%s\": %s\n", argv[1], std::strerror(errno));
        return 1;
    }
    const size_t chunkBytes = kChunkFrames * kFrameBytes;
    const long chunkNs = kChunkFrames * 1000000000L / kSampleRateHz;
    timespec deadline{};
    clock_gettime(CLOCK_MONOTONIC, &deadline);
    size_t offset = 0;
    for (;;) {
        if (offset + chunkBytes > data.size()) {
            if (!loop) {
                break;
            }
            offset = 0;
        }
        if (write(fifo, data.data() + offset, chunkBytes) < 0 && errno != EINTR) {
            return 1;
        }
        offset += chunkBytes;
        AddNs(deadline, chunkNs);
        clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr);
    }
    for (;;) {
        pause();
    }
}
